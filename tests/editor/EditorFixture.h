#pragma once

// The timetable editor over a real data folder: a loaded system with five
// timetable rows and two bell sounds, the editor opened from the main
// window's button, and the operator's mouse and keys sent as the window
// system would deliver them. Message boxes are recorded and questions
// answered from a queue.

#include "app/Loading.h"
#include "editor/CombinedBell.h"
#include "editor/CombinedBellWindow.h"
#include "editor/TimetableEditor.h"
#include "editor/TimetableEditorWindow.h"
#include "platform/FileDialog.h"
#include "state/Reload.h"
#include "support/DatabaseFiles.h"
#include "support/GridInput.h"
#include "support/Recorders.h"
#include "support/SystemFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const BellRow &row, std::ostream *out)
{
    *out << '{' << row.time.toStdString() << ' ' << row.bell.toStdString() << ' '
         << row.track.toStdString() << ' ' << row.weekdays.join(u',').toStdString() << '}';
}

// Installed for its lifetime: each question takes the next queued answer.
class AnsweringQuestionBox : public platform::QuestionBoxHost
{
public:
    AnsweringQuestionBox() { platform::QuestionBoxHost::setInstance(this); }
    ~AnsweringQuestionBox() override { platform::QuestionBoxHost::setInstance(nullptr); }
    platform::QuestionAnswer ask(const QString &text, platform::QuestionButtons buttons) override
    {
        asked.append(text);
        if (answers.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return buttons == platform::QuestionButtons::OkCancel ? platform::QuestionAnswer::Cancel
                                                                  : platform::QuestionAnswer::No;
        }
        return answers.takeFirst();
    }
    QStringList asked;
    QList<platform::QuestionAnswer> answers;
};

inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");

// 周一..周日 flags of a row.
inline QStringList Flags(const QString &ticked)
{
    QStringList flags;
    for (const QChar c : ticked)
        flags.append(c == u'1' ? kYes : kNo);
    return flags;
}

// The five rows every editor test starts from, in time order.
inline QList<BellRow> StartRows()
{
    return {
        {QStringLiteral("07:50:00"), QStringLiteral("预备"), QStringLiteral("默认"), Flags(QStringLiteral("1111100"))},
        {QStringLiteral("08:00:00"), QStringLiteral("上课"), QStringLiteral("默认"), Flags(QStringLiteral("1111100"))},
        {QStringLiteral("08:45:00"), QStringLiteral("下课"), QStringLiteral("/srv/铃声/课间.mp3"), Flags(QStringLiteral("1111110"))},
        {QStringLiteral("12:00:00"), QStringLiteral("放音乐"), QStringLiteral("默认"), Flags(QStringLiteral("0000011"))},
        {QStringLiteral("18:00:00"), QStringLiteral("上课"), QStringLiteral("默认"), Flags(QStringLiteral("1000001"))},
    };
}

class EditorFixture : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        keepLoadsOffline();
        QDir().mkpath(dataPath(QStringLiteral("铃声")));
        for (const QString &name : bellSounds()) {
            QFile sound(bellPath(name));
            ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, StartRows()));
        LoadSystem();
        ASSERT_EQ(appState().timetableRowCount, 5);
    }

    void TearDown() override
    {
        if (TimetableEditorWindow *editor = timetableEditorWindow())
            delete editor;
        SystemFixture::TearDown();
    }

    virtual QStringList bellSounds() const
    {
        return {QStringLiteral("上课"), QStringLiteral("下课"), QStringLiteral("预备")};
    }

    // Opens the editor as the operator does, with the main window's button.
    void openEditor()
    {
        m_window->EditTimetableButton->click();
        m_editor = timetableEditorWindow();
        ASSERT_NE(m_editor, nullptr);
        m_grid = m_editor->EditorGrid;
        m_editor->activateWindow();
        QApplication::processEvents();
    }

    // Destroys what closing left to be destroyed.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Clicks on the editor's grid.
    void clickCell(int row, int column) { ClickCell(*m_grid, row, column); }
    void tick(int row, int column) { ClickCheckBox(*m_grid, row, column); }
    void clickTitle(int column) { ClickTitle(*m_grid, column); }

    // The cell editor that is open; editors closed before wait hidden for
    // the event loop to destroy them.
    template <typename Editor>
    Editor *openCellEditor() const
    {
        for (Editor *editor : m_grid->findChildren<Editor *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Brings the cursor to a cell with a click, unless it stands there: a
    // click on the cursor's own cell would start an edit of its own.
    void goTo(int row, int column)
    {
        if (m_grid->cursorRow() != row || m_grid->cursorColumn() != column)
            clickCell(row, column);
    }

    // Types text into a text cell: F2, the text, Return.
    void typeInto(int row, int column, const QString &text)
    {
        goTo(row, column);
        m_grid->setFocus();
        PressKey(m_grid, Qt::Key_F2);
        auto *editor = openCellEditor<QLineEdit>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        PressKey(editor, Qt::Key_Backspace);
        TypeText(editor, text);
        PressKey(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Chooses `item` in the bell column's drop-down list of `row`: the list
    // is opened on the cell and one key press makes the choice.
    void chooseBell(int row, const QString &item)
    {
        goTo(row, kBellColumn);
        m_grid->setFocus();
        PressKey(m_grid, Qt::Key_F2);
        auto *box = openCellEditor<QComboBox>();
        ASSERT_NE(box, nullptr);
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        if (index == 0) {
            box->setCurrentIndex(1);
            PressKey(box, Qt::Key_Up);
        } else {
            box->setCurrentIndex(index - 1);
            PressKey(box, Qt::Key_Down);
        }
        QApplication::processEvents();
    }

    // The grid row as the database would hold it (周一..周日).
    BellRow gridRow(int row) const
    {
        BellRow result{m_grid->cellText(row, kTimeColumn), m_grid->cellText(row, kBellColumn),
                       m_grid->cellText(row, kTrackColumn), {}};
        for (int column = kFirstWeekdayColumn; column <= kLastWeekdayColumn; ++column)
            result.weekdays.append(m_grid->cellChecked(row, column) ? kYes : kNo);
        return result;
    }

    // Every row of the grid, as gridRow gives it.
    QList<BellRow> gridRows() const
    {
        QList<BellRow> rows;
        for (int row = 1; row < m_grid->gridRowCount(); ++row)
            rows.append(gridRow(row));
        return rows;
    }

    RecordingMessageBox m_messages;
    RecordingExit m_exit;
    AnsweringQuestionBox m_questions;
    TimetableEditorWindow *m_editor = nullptr;
    platform::GridControl *m_grid = nullptr;
};
