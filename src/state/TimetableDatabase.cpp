#include "state/TimetableDatabase.h"

#include "platform/Database.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// The main window's connection and its two record sets. They live as long as
// the program: the connection is opened by LoadStationList and closed at the
// end of LoadTimetable, or left as it is when the load check ends the program.
platform::DbConnection MainDbConnection;
platform::RecordSet StationRecordset;
platform::RecordSet TimetableRecordset;

const QString kInvalidTimetableMessage =
    QStringLiteral("对不起，你的《铃声.xls》文件不合法，请核对编辑后，再运行！！");

// Weekday columns by WeekdayNumber: 1 is Sunday, 2 Monday ... 7 Saturday.
const QString kWeekdayColumns[8] = {
    QString(),
    QStringLiteral("周日"),
    QStringLiteral("周一"),
    QStringLiteral("周二"),
    QStringLiteral("周三"),
    QStringLiteral("周四"),
    QStringLiteral("周五"),
    QStringLiteral("周六"),
};

// A "时间" text made of a date, one blank and a time of day keeps the time;
// any other text (no blank, or more than one) stays as it is.
QString TimeOfDayText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QStringList parts = text.split(u' ');
    return parts.size() == 2 ? parts[1] : text;
}

// The first three columns of table "铃声", in this order.
const QString kExpectedColumns[3] = {QStringLiteral("时间"), QStringLiteral("铃声"),
                                     QStringLiteral("曲目")};

// The load check: the query ran and its first three columns are the
// timetable's, each name fetched only when the one before it matched.
bool TimetableShapeIsValid(bool opened)
{
    return opened && TimetableRecordset.fieldName(0) == kExpectedColumns[0]
           && TimetableRecordset.fieldName(1) == kExpectedColumns[1]
           && TimetableRecordset.fieldName(2) == kExpectedColumns[2];
}

// Why the load check failed, in words for whoever installs or looks after
// the machine: the message box names the wrong file, from the old Windows
// program. Never holds the password itself.
QString LoadFailureReason(const QString &path)
{
    if (DatabasePassword().isEmpty()) {
        return QStringLiteral("no database_password is set; put database_password=<its 7 digits> in "
                              "section [vemra] of %1")
            .arg(platform::InstallSettingsPath());
    }
    if (!MainDbConnection.isOpen()) {
        const QFileInfo file(path);
        if (!file.isFile())
            return QStringLiteral("the file does not exist");
        if (!file.isReadable())
            return QStringLiteral("the file cannot be read (its permissions)");
        return QStringLiteral("the database_password does not open it: a wrong password, or the file "
                              "is not a database");
    }
    if (!TimetableRecordset.isOpen())
        return QStringLiteral("its table 铃声 cannot be read (%1)").arg(TimetableRecordset.lastError());
    for (int i = 0; i < 3; ++i) {
        const QString name = TimetableRecordset.fieldName(i);
        if (name != kExpectedColumns[i]) {
            return QStringLiteral("column %1 of table 铃声 must be %2, not %3")
                .arg(i + 1)
                .arg(kExpectedColumns[i], name.isEmpty() ? QStringLiteral("missing") : name);
        }
    }
    return QStringLiteral("the timetable cannot be read");
}

void ReportLoadFailure()
{
    const QString path = TimetableDatabasePath();
    const QString line = QStringLiteral("vemra: cannot load the timetable from %1: %2\n")
                             .arg(path, LoadFailureReason(path));
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

QString TimetableDatabasePath()
{
    return appState().dataDir + u'/' + TimetableDatabaseFileName();
}

QString DatabasePassword()
{
    return platform::InstallSetting(QStringLiteral("database_password"));
}

void LoadStationList()
{
    AppState &state = appState();
    // Opened for reading only: a load never changes the file. A failed
    // connection is not reported here; it shows as the failed timetable
    // query of the load check.
    MainDbConnection.open(TimetableDatabasePath(), DatabasePassword(),
                          platform::DbConnection::Mode::ReadOnly);
    StationRecordset.attach(MainDbConnection);
    StationRecordset.open(QStringLiteral("select * from 电台"));

    const int n = StationRecordset.recordCount();
    state.stationNames = TextList(n, QString());
    state.stationUrls = TextList(n, QString());
    StationRecordset.moveFirst();
    for (int i = 1; i <= n; ++i) {
        state.stationNames[i - 1] = StationRecordset.fieldText(QStringLiteral("电台"));
        state.stationUrls[i - 1] = StationRecordset.fieldText(QStringLiteral("地址"));
        StationRecordset.moveNext();
    }
    StationRecordset.close();
}

void LoadTimetable()
{
    AppState &state = appState();
    TimetableRecordset.attach(MainDbConnection);
    const bool opened = TimetableRecordset.open(QStringLiteral("select * from 铃声 order by 时间"));
    if (!TimetableShapeIsValid(opened)) {
        ReportLoadFailure();
        platform::ShowMessage(kInvalidTimetableMessage, platform::MessageIcon::Exclamation);
        EndProgram();
    }

    const int r = TimetableRecordset.recordCount();
    state.timetableTimes = TextList(r, QString());
    state.timetableBells = TextList(r, QString());
    state.timetableTracks = TextList(r, QString());
    state.timetableWeekdays[0].clear();
    for (int w = 1; w <= 7; ++w)
        state.timetableWeekdays[w] = TextList(r, QString());

    platform::GridControl *grid = mainWindow().TimetableListGrid;
    grid->setGridRowCount(r + 1);
    grid->setTextCell(0, 0, QStringLiteral("铃音"));
    grid->setTextCell(0, 1, QStringLiteral("播放时间"));

    TimetableRecordset.moveFirst();
    for (int row = 1; row <= r; ++row) {
        const int i = row - 1;
        state.timetableTimes[i] = TimeOfDayText(TimetableRecordset.fieldText(QStringLiteral("时间")));
        state.timetableBells[i] = TimetableRecordset.fieldText(QStringLiteral("铃声"));
        state.timetableTracks[i] = TimetableRecordset.fieldText(QStringLiteral("曲目"));
        for (int w = 1; w <= 7; ++w)
            state.timetableWeekdays[w][i] = TimetableRecordset.fieldText(kWeekdayColumns[w]);
        grid->setTextCell(row, 0, state.timetableBells[i]);
        grid->setTextCell(row, 1, state.timetableTimes[i]);
        TimetableRecordset.moveNext();
    }
    state.timetableRowCount = r;

    MainDbConnection.close();
    TimetableRecordset.close();
}
