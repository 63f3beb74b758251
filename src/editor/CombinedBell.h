#pragma once

#include <QString>

class CombinedBellWindow;

// The combined-bell chooser: choosing "铃1+铃2……" in the editor's bell
// column opens it; "确定" writes the two names joined by "+" into the bell
// cell of the current row, and any other way of closing puts back the text
// the cell held at the last cursor move.

// The open chooser, or nullptr.
CombinedBellWindow *combinedBellWindow();

// The editor grid's drop-down: the chooser opens for "铃1+铃2……" only.
void OnBellDropDownChosen(const QString &text);
void OnCombinedBellWindowCreated();
void OnCombinedBellConfirmed();
void OnCombinedBellWindowClosing();
