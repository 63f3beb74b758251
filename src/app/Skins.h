#pragma once

#include <QColor>
#include <QString>

// The system's 33 built-in looks. A skin is one application-wide style
// sheet, so it reaches every window of the program, those opened later
// included.
constexpr int BuiltInSkinCount = 33;
// The look the program starts with, before the configured one is read.
constexpr int StartupSkin = 3;

// The colours of one built-in skin; the style sheet is made from them.
struct SkinColours {
    QColor window;
    QColor windowText;
    QColor base;
    QColor baseText;
    QColor button;
    QColor buttonText;
    QColor accent;
    QColor accentText;
    QColor border;
};

// Skin n's colours; n outside 1 .. BuiltInSkinCount gives skin 1's.
SkinColours BuiltInSkinColours(int n);

// Skin n's style sheet; the empty text for n outside 1 .. BuiltInSkinCount.
QString SkinStyleSheet(int n);

// The sheet of the plain look (any skin number outside 1 .. 33): no rules.
QString PlainLookStyleSheet();

// Attaches skin n to every window of the program; any n that names no
// built-in skin (0, negative, beyond 33) attaches none, leaving the plain look.
void ApplySkin(int n);
