/*
 * Runs the combined-bell chooser over the timetable editor. Choosing the combined item in the bell
 * drop-down creates one chooser parented to the editor, fills both boxes with the loaded bell
 * names and disables the editor until it closes. Confirming with both parts chosen writes
 * "first+second" into the current row's bell cell, then closes the window. Every close ends in the
 * closing handler, which puts back the saved bell text only while the cell still shows the
 * combined item, and then enables the editor again.
 */
#include "editor/CombinedBell.h"

#include "editor/CombinedBellWindow.h"
#include "editor/TimetableEditor.h"
#include "editor/TimetableEditorWindow.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "state/AppState.h"

#include <QPointer>

namespace {

const QString kFirstPreset = QStringLiteral("下课");
const QString kSecondPreset = QStringLiteral("放音乐");
const QString kBothPartsNeeded = QStringLiteral("请为前后两部分各选一个铃声。");

// Null while no chooser exists, and again once a closed chooser is destroyed; while it is set, a
// second drop-down choice does nothing.
QPointer<CombinedBellWindow> theChooser;

void Preselect(QComboBox *box, const QString &name)
{
    box->setCurrentIndex(box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

CombinedBellWindow *combinedBellWindow()
{
    return theChooser;
}

void OnBellDropDownChosen(const QString &text)
{
    TimetableEditorWindow *editor = timetableEditorWindow();
    if (text != CombinedBellItem() || !editor || theChooser)
        return;
    using platform::ConnectHandler;
    auto *window = new CombinedBellWindow(editor);
    theChooser = window;
    ConnectHandler(window->CombinedConfirmButton, &QPushButton::clicked, window,
                   OnCombinedBellConfirmed);
    ConnectHandler(window, &CombinedBellWindow::closing, window, OnCombinedBellWindowClosing);
    OnCombinedBellWindowCreated();
    window->show();
    editor->setEnabled(false);
    // Disabling the editor disables its child windows too; the chooser is
    // the one place that takes input meanwhile.
    window->setEnabled(true);
}

void OnCombinedBellWindowCreated()
{
    const AppState &s = appState();
    for (const QString &name : s.bellNames) {
        theChooser->FirstPartCombo->addItem(name);
        theChooser->SecondPartCombo->addItem(name);
    }
    // A preset that is not among the names leaves its box without a choice.
    Preselect(theChooser->FirstPartCombo, kFirstPreset);
    Preselect(theChooser->SecondPartCombo, kSecondPreset);
}

void OnCombinedBellConfirmed()
{
    const AppState &s = appState();
    const QString first = theChooser->FirstPartCombo->currentText();
    const QString second = theChooser->SecondPartCombo->currentText();
    // "+放音乐" or "下课+" would be a bell without a sound to ring.
    if (first.isEmpty() || second.isEmpty()) {
        platform::ShowMessage(kBothPartsNeeded, platform::MessageIcon::Exclamation);
        return;
    }
    if (IsEditorTimetableRow(s.selectedRow))
        timetableEditorWindow()->EditorGrid->setTextCell(s.selectedRow, kBellColumn,
                                                         first + u'+' + second);
    // Closing runs OnCombinedBellWindowClosing; the cell now holds the new text, not the combined
    // item, so that text stays.
    theChooser->close();
}

void OnCombinedBellWindowClosing()
{
    const AppState &s = appState();
    TimetableEditorWindow *editor = timetableEditorWindow();
    if (!editor)
        return;
    platform::GridControl *grid = editor->EditorGrid;
    // Example: the operator picks "铃1+铃2……" and then closes the chooser from its title bar; the
    // cell still shows that item, so it gets savedBellCell back.
    if (IsEditorTimetableRow(s.selectedRow)
        && grid->cellText(s.selectedRow, kBellColumn) == CombinedBellItem())
        grid->setTextCell(s.selectedRow, kBellColumn, s.savedBellCell);
    editor->setEnabled(true);
}
