#pragma once

#include "editor/ClosingWindow.h"
#include "ui_CombinedBellWindow.h"

// The combined-bell chooser "多项铃声选铃": two bell names joined by "+".
// A small window over the timetable editor; closing() comes once, by "确定"
// or any other way of closing it.
class CombinedBellWindow : public ClosingWindow, public Ui::CombinedBellWindow
{
    Q_OBJECT
public:
    explicit CombinedBellWindow(QWidget *parent = nullptr);
};
