#include "platform/TextCanvas.h"

#include <QPainter>

namespace platform {

TextCanvas::TextCanvas(QWidget *parent)
    : QWidget(parent)
{
}

void TextCanvas::clear()
{
    m_items.clear();
    repaintWhenChanged();
}

void TextCanvas::drawText(int x, int y, const QString &text)
{
    m_items.append({QPoint(x, y), text, m_colour});
    repaintWhenChanged();
}

// The clocks write their one text twice a second, the same text as before
// most of the time: compared at once, an unchanged text costs the event loop
// nothing more (no queued compare, no wakeup of its own).
void TextCanvas::showText(int x, int y, const QString &text)
{
    const Item item{QPoint(x, y), text, m_colour};
    if (m_items.size() == 1 && m_items.front() == item)
        return;
    m_items = {item};
    if (!m_comparePending)
        repaintIfChanged();
}

QString TextCanvas::text() const
{
    QString all;
    for (const Item &item : m_items)
        all += item.text;
    return all;
}

// A clear is mostly followed by the same text again, so the texts are
// compared with those on screen after the event that wrote them.
void TextCanvas::repaintWhenChanged()
{
    if (m_comparePending)
        return;
    m_comparePending = true;
    QMetaObject::invokeMethod(this, &TextCanvas::repaintIfChanged, Qt::QueuedConnection);
}

void TextCanvas::repaintIfChanged()
{
    m_comparePending = false;
    if (m_items == m_shown)
        return;
    m_shown = m_items;
    update();
}

void TextCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int ascent = painter.fontMetrics().ascent();
    for (const Item &item : m_items) {
        // A text written without a colour of its own follows the skin.
        painter.setPen(item.colour.isValid() ? item.colour : palette().color(QPalette::WindowText));
        painter.drawText(item.at + QPoint(0, ascent), item.text);
    }
}

} // namespace platform
