#pragma once

#include <QWidget>

class QToolButton;

namespace platform {

// The up/down arrow pair that steps a number in the box beside it. It holds
// no number of its own: each press only reports its direction, and the
// window's handler decides what the box shows.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    // 1 for the up arrow, -1 for the down arrow.
    void pressed(int direction);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace platform
