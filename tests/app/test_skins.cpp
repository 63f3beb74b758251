/*
 * Checks the application skins through their visible effect. Applying StartupSkin must give skin
 * 3's style sheet and palette to windows already open and to windows opened later. Skin numbers 0,
 * 34 and -1 must bring back the plain look. Every built-in skin must be distinct, fully filled in,
 * readable, and accepted by Qt. A lamp's own colour must outlast skin changes. TearDown applies
 * skin 0 so no test inherits another's skin.
 */
#include "app/Skins.h"
#include "platform/Lamp.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Contrast ratio of two colours as accessibility guidelines define it.
double Contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each sRGB channel is linearised, then weighted toward green, to which
    // the eye is most sensitive.
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            // Dark values are scaled straight down, and the rest follow the power curve; for
            // example, 0.5 becomes about 0.214.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
               0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 to both keeps the ratio finite against pure black, so it runs from 1 (equal
    // colours) to 21 (white on black: 1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Qt reports a style sheet it cannot parse as a warning, and then ignores
// it; such warnings are collected while a skin is in use.
QStringList g_warnings;
void CollectWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Only warnings and worse are kept; debug and info output from Qt or the skin code must not
    // fail the test.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

class SkinsTest : public ::testing::Test
{
protected:
    void TearDown() override { ApplySkin(0); }
};

TEST_F(SkinsTest, SkinThreeStylesEveryWindowAndOtherNumbersLeaveThePlainLook)
{
    QDialog window;
    auto *entry = new QLineEdit(&window);
    window.show();
    // Taken before any skin is applied, so it is the plain look's colour to compare against later.
    const QColor plainBase = entry->palette().color(QPalette::Base);

    ApplySkin(StartupSkin);
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(3));
    EXPECT_EQ(entry->palette().color(QPalette::Base), BuiltInSkinColours(3).base);
    EXPECT_EQ(entry->palette().color(QPalette::Text), BuiltInSkinColours(3).baseText);
    // A window opened later gets the skin too.
    QDialog later;
    auto *laterEntry = new QLineEdit(&later);
    later.show();
    EXPECT_EQ(laterEntry->palette().color(QPalette::Base), BuiltInSkinColours(3).base);

    for (int none : {0, 34, -1}) {
        // Each number is applied over a skinned state, so the check proves the skin is removed,
        // not merely that it was never set.
        ApplySkin(StartupSkin);
        ApplySkin(none);
        EXPECT_EQ(qApp->styleSheet(), PlainLookStyleSheet()) << none;
        EXPECT_EQ(entry->palette().color(QPalette::Base), plainBase) << none;
    }
}

TEST_F(SkinsTest, AllSkinsAreDistinctValidAndReadable)
{
    QSet<QString> sheets;
    for (int n = 1; n <= BuiltInSkinCount; ++n) {
        SCOPED_TRACE(n);
        const QString sheet = SkinStyleSheet(n);
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_FALSE(sheet.contains(u'@')) << "a colour name was left unfilled";
        sheets.insert(sheet);

        const SkinColours c = BuiltInSkinColours(n);
        EXPECT_GE(Contrast(c.window, c.windowText), 4.5);
        EXPECT_GE(Contrast(c.base, c.baseText), 4.5);
        EXPECT_GE(Contrast(c.button, c.buttonText), 4.5);
        EXPECT_GE(Contrast(c.accent, c.accentText), 4.5);
    }
    // Set size equal to the count means no two skins produced the same sheet.
    EXPECT_EQ(sheets.size(), BuiltInSkinCount);

    // Each sheet is taken by Qt without complaint.
    QDialog window;
    new QLineEdit(&window);
    window.show();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarning);
    for (int n = 1; n <= BuiltInSkinCount; ++n) {
        ApplySkin(n);
        // Rendering forces the sheet to be parsed and applied, which is when Qt reports a sheet it
        // cannot read.
        window.grab();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

TEST_F(SkinsTest, ChangingTheSkinKeepsTheLampColours)
{
    QDialog window;
    auto *lamp = new platform::Lamp(&window);
    window.show();

    ApplySkin(StartupSkin);
    // 255 sets only the low byte, and it shows as red; 65280 (0xFF00) shows as green.
    lamp->setBackground(255);
    ApplySkin(7);
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(255, 0, 0));
    lamp->setBackground(65280);
    ApplySkin(0);
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(0, 255, 0));
    ApplySkin(12);
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(0, 255, 0));
}

} // namespace
