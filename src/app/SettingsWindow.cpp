/*
 * Runs the settings dialog: it fills the form from the stored settings and shared state, then
 * answers each control. One modal window at a time is tracked through a guarded pointer, and every
 * handler returns at once when no window exists. Check boxes and the skin box write their key as
 * soon as they change. The save button writes the remaining fields, updates the shared state and
 * the relay port, and reports whether every write succeeded.
 */
#include "app/SettingsWindow.h"

#include "app/Skins.h"
#include "platform/Autorun.h"
#include "platform/MessageBox.h"
#include "platform/NumberRule.h"
#include "platform/Pause.h"
#include "playback/WeatherForecast.h"
#include "scheduler/RelayBoard.h"
#include "state/AppState.h"
#include "state/MainWindow.h"
#include "state/Settings.h"

#include <QPointer>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kSaved = QStringLiteral("保存成功！！");
const QString kNotSaved = QStringLiteral("保存失败！！设置未能写入：\n");
const QString kSeconds = QStringLiteral("秒");

// Set by CreateSettingsWindow. A QPointer becomes null once the window is destroyed, which happens
// when ShowSettings returns.
QPointer<SettingsWindow> theWindow;

QString Setting(const char *key)
{
    return ReadSetting(QString::fromUtf8(key));
}

bool Store(const char *key, const QString &text)
{
    return WriteSetting(QString::fromUtf8(key), text);
}

// The check boxes that stand for a flag of AppState and its key: the field
// takes the new value first, then the key.
struct FlagBox {
    // Member pointers let one handler serve all three flags: the box is reached through the window
    // and the field through appState().
    QCheckBox *Ui::SettingsWindow::*box;
    QString AppState::*field;
    const char *key;
    const char *ticked;
    const char *unticked;
};

const FlagBox kTimeSyncFlag{&Ui::SettingsWindow::TimeSyncBox, &AppState::timeSyncEnabled,
                            "是否校对时间", "1", "0"};
const FlagBox kShutdownFlag{&Ui::SettingsWindow::ShutdownBox, &AppState::shutdownEnabled,
                            "关机状态", "1", "0"};
const FlagBox kRandomMusicFlag{&Ui::SettingsWindow::RandomMusicBox, &AppState::musicRandom,
                               "随机", "是", "否"};

void OnFlagBoxClicked(const FlagBox &flag)
{
    if (!theWindow)
        return;
    // For the random-music flag a tick stores "是" in both the field and the key, and a clear
    // stores "否".
    const bool ticked = (theWindow->*flag.box)->isChecked();
    const QString value = QString::fromUtf8(ticked ? flag.ticked : flag.unticked);
    appState().*flag.field = value;
    Store(flag.key, value);
}

// Chooses item index of box, or none when the box has no such item.
void ChooseItem(QComboBox *box, int index)
{
    // Callers pass 1-based stored numbers minus one: a stored 0, or one beyond the list, leaves
    // nothing chosen.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// A number cut toward zero and held inside the range of an int.
int WholeNumber(double value)
{
    constexpr double top = std::numeric_limits<int>::max();
    constexpr double bottom = std::numeric_limits<int>::min();
    // Truncation happens before clamping: -2.7 gives -2 and 3e10 gives 2147483647.
    return int(std::clamp(std::trunc(value), bottom, top));
}

} // namespace

SettingsWindow::SettingsWindow(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The lead time is typed as a whole number; the box also shows it
    // followed by "秒".
    LeadTimeBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*秒?")), LeadTimeBox));
}

SettingsWindow *settingsWindow()
{
    return theWindow.data();
}

SettingsWindow *CreateSettingsWindow()
{
    auto *window = new SettingsWindow;
    // Must be set before OnSettingsWindowCreated, which finds the window through settingsWindow().
    theWindow = window;
    using platform::ConnectHandler;
    // These are clicked signals, which setChecked does not emit, so filling the boxes below writes
    // nothing back.
    ConnectHandler(window->TimeSyncBox, &QCheckBox::clicked, window, OnTimeSyncBoxClicked);
    ConnectHandler(window->ShutdownBox, &QCheckBox::clicked, window, OnShutdownBoxClicked);
    ConnectHandler(window->RandomMusicBox, &QCheckBox::clicked, window, OnRandomMusicBoxClicked);
    ConnectHandler(window->AutorunBox, &QCheckBox::clicked, window, OnAutorunBoxClicked);
    ConnectHandler(window->LeadTimeSpinner, &platform::Spinner::pressed, window,
                   OnLeadSpinnerPressed);
    ConnectHandler(window->SkinSpinner, &platform::Spinner::pressed, window,
                   OnSkinSpinnerPressed);
    ConnectHandler(window->SaveSettingsButton, &QPushButton::clicked, window,
                   OnSaveSettingsClicked);
    OnSettingsWindowCreated();
    // Filling the box on opening is no change of the operator's: the stored
    // skin is neither attached again nor written back.
    ConnectHandler(window->SkinBox, &QLineEdit::textChanged, window, OnSkinBoxChanged);
    return window;
}

void ShowSettings()
{
    // exec blocks until the dialog closes; the unique_ptr then deletes it, which clears theWindow.
    const std::unique_ptr<SettingsWindow> window(CreateSettingsWindow());
    window->exec();
}

void OnSettingsWindowCreated()
{
    SettingsWindow *w = settingsWindow();
    if (!w)
        return;
    AppState &s = appState();
    w->SkinBox->setText(Setting("skin"));
    w->CityBox->setText(s.weatherCity);
    w->TimeSyncBox->setText(QStringLiteral("是否在") + s.timeSyncTime + QStringLiteral("校对时间"));
    w->StationBox->addItems(s.stationNames);
    // The stored station index is 1-based, and the list's is 0-based.
    ChooseItem(w->StationBox, s.stationIndex - 1);
    // Only "1" ticks a box; any other stored text leaves the form's default.
    if (s.timeSyncEnabled == QStringLiteral("1"))
        w->TimeSyncBox->setChecked(true);
    if (s.shutdownEnabled == QStringLiteral("1"))
        w->ShutdownBox->setChecked(true);
    w->AutorunBox->setChecked(platform::AutorunEntryExists());
    w->LeadTimeBox->setText(Setting("电源开提前时间") + kSeconds);
    w->CitySuffixBox->setCurrentText(Setting("城市同音"));
    w->MusicTimeBox->setText(Setting("gua"));
    w->ShutdownTimeLabel->setText(QStringLiteral("关机时间: ") + Setting("关机时间"));
    w->RandomMusicBox->setChecked(s.musicRandom == QStringLiteral("是"));
    // The port box is chosen by position: a stored port 3 chooses the third item.
    ChooseItem(w->RelayPortBox, platform::ToNumber(Setting("port")) - 1);
}

void OnTimeSyncBoxClicked()
{
    OnFlagBoxClicked(kTimeSyncFlag);
}

void OnShutdownBoxClicked()
{
    OnFlagBoxClicked(kShutdownFlag);
}

void OnRandomMusicBoxClicked()
{
    OnFlagBoxClicked(kRandomMusicFlag);
}

void OnAutorunBoxClicked()
{
    if (!theWindow)
        return;
    if (theWindow->AutorunBox->isChecked())
        platform::WriteAutorunEntry(appState().dataDir);
    else
        platform::DeleteAutorunEntry();
}

void OnLeadSpinnerPressed(int direction)
{
    if (!theWindow)
        return;
    // Any direction other than 1 steps down.
    const double step = direction == 1 ? 1.0 : -1.0;
    // If ToReal reads "12秒" as 12, an up press gives 13 and the box shows "13秒".
    const int n = WholeNumber(platform::ToReal(theWindow->LeadTimeBox->text()) + step);
    theWindow->LeadTimeBox->setText(QString::number(n) + kSeconds);
}

void OnSaveSettingsClicked()
{
    // A guarded pointer, because the window may be gone by the time the message box and the
    // forecast refresh return.
    QPointer<SettingsWindow> w = settingsWindow();
    if (!w)
        return;
    AppState &s = appState();
    // Each store is AND-ed in, so one failed key is enough to give the warning.
    bool written = true;

    s.weatherCity = w->CityBox->text();
    s.citySuffix = w->CitySuffixBox->currentText();
    written &= Store("城市同音", w->CitySuffixBox->currentText());
    written &= Store("天气预报城市", w->CityBox->text());

    // The old forecast is cleared at once, since it belongs to the city just replaced.
    mainWindow().WeatherLabel->setText(QString());
    s.weatherUrl = WeatherPageAddress(s.weatherCity, s.citySuffix);

    const double lead = platform::ToReal(w->LeadTimeBox->text());
    // The file keeps the number as typed, while the shared state takes it cut to a whole number.
    written &= Store("电源开提前时间", platform::RealText(lead));
    s.ampLeadSeconds = WholeNumber(lead);

    const double slot = platform::ToReal(w->MusicTimeBox->text());
    written &= Store("gua", platform::RealText(slot));
    s.slotSeconds = WholeNumber(slot);

    const QString port = w->RelayPortBox->currentText();
    written &= Store("port", port);
    s.relayPortNumber = platform::ToNumber(port);
    // The new port number is handed to the relay board as soon as it is read.
    SetRelayPortNumber(s.relayPortNumber);

    // A box with nothing chosen has index -1, which is stored as station 0.
    s.stationIndex = w->StationBox->currentIndex() + 1;
    written &= Store("电台索引", QString::number(s.stationIndex));

    // The fields above are in force either way; only the file may have
    // missed them, and then the operator must hear of it.
    if (written)
        platform::ShowMessage(kSaved, platform::MessageIcon::None);
    else
        platform::ShowMessage(kNotSaved + SettingsPath(), platform::MessageIcon::Exclamation);

    RefreshWeatherForecast();
    // Closing only if the window still exists; if it was destroyed meanwhile, the pointer is null
    // here.
    if (w)
        w->close();
}

void OnSkinBoxChanged()
{
    if (!theWindow)
        return;
    const QString text = theWindow->SkinBox->text();
    // The skin is applied by its number, while the box's text is stored unchanged.
    ApplySkin(platform::ToNumber(text));
    WriteSetting(QStringLiteral("skin"), text);
}

void OnSkinSpinnerPressed(int direction)
{
    if (!theWindow)
        return;
    const qint64 now = platform::ToNumber(theWindow->SkinBox->text());
    // The step stays within 1 and BuiltInSkinCount: "3" steps up to 4, and the last skin steps up
    // to itself.
    const qint64 next = std::clamp<qint64>(now + (direction == 1 ? 1 : -1), 1, BuiltInSkinCount);
    const QString text = QString::number(next);
    // Only a changed number is set, so a press at either end does not pass through textChanged to
    // OnSkinBoxChanged and write the skin again.
    if (text != theWindow->SkinBox->text())
        theWindow->SkinBox->setText(text);
}
