#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

namespace platform {

// A canvas that the system clears and writes texts onto at given places
// (the clock, the weekday line, the play time).
//
// Its writers clear it and write their text again on every tick, mostly the
// same text as before; the canvas is repainted only when, once the writer is
// done, its texts differ from those on screen. A writer of one text says so
// with showText(), which is compared at once; clear() and drawText() are
// compared after the event that called them.
class TextCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TextCanvas(QWidget *parent = nullptr);

    void clear();
    void drawText(int x, int y, const QString &text);
    // Clears the canvas and writes `text`: the canvas then holds this text
    // alone.
    void showText(int x, int y, const QString &text);
    // Everything written since the last clear, in the order written.
    QString text() const;
    // Colour of the texts written from now on; none (the default) follows the
    // palette.
    void setTextColour(const QColor &colour) { m_colour = colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Item {
        QPoint at;
        QString text;
        QColor colour;
        bool operator==(const Item &) const = default;
    };
    void repaintWhenChanged();
    void repaintIfChanged();

    QList<Item> m_items;
    // The texts last handed to the screen.
    QList<Item> m_shown;
    bool m_comparePending = false;
    QColor m_colour;
};

} // namespace platform
