#include "app/TimetableDatabase.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/ProgramEntry.h"
#include "platform/Database.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"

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

// The load check: the query ran and its first three columns are the
// timetable's, each name fetched only when the one before it matched.
bool TimetableShapeIsValid(bool opened)
{
    return opened && TimetableRecordset.fieldName(0) == QStringLiteral("时间")
           && TimetableRecordset.fieldName(1) == QStringLiteral("铃声")
           && TimetableRecordset.fieldName(2) == QStringLiteral("曲目");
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
