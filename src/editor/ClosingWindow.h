#pragma once

#include <QWidget>

// A window of the editor that tells, once, that it is about to close, with
// its controls still readable, and that a handler of that news may keep open.
// It is destroyed once it has closed.
class ClosingWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ClosingWindow(QWidget *parent = nullptr);

    // Called by a handler of closing(): the window stays open this time.
    void keepOpen();

signals:
    // The window is about to close, whichever way the operator closes it.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
    bool m_closed = false;
    bool m_keepOpen = false;
};
