#pragma once

#include "ui_TimetableEditorWindow.h"

#include <QWidget>

// The timetable editor "数据修改": the editor grid and its row buttons, a
// window of its own over the main window that takes all input while it is
// open. It is destroyed once it has closed.
class TimetableEditorWindow : public QWidget, public Ui::TimetableEditorWindow
{
    Q_OBJECT
public:
    explicit TimetableEditorWindow(QWidget *parent = nullptr);

    // Called by a handler of closing(): the window stays open this time.
    void keepOpen();

signals:
    // The window is about to close, whichever way the operator closes it;
    // the grid can still be read.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
    bool m_closed = false;
    bool m_keepOpen = false;
};
