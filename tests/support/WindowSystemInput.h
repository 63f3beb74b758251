#pragma once

#include <Qt>

class QString;
class QWidget;

// The operator's hand on a shown window as the window system reports it,
// handled at once: each event takes the route a real one takes (the close
// box through the window's close handling, a click giving the focus as the
// widget's focus rules say, keys to the widget that has the focus).

// The window's close box, for the top-level window of `widget`.
void ClickCloseBox(QWidget *widget);

// A left click in the middle of `widget`.
void ClickWithMouse(QWidget *widget);

// Each character of `text` typed as a key, then a press of `key` when it is
// not Qt::Key_unknown; all to whatever widget of the window of `widget` has
// the focus, with the events that each key posts handled before the next.
void TypeOnKeyboard(QWidget *widget, const QString &text, Qt::Key key = Qt::Key_unknown);
