/*
 * Paints the About banner: a diagonal blue gradient, two faint circles, a gold bell with sound
 * waves, the name and slogan, and two gold rules. The bell, waves and text sit at fixed offsets
 * from the top-left. The circles and the rules' right ends follow the widget's width, and the
 * circles also follow its height.
 */
#include "app/AboutBanner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBellGold(0xf2, 0xc1, 0x4e);

// A bell of height about 64 whose crown sits at (cx, top).
void DrawBell(QPainter &p, qreal cx, qreal top)
{
    // The knob, body, rim and clapper share one fill and no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kBellGold);
    p.drawEllipse(QPointF(cx, top + 4), 4, 4);

    QPainterPath body;
    // The body runs from a 14-wide shoulder at top+8 to a 56-wide mouth at top+48. The rim runs to
    // top+53 and the clapper, of radius 5 at top+59, reaches top+64.
    body.moveTo(cx - 7, top + 8);
    body.cubicTo(cx - 22, top + 10, cx - 20, top + 36, cx - 28, top + 48);
    body.lineTo(cx + 28, top + 48);
    body.cubicTo(cx + 20, top + 36, cx + 22, top + 10, cx + 7, top + 8);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRoundedRect(QRectF(cx - 31, top + 46, 62, 7), 3.5, 3.5);
    p.drawEllipse(QPointF(cx, top + 59), 5, 5);

    // A highlight down the bell's left flank.
    QPainterPath shine;
    shine.moveTo(cx - 9, top + 14);
    shine.cubicTo(cx - 15, top + 20, cx - 15, top + 34, cx - 20, top + 44);
    // The highlight is a stroke, not a fill, so the brush is cleared after the pen is set.
    p.setPen(QPen(QColor(255, 255, 255, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shine);
}

// Rings of sound spreading to the right of (x, y).
void DrawSoundWaves(QPainter &p, qreal x, qreal y)
{
    for (int i = 0; i < 3; ++i) {
        // The radii are 12, 22 and 32, and the alpha falls 200, 145, 90, so each outer ring is
        // fainter.
        const qreal r = 12 + 10 * i;
        p.setPen(QPen(QColor(242, 193, 78, 200 - 55 * i), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree from three o'clock: this spans -40° to +40°, an
        // arc opening to the right.
        p.drawArc(QRectF(x - r, y - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
}

} // namespace

AboutBanner::AboutBanner(QWidget *parent)
    : QWidget(parent)
{
}

void AboutBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    // The gradient runs corner to corner, so it scales with the widget.
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0.0, QColor(0x0b, 0x33, 0x5e));
    sky.setColorAt(1.0, QColor(0x11, 0x72, 0x80));
    p.fillRect(area, sky);

    // Large faint circles give the plain field some depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    // The circles are tied to the right and bottom edges and partly fall outside the widget.
    p.drawEllipse(QPointF(area.width() - 40, area.height() - 30), 150, 150);
    p.drawEllipse(QPointF(area.width() - 10, 20), 70, 70);

    // The bell spans y 30 to 94, and the waves' centre (80, 62) sits beside its body at x 80,
    // right of the rim's edge at 77.
    DrawBell(p, 46, 30);
    DrawSoundWaves(p, 80, 62);

    // The widget's own font is copied, so only its size and weight change here.
    QFont name = font();
    name.setPixelSize(26);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QPointF(124, 72), QStringLiteral("澄川铃声系统"));

    QFont slogan = font();
    slogan.setPixelSize(13);
    p.setFont(slogan);
    p.setPen(QColor(0xd6, 0xec, 0xf2));
    p.drawText(QPointF(126, 98), QStringLiteral("每一声铃，都准时响起"));

    p.setPen(QPen(QColor(242, 193, 78, 180), 1.5));
    // The rules stop 24 pixels short of the right edge whatever the width.
    p.drawLine(QPointF(88, 116), QPointF(area.width() - 24, 116));
    p.drawLine(QPointF(209, 216), QPointF(area.width() - 24, 216));
}
