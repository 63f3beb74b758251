/*
 * Turns a skin number into one application-wide Qt style sheet. Each of the 33 built-in skins is a
 * row of nine hex colours: BuiltInSkinColours picks the row, and SkinStyleSheet fills one shared
 * template by replacing its @ tokens with those colours and with shades mixed from them. ApplySkin
 * then sets the result on the QApplication. A number outside 1 .. 33 ends in a sheet with no
 * rules, never in the empty sheet.
 */
#include "app/Skins.h"

#include <QApplication>

#include <array>

namespace {

// window, window text, base, base text, button, button text, accent,
// accent text, border. Every text colour keeps a contrast of at least 4.5:1
// on the colour it is drawn on.
using SchemeRow = std::array<const char *, 9>;

// Indexed by skin number minus one, so row 0 is skin 1. Each row holds nine "#rrggbb" texts in
// SchemeRow's field order, which BuiltInSkinColours parses into QColor values.
constexpr std::array<SchemeRow, BuiltInSkinCount> Schemes = {{
    // 1 porcelain
    {"#f4f6f8", "#1f2933", "#ffffff", "#1f2933", "#e4e8ec", "#1f2933", "#2f6fb5", "#ffffff", "#aab4be"},
    // 2 graphite
    {"#2b2f33", "#e8eaed", "#1e2124", "#e8eaed", "#3c4146", "#f1f3f4", "#356fb5", "#ffffff", "#555b61"},
    // 3 campus blue, the start-up look
    {"#e8f0fa", "#14213d", "#ffffff", "#14213d", "#d2e2f5", "#14213d", "#1f5fa8", "#ffffff", "#8aa8cc"},
    // 4 jade
    {"#e9f5ef", "#17382a", "#ffffff", "#17382a", "#cfe9dc", "#17382a", "#1e7a52", "#ffffff", "#8fbfa6"},
    // 5 crimson
    {"#f8eeee", "#3a1414", "#ffffff", "#3a1414", "#efd6d6", "#3a1414", "#a32727", "#ffffff", "#c79a9a"},
    // 6 amber
    {"#fbf4e6", "#3b2a0b", "#fffdf8", "#3b2a0b", "#f3e2bd", "#3b2a0b", "#9c5e00", "#ffffff", "#d1b57f"},
    // 7 lavender
    {"#f2eefa", "#2a1f45", "#ffffff", "#2a1f45", "#e0d7f2", "#2a1f45", "#6a4bb0", "#ffffff", "#b3a5d3"},
    // 8 midnight
    {"#1b2333", "#e3e9f4", "#121826", "#e3e9f4", "#2a3550", "#e3e9f4", "#3068c4", "#ffffff", "#3c4a66"},
    // 9 night forest
    {"#1f2a22", "#e2ede4", "#16201a", "#e2ede4", "#2d3d31", "#e2ede4", "#2e7d47", "#ffffff", "#3f5445"},
    // 10 ocean
    {"#e6f4f7", "#0f3440", "#ffffff", "#0f3440", "#c9e7ee", "#0f3440", "#0b7088", "#ffffff", "#86bccb"},
    // 11 sand
    {"#f5efe4", "#3d3224", "#fffaf2", "#3d3224", "#e8dcc6", "#3d3224", "#7d5f33", "#ffffff", "#c4b193"},
    // 12 slate
    {"#e5e9ee", "#1c2530", "#f7f9fb", "#1c2530", "#cfd6df", "#1c2530", "#46607d", "#ffffff", "#9aa7b6"},
    // 13 rose
    {"#fbeff3", "#40182a", "#ffffff", "#40182a", "#f3d5e1", "#40182a", "#a8325f", "#ffffff", "#d6a2b8"},
    // 14 olive
    {"#f1f2e4", "#2f3313", "#fdfdf6", "#2f3313", "#e0e3c2", "#2f3313", "#5c651b", "#ffffff", "#b5ba8a"},
    // 15 steel
    {"#262b30", "#dfe4e8", "#1b1f23", "#dfe4e8", "#353c43", "#dfe4e8", "#4f7291", "#ffffff", "#4a535c"},
    // 16 coffee
    {"#2e2520", "#efe4da", "#231c18", "#efe4da", "#45372f", "#efe4da", "#d39a66", "#1a120c", "#5e4c40"},
    // 17 mint
    {"#eaf7f3", "#143a30", "#ffffff", "#143a30", "#cdeee4", "#143a30", "#137559", "#ffffff", "#8ccbb8"},
    // 18 sky
    {"#eef6fd", "#11314f", "#ffffff", "#11314f", "#d6e9fa", "#11314f", "#2368a8", "#ffffff", "#98c1e6"},
    // 19 plum
    {"#2b1f2e", "#efe3f2", "#211723", "#efe3f2", "#3f2d44", "#efe3f2", "#c08ad6", "#1c1020", "#56405c"},
    // 20 tangerine
    {"#fff3ea", "#3d220d", "#ffffff", "#3d220d", "#fddcc3", "#3d220d", "#b04a0f", "#ffffff", "#e3b18c"},
    // 21 silver
    {"#eeeeee", "#222222", "#fafafa", "#222222", "#dddddd", "#222222", "#555555", "#ffffff", "#aaaaaa"},
    // 22 ink, high contrast
    {"#000000", "#ffffff", "#111111", "#ffffff", "#262626", "#ffffff", "#ffd400", "#000000", "#666666"},
    // 23 deep teal
    {"#18292b", "#dff0f0", "#101e20", "#dff0f0", "#24393c", "#dff0f0", "#3cc0c0", "#00201f", "#36585b"},
    // 24 wheat
    {"#f7f1df", "#3a3014", "#fffcf2", "#3a3014", "#ece0b9", "#3a3014", "#7f650f", "#ffffff", "#cbbb85"},
    // 25 cobalt
    {"#e9edfb", "#18204a", "#ffffff", "#18204a", "#d3dbf6", "#18204a", "#2f46b8", "#ffffff", "#9aa7dd"},
    // 26 burgundy
    {"#2d1a1d", "#f3e2e4", "#221316", "#f3e2e4", "#45272c", "#f3e2e4", "#b8344a", "#ffffff", "#5c3a40"},
    // 27 moss
    {"#e8efe4", "#22311b", "#f9fcf7", "#22311b", "#d3e0cb", "#22311b", "#46712f", "#ffffff", "#a3b896"},
    // 28 denim
    {"#1e2a3a", "#e1e9f3", "#162030", "#e1e9f3", "#2c3d54", "#e1e9f3", "#7aa7e0", "#0b1320", "#3d526e"},
    // 29 peach
    {"#fdf0ec", "#43241c", "#ffffff", "#43241c", "#f8d9cf", "#43241c", "#b04a33", "#ffffff", "#e2afa1"},
    // 30 aqua
    {"#e8fafa", "#0e3b3d", "#ffffff", "#0e3b3d", "#c8f0f0", "#0e3b3d", "#007574", "#ffffff", "#84cfcf"},
    // 31 charcoal
    {"#232323", "#ececec", "#1a1a1a", "#ececec", "#353535", "#ececec", "#e98a33", "#000000", "#4d4d4d"},
    // 32 lilac
    {"#f6f0fb", "#35203f", "#ffffff", "#35203f", "#e9dbf4", "#35203f", "#8440ad", "#ffffff", "#c6a9db"},
    // 33 emerald night
    {"#142620", "#dcefe7", "#0e1c17", "#dcefe7", "#1f3a30", "#dcefe7", "#34c08c", "#00140d", "#2f5446"},
}};

// One template for all skins. Labels and plain widgets get a text colour
// only: the lamps and canvases paint their own faces and must keep them.
const char *const Template = R"(
QMainWindow, QDialog { background-color: @window; color: @windowText; }
QLabel, QCheckBox, QRadioButton, QGroupBox, platform--TextCanvas { color: @windowText; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: @muted; }
QGroupBox { border: 1px solid @border; border-radius: 4px; margin-top: 10px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QMenuBar { background-color: @window; color: @windowText; }
QMenuBar::item { background: transparent; padding: 3px 8px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background-color: @accent; color: @accentText; }
QMenu { background-color: @base; color: @baseText; border: 1px solid @border; }
QMenu::item { padding: 4px 24px 4px 20px; }
QMenu::item:selected { background-color: @accent; color: @accentText; }
QMenu::item:disabled { color: @muted; }
QMenu::separator { height: 1px; background: @border; margin: 3px 6px; }
QPushButton, QToolButton {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonLight, stop:1 @button);
    color: @buttonText; border: 1px solid @border; border-radius: 4px; padding: 2px 6px;
}
QPushButton:hover, QToolButton:hover { border: 1px solid @accent; }
QPushButton:pressed, QToolButton:pressed, QToolButton:checked { background-color: @buttonDark; }
QPushButton:disabled, QToolButton:disabled { color: @muted; border-color: @mutedBorder; }
QPushButton:default { border: 2px solid @accent; }
QLineEdit, QTextEdit, QPlainTextEdit, QListView, QTableView, QComboBox, QAbstractSpinBox {
    background-color: @base; color: @baseText;
    selection-background-color: @accent; selection-color: @accentText;
}
QLineEdit, QTextEdit, QPlainTextEdit, QListView, QTableView { border: 1px solid @border; }
QLineEdit:disabled, QTextEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { color: @muted; }
QComboBox QAbstractItemView { background-color: @base; color: @baseText; border: 1px solid @border; }
QTableView { gridline-color: @border; alternate-background-color: @alternate; }
QHeaderView { background-color: @window; }
QHeaderView::section {
    background-color: @accent; color: @accentText; font-weight: bold; padding: 3px 4px;
    border: none; border-right: 1px solid @border; border-bottom: 1px solid @border;
}
QSlider::groove:horizontal { height: 6px; background: @base; border: 1px solid @border; border-radius: 3px; }
QSlider::sub-page:horizontal { background: @accent; border-radius: 3px; }
QSlider::handle:horizontal {
    background: @buttonLight; border: 1px solid @border; width: 14px; margin: -5px 0; border-radius: 7px;
}
QProgressBar { background: @base; color: @baseText; border: 1px solid @border; border-radius: 3px; text-align: center; }
QProgressBar::chunk { background: @accent; }
QTableView::indicator, QCheckBox::indicator {
    width: 14px; height: 14px; border: 1px solid @indicatorBorder; border-radius: 2px; background-color: @base;
}
QTableView::indicator:checked, QCheckBox::indicator:checked {
    background-color: @accent; padding: 2px; background-clip: content;
}
QCheckBox::indicator:disabled { border-color: @mutedBorder; }
QScrollBar:vertical { background: @window; width: 12px; margin: 0; }
QScrollBar:horizontal { background: @window; height: 12px; margin: 0; }
QScrollBar::handle { background: @button; border: 1px solid @border; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: @buttonLight; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { background-color: @base; color: @baseText; border: 1px solid @border; }
)";

// Blends colour a toward colour b by share, channel by channel: 0 gives a and 1 gives b. The alpha
// is dropped and the "#rrggbb" name is returned. Example: skin 1's button #e4e8ec (228, 232, 236)
// mixed with white at 0.25 gives red 228·0.75 + 255·0.25 = 234.75, rounded to 235, then green 238
// and blue 241, so #ebeef1.
QString Mix(const QColor &a, const QColor &b, double share)
{
    // Adding 0.5 before the int cast rounds to the nearest whole value. Every share used in this
    // file lies between 0 and 1, so each result stays within 0 .. 255.
    const auto part = [share](double x, double y) { return int(x * (1 - share) + y * share + 0.5); };
    return QColor(part(a.red(), b.red()), part(a.green(), b.green()), part(a.blue(), b.blue()))
        .name();
}

} // namespace

// Picks one scheme row, then parses its nine texts into the struct's fields in the same order.
SkinColours BuiltInSkinColours(int n)
{
    // n = 3 reads row 2 (campus blue). n = 0, a negative n or n = 34 reads row 0, which is skin 1,
    // so no n can index past the table.
    const SchemeRow &row = Schemes[size_t(n >= 1 && n <= BuiltInSkinCount ? n - 1 : 0)];
    const auto colour = [&row](int i) { return QColor(QLatin1String(row[size_t(i)])); };
    return {colour(0), colour(1), colour(2), colour(3), colour(4),
            colour(5), colour(6), colour(7), colour(8)};
}

// Works in three steps: a range check, a colour lookup, then plain text replacement of tokens in a
// copy of the template.
QString SkinStyleSheet(int n)
{
    // ApplySkin reads this empty result as the plain look.
    if (n < 1 || n > BuiltInSkinCount)
        return {};
    const SkinColours c = BuiltInSkinColours(n);
    // Each call starts from a fresh copy of the template text, so no earlier call leaves colours
    // in it.
    QString sheet = QString::fromUtf8(Template);
    // Longer names first, so that "@button" does not eat "@buttonText".
    const std::initializer_list<std::pair<const char *, QString>> tokens = {
        {"@windowText", c.windowText.name()},
        {"@window", c.window.name()},
        {"@baseText", c.baseText.name()},
        {"@base", c.base.name()},
        {"@buttonText", c.buttonText.name()},
        {"@buttonLight", Mix(c.button, QColor(Qt::white), 0.25)},
        {"@buttonDark", Mix(c.button, QColor(Qt::black), 0.15)},
        {"@button", c.button.name()},
        {"@accentText", c.accentText.name()},
        {"@accent", c.accent.name()},
        {"@mutedBorder", Mix(c.border, c.window, 0.5)},
        {"@muted", Mix(c.windowText, c.window, 0.5)},
        {"@alternate", Mix(c.base, c.accent, 0.07)},
        {"@indicatorBorder", Mix(c.baseText, c.base, 0.35)},
        {"@border", c.border.name()},
    };
    // Each token is replaced everywhere it occurs, in list order. The values are "#rrggbb" names
    // with no "@", so a later token can never match text written by an earlier pass. Shades
    // without a slot of their own are mixed here: @muted for skin 1 lies halfway from #1f2933 to
    // #f4f6f8, so red 31 and 244 give 138, then green 144 and blue 150, making #8a9096.
    for (const auto &[token, value] : tokens)
        sheet.replace(QLatin1String(token), value);
    // Every token that the template uses is in the list, so no "@" name is left in the returned
    // sheet.
    return sheet;
}

// Returns a sheet that is not empty yet holds a comment only, so it changes no widget property.
QString PlainLookStyleSheet()
{
    return QStringLiteral("/* plain look */");
}

// Sets the sheet on the application object, which reaches every widget, both those already open
// and those made later.
void ApplySkin(int n)
{
    // Only a widget application carries a style sheet. Under a plain QCoreApplication or
    // QGuiApplication the cast gives null and no skin is applied.
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    // Without this, every change of the sheet puts back the palettes that
    // widgets had when the previous sheet was applied, undoing colours set
    // since (the lamps). With it, only the roles the sheet itself sets are
    // given back.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    // The plain look is a sheet without rules, never the empty sheet: Qt 6.4
    // frees its style-sheet style when the sheet becomes empty, and a window
    // styled before that and deleted later then touches freed memory at the
    // next change of skin.
    const QString sheet = SkinStyleSheet(n);
    // An out-of-range n gets the empty text from SkinStyleSheet, and it is swapped here for the
    // rule-free plain look.
    application->setStyleSheet(sheet.isEmpty() ? PlainLookStyleSheet() : sheet);
}
