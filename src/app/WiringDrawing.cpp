/*
 * Paints the amplifier power wiring diagram on a widget. Every shape is placed on a fixed 696 ×
 * 464 field, and paintEvent scales the painter to the widget before the drawing helpers run, so
 * pen widths and pixel fonts grow and shrink with the picture. The helpers share that one painter
 * and set the pen, brush or font they need before they draw. Their order in paintEvent decides
 * what lies on top of what. The cables carry numbered marks 1 to 3 in the same colours as the
 * legend's three steps.
 */
#include "app/WiringDrawing.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The picture is drawn on a 696 × 464 field and scaled to the widget.
constexpr qreal kWidth = 696;
// The field's aspect ratio is 3 : 2. Every coordinate below is in field units, not widget pixels.
constexpr qreal kHeight = 464;

// These colours are shared: the ink of outlines and captions, the light grey of cases, and one
// colour for each cable. A cable, its step mark and its legend line therefore all match.
const QColor kInk(0x2c, 0x3e, 0x50);
const QColor kCase(0xdf, 0xe4, 0xea);
const QColor kUsbBlue(0x29, 0x80, 0xb9);
const QColor kMainsRed(0xc0, 0x39, 0x2b);
const QColor kAmpGreen(0x27, 0xae, 0x60);

// Keeps the family of the painter's current font and sets only a pixel size, which then scales
// with the painter just like the shapes.
QFont PixelFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Draws text in a box with the given alignment and always adds word wrap, so a caption too long
// for its box may break into lines. The painter keeps this font and pen afterwards.
void Caption(QPainter &p, const QRectF &box, const QString &text, int pixels, bool bold = false,
             const QColor &colour = kInk, int flags = Qt::AlignCenter)
{
    p.setFont(PixelFont(p.font(), pixels, bold));
    p.setPen(colour);
    p.drawText(box, flags | Qt::TextWordWrap, text);
}

// A numbered mark on a cable: the step of the legend that it belongs to.
void StepMark(QPainter &p, const QPointF &at, int step, const QColor &colour)
{
    // Draws a white ring of radius 11 filled with the step colour, with the number centred in the
    // 22 × 22 square around it.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(colour);
    p.drawEllipse(at, 11, 11);
    Caption(p, QRectF(at.x() - 11, at.y() - 11, 22, 22), QString::number(step), 13, true, Qt::white);
}

// Draws each cable twice along the same path: first a 7-wide line in a darker shade, then the
// 4.5-wide line in the colour itself. This leaves a dark rim 1.25 wide on each side.
void Cable(QPainter &p, const QPainterPath &path, const QColor &colour)
{
    // Without a brush, the painter does not fill the region that a curved path encloses.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.darker(130), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// The monitor spans x 34 .. 184 and the tower 198 .. 252. The tower's blue USB port sits on its
// right edge, where the USB cable starts at (252, 200).
void DrawComputer(QPainter &p)
{
    p.setPen(QPen(kInk, 2));
    // Monitor, stand and foot.
    p.setBrush(kCase);
    p.drawRoundedRect(QRectF(34, 96, 150, 104), 6, 6);
    p.setBrush(QColor(0x1b, 0x4f, 0x72));
    p.drawRect(QRectF(44, 106, 130, 80));
    Caption(p, QRectF(44, 106, 130, 80), QStringLiteral("澄川铃声系统"), 13, true, Qt::white);
    p.setBrush(kCase);
    QPolygonF stand;
    stand << QPointF(98, 200) << QPointF(120, 200) << QPointF(126, 218) << QPointF(92, 218);
    p.drawPolygon(stand);
    p.drawRoundedRect(QRectF(78, 218, 62, 7), 3, 3);
    // Tower with its drive bay, power lamp and the USB port at its foot.
    p.drawRoundedRect(QRectF(198, 92, 54, 133), 4, 4);
    p.drawLine(QPointF(206, 110), QPointF(244, 110));
    p.drawLine(QPointF(206, 118), QPointF(244, 118));
    p.setBrush(kAmpGreen);
    p.drawEllipse(QPointF(225, 140), 4, 4);
    p.setBrush(kUsbBlue);
    p.drawRect(QRectF(238, 196, 14, 8));
    Caption(p, QRectF(24, 232, 240, 22), QStringLiteral("广播室电脑"), 15, true);
}

void DrawSocket(QPainter &p)
{
    // The relay board's case with its switched outlet on the front.
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xf4, 0xf1, 0xe8));
    p.drawRoundedRect(QRectF(300, 140, 140, 124), 10, 10);
    Caption(p, QRectF(300, 144, 140, 20), QStringLiteral("继电器控制板"), 13, true);
    p.setBrush(kAmpGreen);
    p.setPen(QPen(kInk, 1));
    p.drawEllipse(QPointF(420, 154), 4, 4);
    // Outlet face: the socket plate and the three holes of a Chinese plug.
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(330, 170, 80, 80), 8, 8);
    p.setBrush(kInk);
    // Moves the origin near the centre of the plate, which runs from 330 to 410 and from 170 to
    // 250, and places the holes around it. Each slanted hole gets its own save and restore, so its
    // rotation does not carry over to the next hole.
    p.save();
    p.translate(370, 212);
    for (qreal angle : {-30.0, 30.0}) {
        p.save();
        p.translate(angle < 0 ? -13 : 13, 6);
        p.rotate(angle);
        p.drawRect(QRectF(-2, -7, 4, 14));
        p.restore();
    }
    // This is the upright hole above the two slanted ones, running from 22 to 8 above the origin.
    p.drawRect(QRectF(-2, -22, 4, 14));
    p.restore();
    Caption(p, QRectF(282, 268, 176, 20), QStringLiteral("受控电源插座"), 15, true);
}

void DrawAmplifier(QPainter &p)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0x34, 0x49, 0x5e));
    p.drawRoundedRect(QRectF(508, 132, 160, 78), 5, 5);
    p.setBrush(QColor(0x5d, 0x6d, 0x7e));
    p.drawRect(QRectF(516, 140, 72, 26));
    Caption(p, QRectF(516, 140, 72, 26), QStringLiteral("AMP"), 14, true, QColor(0x7f, 0xff, 0xa0));
    p.setBrush(QColor(0xbd, 0xc3, 0xc7));
    for (qreal x : {608.0, 640.0})
        p.drawEllipse(QPointF(x, 162), 11, 11);
    p.setBrush(kAmpGreen);
    p.drawEllipse(QPointF(524, 194), 4, 4);
    p.setPen(QPen(QColor(0x95, 0xa5, 0xa6), 1));
    // Draws eight vent slits, 14 apart, from x 540 to 638.
    for (int i = 0; i < 8; ++i)
        p.drawLine(QPointF(540 + 14 * i, 186), QPointF(540 + 14 * i, 202));
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    // Feet.
    p.drawLine(QPointF(520, 212), QPointF(532, 212));
    p.drawLine(QPointF(644, 212), QPointF(656, 212));
    Caption(p, QRectF(500, 220, 176, 22), QStringLiteral("功放"), 15, true);
}

// This wall outlet sits below the relay board, and the board's mains cord ends inside its left
// side at (342, 382).
void DrawMainsOutlet(QPainter &p)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(340, 352, 60, 60), 6, 6);
    p.setBrush(kInk);
    p.drawRect(QRectF(358, 370, 4, 12));
    p.drawRect(QRectF(378, 370, 4, 12));
    // A lightning mark beside it.
    QPolygonF bolt;
    bolt << QPointF(428, 354) << QPointF(414, 382) << QPointF(424, 382) << QPointF(416, 406)
         << QPointF(438, 374) << QPointF(427, 374) << QPointF(436, 354);
    p.setPen(Qt::NoPen);
    p.setBrush(kMainsRed);
    p.drawPolygon(bolt);
    Caption(p, QRectF(290, 416, 160, 22), QStringLiteral("220V 市电插座"), 15, true, kMainsRed);
}

// Cables that run behind the devices: the USB control cable (1) and the
// socket's own cord to the mains (3).
void DrawRearCables(QPainter &p)
{
    // The USB cable runs from the tower's port to the board's left edge at (300, 160).
    QPainterPath usb;
    usb.moveTo(252, 200);
    usb.cubicTo(276, 200, 270, 160, 300, 160);
    Cable(p, usb, kUsbBlue);
    StepMark(p, QPointF(274, 176), 1, kUsbBlue);
    Caption(p, QRectF(222, 60, 150, 34), QStringLiteral("USB 控制线\n（串口 COM）"), 12, false,
            kUsbBlue);
    // A thin dashed line leads from the caption above the devices down to the cable.
    p.setPen(QPen(kUsbBlue, 1, Qt::DashLine));
    p.drawLine(QPointF(290, 94), QPointF(278, 164));

    // Leaves from inside the board's case and curls down to the wall outlet. It is drawn before
    // DrawSocket, so the board covers its start.
    QPainterPath mains;
    mains.moveTo(304, 236);
    mains.cubicTo(276, 236, 280, 382, 342, 382);
    Cable(p, mains, kMainsRed);
    StepMark(p, QPointF(288, 318), 3, kMainsRed);
}

// The amplifier's power cord (2), its plug sitting in the switched outlet.
void DrawAmplifierPlug(QPainter &p)
{
    // Runs from inside the plug to the amplifier's left edge at (508, 196). The plug body is drawn
    // after it, so the plug hides the cord's start and covers the holes of the socket plate.
    QPainterPath cord;
    cord.moveTo(386, 214);
    cord.cubicTo(446, 214, 462, 196, 508, 196);
    Cable(p, cord, kAmpGreen);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0x2d, 0x2d, 0x2d));
    p.drawRoundedRect(QRectF(350, 192, 40, 40), 6, 6);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.5));
    // Draws three grip lines across the plug's face.
    for (qreal y : {204.0, 212.0, 220.0})
        p.drawLine(QPointF(358, y), QPointF(382, y));
    StepMark(p, QPointF(452, 206), 2, kAmpGreen);
}

// Draws a translucent white panel at the lower left, with alpha 200 of 255, holding three numbered
// steps and a warning line.
void DrawLegend(QPainter &p)
{
    p.setPen(QPen(QColor(0xbd, 0xc3, 0xc7), 1));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(16, 292, 244, 132), 6, 6);
    const struct {
        QColor colour;
        const char16_t *text;
    } steps[] = {
        {kUsbBlue, u"电脑 USB 线接继电器控制板"},
        {kAmpGreen, u"功放电源插头插在受控插座上"},
        {kMainsRed, u"受控插座接 220V 市电"},
    };
    // Rows are 30 apart: the steps sit at y 302, 332 and 362, and the warning at 392 ends at 418,
    // inside the panel's bottom at 424.
    qreal y = 302;
    for (int i = 0; i < 3; ++i) {
        // Each mark is centred 13 below its row's top, which is the middle of the 26-high text box
        // beside it.
        StepMark(p, QPointF(34, y + 13), i + 1, steps[i].colour);
        Caption(p, QRectF(52, y, 200, 26), QString::fromUtf16(steps[i].text), 13, false, kInk,
                Qt::AlignLeft | Qt::AlignVCenter);
        y += 30;
    }
    Caption(p, QRectF(26, y, 230, 26), QStringLiteral("功放自身的电源开关保持在“开”。"), 12,
            true, kMainsRed, Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

WiringDrawing::WiringDrawing(QWidget *parent)
    : QWidget(parent)
{
}

void WiringDrawing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A 348 × 232 widget gets a factor of 0.5 on both axes. A widget of another shape stretches
    // the picture unevenly, because the two factors are set independently.
    p.scale(width() / kWidth, height() / kHeight);

    // Fills the whole field with the off-white background before anything else is drawn.
    p.fillRect(QRectF(0, 0, kWidth, kHeight), QColor(0xfb, 0xfa, 0xf6));
    Caption(p, QRectF(0, 12, kWidth, 32), QStringLiteral("澄川铃声系统 · 功放电源连接示意图"), 20,
            true);
    p.setPen(QPen(QColor(0xd5, 0xd8, 0xdc), 1));
    p.drawLine(QPointF(24, 50), QPointF(kWidth - 24, 50));

    // The order decides overlap: the rear cables come first so the computer and the board cover
    // their ends, and the plug and the legend come later so they lie on top.
    DrawRearCables(p);
    DrawComputer(p);
    DrawSocket(p);
    DrawAmplifier(p);
    DrawAmplifierPlug(p);
    DrawMainsOutlet(p);
    DrawLegend(p);

    Caption(p, QRectF(460, 424, 220, 30), QStringLiteral("vemra 校园铃声与广播\n技术支持：本校信息技术组"),
            11, false, QColor(0x7f, 0x8c, 0x8d), Qt::AlignRight | Qt::AlignVCenter);
}
