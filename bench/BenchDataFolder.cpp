/*
 * Builds the benchmark's data folder in a fixed order: the data tool's init makes a fresh folder,
 * then the week.ini settings are written over it in GBK, the bell tone is written as an mp3, and
 * the timetable database is deleted and rebuilt from the setup's rows and filler times.
 * MakeBenchDataFolder stops at the first step that fails and leaves its reason in the error
 * string. The database is opened with the password that init put in the installation settings, so
 * init has to run first.
 */
#include "BenchDataFolder.h"

#include "datatool/ToneWriter.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "platform/InstallSettings.h"
#include "state/TimetableDatabase.h"

#include <QFile>
#include <QProcess>

namespace {

// Puts the text in *error and returns false, so each failure is a single return; error must not be
// null.
bool Fail(QString *error, const QString &text)
{
    *error = text;
    return false;
}

// The settings that make the clock run at start-up and drive the relay on
// COM1, and the daily jobs that must not touch the machine.
bool WriteBenchSettings(const QString &dataDir, int leadSeconds)
{
    // Every pair goes into the "week" section of this file, and the third key gets leadSeconds as
    // decimal text (--lead 1 writes "1").
    const QString path = dataDir + QStringLiteral("/week.ini");
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("打铃状态"), QStringLiteral("1")},
        {QStringLiteral("port"), QStringLiteral("1")},
        {QStringLiteral("电源开提前时间"), QString::number(leadSeconds)},
        {QStringLiteral("关机状态"), QStringLiteral("0")},
        {QStringLiteral("是否校对时间"), QStringLiteral("0")},
    };
    // Stops at the first write that fails; keys already written stay in the file.
    for (const auto &[key, value] : values) {
        if (!platform::WriteIniValue(path, QStringLiteral("week"), key, value,
                                     platform::IniEncoding::Gbk))
            return false;
    }
    return true;
}

bool WriteBenchTimetable(const BenchSetup &setup, QString *error)
{
    // The timetable that init made is removed, so that Create starts from an empty file holding
    // only the benchmark's rows.
    const QString path = setup.dataDir + u'/' + TimetableDatabaseFileName();
    QFile::remove(path);
    platform::DbConnection connection;
    if (!connection.open(path, platform::InstallSetting(QStringLiteral("database_password")),
                         platform::DbConnection::Mode::Create))
        return Fail(error, QStringLiteral("cannot make %1: %2").arg(path, connection.lastError()));
    // Both tables are made in one transaction that is committed only after every row has been
    // added; the 电台 table stays empty.
    if (!connection.beginTransaction() || !connection.execute(BellTableCreateStatement())
        || !connection.execute(QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)")))
        return Fail(error, connection.lastError());

    platform::RecordSet bells;
    bells.attach(connection);
    if (!bells.open(QStringLiteral("select * from 铃声")))
        return Fail(error, bells.lastError());
    const QString yes = QStringLiteral("是");
    // Only the time of day is kept, rows first and fillers after; a row at 08:00:05 is stored as
    // "8:00:05", because H has no leading zero.
    QList<QTime> times;
    for (const QDateTime &row : setup.rows)
        times.append(row.time());
    times += setup.fillerTimes;
    for (const QTime &time : times) {
        bells.addNew();
        bells.setFieldText(QStringLiteral("时间"), time.toString(QStringLiteral("H:mm:ss")));
        bells.setFieldText(QStringLiteral("铃声"), BenchBellName());
        bells.setFieldText(QStringLiteral("曲目"), QStringLiteral("默认"));
        // All seven day columns get the same value, so that no row depends on the weekday the run
        // falls on.
        for (const char16_t *day : {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"})
            bells.setFieldText(QString::fromUtf16(day), yes);
    }
    // Both error texts are joined, since either the update or the commit may have failed.
    if (!bells.update() || !connection.commit())
        return Fail(error, bells.lastError() + connection.lastError());
    return true;
}

} // namespace

QString BenchBellName()
{
    return QStringLiteral("短铃");
}

bool MakeBenchDataFolder(const BenchSetup &setup, QString *error)
{
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    // The merged channels put both stdout and stderr of a failed init into the error text; init is
    // given at most 60 s.
    init.start(setup.dataTool, {QStringLiteral("init"), setup.dataDir});
    if (!init.waitForFinished(60000) || init.exitStatus() != QProcess::NormalExit
        || init.exitCode() != 0)
        return Fail(error, QStringLiteral("%1 init failed: %2")
                               .arg(setup.dataTool, QString::fromLocal8Bit(init.readAll())));

    if (!WriteBenchSettings(setup.dataDir, setup.leadSeconds))
        return Fail(error, QStringLiteral("cannot write %1/week.ini").arg(setup.dataDir));
    const QString bell = setup.dataDir + QStringLiteral("/铃声/") + BenchBellName() + QStringLiteral(".mp3");
    if (!datatool::WriteToneMp3(bell, kBenchBellSeconds))
        return Fail(error, QStringLiteral("cannot write %1").arg(bell));
    return WriteBenchTimetable(setup, error);
}
