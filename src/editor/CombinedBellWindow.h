#pragma once

#include "ui_CombinedBellWindow.h"

#include <QWidget>

// The combined-bell chooser "多项铃声选铃": two bell names joined by "+".
// A small window over the timetable editor, destroyed once it has closed.
class CombinedBellWindow : public QWidget, public Ui::CombinedBellWindow
{
    Q_OBJECT
public:
    explicit CombinedBellWindow(QWidget *parent = nullptr);

signals:
    // The window is about to close, by "确定" or any other way.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
    bool m_closed = false;
};
