#include "editor/TimetableSave.h"

#include "editor/TimetableEditor.h"
#include "editor/TimetableEditorWindow.h"
#include "platform/GridControl.h"
#include "platform/MessageBox.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/Reload.h"

namespace {

const QString kSaveQuestion = QStringLiteral("是否确定修改!!!");

QString NoTimeOfDayMessage(int row, const QString &text)
{
    const QString fix = QStringLiteral("请改为如 8:00 或 08:00:00 这样的时间。\n时间表没有保存。");
    if (text.trimmed().isEmpty())
        return QStringLiteral("第%1行没有时间，").arg(row) + fix;
    return QStringLiteral("第%1行的时间“%2”不是一天中的时刻，").arg(row).arg(text) + fix;
}

// A row without a bell would switch the amplifier on at its time and play
// nothing.
QString NoBellMessage(int row)
{
    return QStringLiteral("第%1行没有铃声，请在“铃声”一栏选一个铃声。\n时间表没有保存。").arg(row);
}

QString SaveFailedMessage(const QString &reason)
{
    return QStringLiteral("时间表没有保存，原来的时间表仍然有效。\n原因：%1").arg(reason);
}

void EmptyLoadedTimetable()
{
    AppState &s = appState();
    s.timetableTimes.clear();
    s.timetableBells.clear();
    for (QStringList &flags : s.timetableWeekdays)
        flags.clear();
    s.timetableTracks.clear();
    s.timetableRowCount = 0;
}

} // namespace

QList<TimetableRecord> EditorGridRecords(const platform::GridControl &grid)
{
    QList<TimetableRecord> records;
    for (int row = 1; row < grid.gridRowCount(); ++row) {
        TimetableRecord record;
        record.time = grid.cellText(row, kTimeColumn);
        record.bell = grid.cellText(row, kBellColumn);
        record.track = grid.cellText(row, kTrackColumn);
        if (record.track.isEmpty())
            record.track = kDefaultTrack;
        for (int column = kFirstWeekdayColumn; column <= kLastWeekdayColumn; ++column)
            record.ticked[WeekdayOfColumn(column)] = grid.cellChecked(row, column);
        records.append(record);
    }
    return records;
}

void OnEditorClosing()
{
    TimetableEditorWindow *editor = timetableEditorWindow();
    if (!editor)
        return;
    // A time still being typed when the window is closed is a change like
    // any other: it is asked about and saved.
    editor->EditorGrid->commitOpenEdit();
    if (appState().editorModified != 1)
        return;
    if (platform::AskQuestion(kSaveQuestion, platform::QuestionButtons::OkCancel)
        != platform::QuestionAnswer::Ok) {
        ReloadSystem();
        return;
    }

    const platform::GridControl &grid = *editor->EditorGrid;
    const QList<TimetableRecord> records = EditorGridRecords(grid);
    // Every row is checked before the table is touched: a timetable with a
    // row that can never ring is not saved at all.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString refusal;
        if (!IsTimeOfDayText(records[i].time))
            refusal = NoTimeOfDayMessage(int(i) + 1, records[i].time);
        else if (records[i].bell.trimmed().isEmpty())
            refusal = NoBellMessage(int(i) + 1);
        if (!refusal.isEmpty()) {
            platform::ShowMessage(refusal, platform::MessageIcon::Exclamation);
            editor->keepOpen();
            return;
        }
    }
    QString error;
    if (!ReplaceTimetable(records, &error)) {
        platform::ShowMessage(SaveFailedMessage(error), platform::MessageIcon::Critical);
        editor->keepOpen();
        return;
    }
    if (grid.gridRowCount() == 1)
        EmptyLoadedTimetable();
    ReloadSystem();
}
