#pragma once

#include "editor/ClosingWindow.h"
#include "ui_TimetableEditorWindow.h"

// The timetable editor "数据修改": the editor grid and its row buttons, a
// window of its own over the main window that takes all input while it is
// open. Its closing() handler saves the grid or keeps the window open.
class TimetableEditorWindow : public ClosingWindow, public Ui::TimetableEditorWindow
{
    Q_OBJECT
public:
    explicit TimetableEditorWindow(QWidget *parent = nullptr);
};
