#include "platform/Spinner.h"

#include <QToolButton>

namespace platform {

namespace {

QToolButton *MakeArrow(QWidget *parent, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    // Held down, an arrow keeps stepping, as the operator expects of one.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
    , m_up(MakeArrow(this, Qt::UpArrow))
    , m_down(MakeArrow(this, Qt::DownArrow))
{
    // The arrows are narrower than a button's usual padding; without this a
    // skin leaves no room to draw them.
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border-radius: 2px; }"));
    connect(m_up, &QToolButton::clicked, this, [this] { emit pressed(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit pressed(-1); });
}

void Spinner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}

} // namespace platform
