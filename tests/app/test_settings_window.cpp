/*
 * Tests the settings dialog over a fresh data folder: each test stores week.ini keys or in-memory
 * state, opens the dialog through the fixture's open(), drives its boxes, arrows and buttons, and
 * checks the widgets, appState() and what lies on disk. The fixture owns the dialog in m_dialog,
 * so a test can destroy it to see what outlasts closing. TearDown drops the dialog before the base
 * fixture and puts back the application style sheet afterwards. Parameterised suites cover the
 * drop-down numbers, the three flag check boxes and the lead-time arrows. The save tests run under
 * InstantPause.
 */
#include "app/SettingsWindow.h"

#include "app/Skins.h"
#include "platform/Autorun.h"
#include "platform/Gbk.h"
#include "platform/InstallSettings.h"
#include "platform/SerialLine.h"
#include "platform/Spinner.h"
#include "playback/WeatherForecast.h"
#include "scheduler/RelayBoard.h"
#include "state/Settings.h"

#include "support/Recorders.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The exact success text; the failure test checks that the message differs from it and starts with
// "保存失败" instead.
const QString kSaved = QStringLiteral("保存成功！！");

// The settings dialog over a fresh data folder, with the desktop's autostart
// folder inside the test's temporary directory and message boxes recorded.
class SettingsWindowTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // Stops the test before any autorun click could create or delete an entry outside the
        // test's own folder.
        ASSERT_TRUE(platform::AutorunEntryPath().startsWith(TestProcessFolder()));
        QFile::remove(platform::AutorunEntryPath()); // one an earlier test of this process wrote
        // Kept because ApplySkin and the skin arrows replace qApp's sheet during a test.
        m_oldStyleSheet = qApp->styleSheet();
    }

    void TearDown() override
    {
        // The dialog goes before SystemFixture tears down the state it reads.
        m_dialog.reset();
        SystemFixture::TearDown();
        // Put back once the windows are gone: Qt 6.4 leaves dangling entries
        // in its style-sheet caches when a sheet is taken away and set again
        // while widgets live.
        qApp->setStyleSheet(m_oldStyleSheet);
    }

    SettingsWindow &open()
    {
        // reset destroys any dialog an earlier open() in the same test made, so each call yields a
        // freshly loaded dialog and references from earlier calls dangle.
        m_dialog.reset(CreateSettingsWindow());
        return *m_dialog;
    }

    QString setting(const char *key) const { return ReadSetting(QString::fromUtf8(key)); }

    // week.ini's lines as they lie on disk.
    QStringList settingsLines() const
    {
        QFile file(SettingsPath());
        // A missing file gives an empty list, so the line-count checks see zero.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Decoded from GBK and split on CRLF with empty parts dropped, so a trailing CRLF adds no
        // entry.
        return platform::FromGbk(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    RecordingMessageBox m_messages;
    std::unique_ptr<SettingsWindow> m_dialog;

private:
    QString m_oldStyleSheet;
};

} // namespace

// Nothing stored and nothing loaded: every box shows its empty state, and
// opening writes nothing.
TEST_F(SettingsWindowTest, OpensEmptyWithoutASettingsFile)
{
    // Two stations give StationBox two items, though none is chosen with no stored index.
    appState().stationNames = {QStringLiteral("中央台"), QStringLiteral("交通台")};
    SettingsWindow &w = open();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("设置选项"));
    EXPECT_EQ(w.size(), QSize(418, 421));
    EXPECT_EQ(w.SkinBox->text(), QString());
    EXPECT_EQ(w.CityBox->text(), QString());
    // The time-sync text carries the stored time between its words; with none it reads as the two
    // words joined.
    EXPECT_EQ(w.TimeSyncBox->text(), QStringLiteral("是否在校对时间"));
    EXPECT_EQ(w.StationBox->count(), 2);
    EXPECT_EQ(w.StationBox->currentIndex(), -1);
    // With no lead stored the box shows the unit suffix alone.
    EXPECT_EQ(w.LeadTimeBox->text(), QStringLiteral("秒"));
    EXPECT_EQ(w.CitySuffixBox->currentText(), QString());
    EXPECT_EQ(w.MusicTimeBox->text(), QString());
    EXPECT_EQ(w.ShutdownTimeLabel->text(), QStringLiteral("关机时间: "));
    EXPECT_EQ(w.RelayPortBox->currentIndex(), -1);
    EXPECT_EQ(w.RelayPortBox->currentText(), QString());
    for (QCheckBox *box : {w.AutorunBox, w.RandomMusicBox, w.TimeSyncBox, w.ShutdownBox})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // Opening only reads; no settings file is created.
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
}

TEST_F(SettingsWindowTest, OpensWithTheStoredSettings)
{
    // Some boxes fill from these file keys, the others from the AppState fields set below.
    writeSettings({QStringLiteral("skin=7"), QStringLiteral("电源开提前时间=5"),
                   QStringLiteral("城市同音=2"), QStringLiteral("gua=90"),
                   QStringLiteral("关机时间=17:30:00"), QStringLiteral("port=3")});
    AppState &s = appState();
    s.weatherCity = QStringLiteral("南京");
    s.timeSyncTime = QStringLiteral("6:00:00");
    s.stationNames = {QStringLiteral("中央台"), QStringLiteral("交通台")};
    // The station index counts from 1: index 2 picks item 1, "交通台".
    s.stationIndex = 2;
    s.timeSyncEnabled = QStringLiteral("1");
    s.shutdownEnabled = QStringLiteral("1");
    s.musicRandom = QStringLiteral("是");
    // The autorun entry's presence is what ticks AutorunBox.
    ASSERT_TRUE(platform::WriteAutorunEntry(s.dataDir));
    // A skin other than the stored 7, so the final check can tell whether opening attached 7.
    ApplySkin(2);

    SettingsWindow &w = open();
    EXPECT_EQ(w.SkinBox->text(), QStringLiteral("7"));
    EXPECT_EQ(w.CityBox->text(), QStringLiteral("南京"));
    EXPECT_EQ(w.TimeSyncBox->text(), QStringLiteral("是否在6:00:00校对时间"));
    EXPECT_EQ(w.StationBox->currentText(), QStringLiteral("交通台"));
    EXPECT_EQ(w.LeadTimeBox->text(), QStringLiteral("5秒"));
    EXPECT_EQ(w.CitySuffixBox->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.MusicTimeBox->text(), QStringLiteral("90"));
    EXPECT_EQ(w.ShutdownTimeLabel->text(), QStringLiteral("关机时间: 17:30:00"));
    EXPECT_EQ(w.RelayPortBox->currentText(), QStringLiteral("3"));
    for (QCheckBox *box : {w.AutorunBox, w.RandomMusicBox, w.TimeSyncBox, w.ShutdownBox})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    // Filling the skin box attaches no skin of its own.
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(2));
}

// stored is the raw port text; portItem and stationItem are the expected current indexes;
// stationIndex is the 1-based AppState value.
struct ChoiceCase {
    const char *name;
    const char *stored;
    int portItem;
    int stationIndex;
    int stationItem;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChoiceTest : public SettingsWindowTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

// A number outside the drop-down boxes' items chooses none.
TEST_P(ChoiceTest, ChoosesOnlyItemsTheBoxesHave)
{
    const ChoiceCase &c = GetParam();
    writeSettings({QStringLiteral("port=") + QString::fromUtf8(c.stored)});
    appState().stationNames = {QStringLiteral("中央台"), QStringLiteral("交通台")};
    appState().stationIndex = c.stationIndex;
    SettingsWindow &w = open();
    EXPECT_EQ(w.RelayPortBox->currentIndex(), c.portItem);
    EXPECT_EQ(w.StationBox->currentIndex(), c.stationItem);
}

// Worked cases: port "1" picks item 0 and "10" item 9, so the box holds ten ports; station 1 picks
// item 0 and 2 item 1 of two; "11", station 3, 0 and "COM3" fall outside and leave -1. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ChoiceTest,
    ::testing::Values(ChoiceCase{"First", "1", 0, 1, 0}, ChoiceCase{"Last", "10", 9, 2, 1},
                      ChoiceCase{"Beyond", "11", -1, 3, -1}, ChoiceCase{"Zero", "0", -1, 0, -1},
                      ChoiceCase{"NoNumber", "COM3", -1, -1, -1}),
    [](const ::testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

struct FlagCase {
    const char *name;
    // Pointers to members let one test body reach any of the three check boxes and its AppState
    // string; ticked and unticked are the strings expected in the field and the file.
    QCheckBox *Ui::SettingsWindow::*box;
    QString AppState::*field;
    const char *key;
    const char *ticked;
    const char *unticked;
};

void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.name;
}

class FlagBoxTest : public SettingsWindowTest, public ::testing::WithParamInterface<FlagCase>
{
};

// A check box sets its field and writes its key at the click; closing the
// dialog without "保存" keeps what it did.
TEST_P(FlagBoxTest, ActsAndWritesAtOnce)
{
    const FlagCase &c = GetParam();
    SettingsWindow &w = open();
    w.show();
    // w.*c.box compiles because SettingsWindow is, or derives from, Ui::SettingsWindow.
    QCheckBox *box = w.*c.box;

    box->click();
    EXPECT_EQ(appState().*c.field, QString::fromUtf8(c.ticked));
    EXPECT_EQ(setting(c.key), QString::fromUtf8(c.ticked));
    // Two lines, the "[week]" header and this key, so a click writes only its own key.
    EXPECT_EQ(settingsLines().size(), 2);

    w.close();
    // Destroying the dialog after closing checks that nothing undoes the click on the way out.
    m_dialog.reset();
    EXPECT_EQ(appState().*c.field, QString::fromUtf8(c.ticked));
    EXPECT_EQ(setting(c.key), QString::fromUtf8(c.ticked));

    // A fresh dialog reads the ticked state back, so this click unticks.
    SettingsWindow &again = open();
    (again.*c.box)->click();
    EXPECT_EQ(appState().*c.field, QString::fromUtf8(c.unticked));
    EXPECT_EQ(setting(c.key), QString::fromUtf8(c.unticked));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FlagBoxTest,
    ::testing::Values(
        FlagCase{"Shutdown", &Ui::SettingsWindow::ShutdownBox, &AppState::shutdownEnabled, "关机状态", "1", "0"},
        FlagCase{"TimeSync", &Ui::SettingsWindow::TimeSyncBox, &AppState::timeSyncEnabled, "是否校对时间", "1", "0"},
        FlagCase{"RandomMusic", &Ui::SettingsWindow::RandomMusicBox, &AppState::musicRandom, "随机", "是", "否"}),
    [](const ::testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

// "保存" at once after an empty opening: the six keys in their order, the
// fields, the cleared forecast, the message, and the dialog closed.
TEST_F(SettingsWindowTest, SaveWritesTheSixKeysInOrder)
{
    InstantPause pause;
    // A stale forecast that the save must clear.
    m_window->WeatherLabel->setText(QStringLiteral("昨天的预报"));
    // Values the save overwrites from the empty boxes: port 4 becomes 0 and station 2 becomes 0,
    // since StationBox has no items and stores index -1 + 1.
    appState().relayPortNumber = 4;
    appState().stationIndex = 2;
    SettingsWindow &w = open();
    w.show();

    w.SaveSettingsButton->click();
    // With empty boxes, city and suffix are written empty and the lead and slot as 0, but port is
    // written empty; "skin" and other keys are not added.
    EXPECT_EQ(settingsLines(),
              (QStringList{QStringLiteral("[week]"), QStringLiteral("城市同音="),
                           QStringLiteral("天气预报城市="), QStringLiteral("电源开提前时间=0"),
                           QStringLiteral("gua=0"), QStringLiteral("port="), QStringLiteral("电台索引=0")}));
    const AppState &s = appState();
    EXPECT_EQ(s.weatherCity, QString());
    EXPECT_EQ(s.citySuffix, QString());
    EXPECT_EQ(s.ampLeadSeconds, 0);
    EXPECT_EQ(s.slotSeconds, 0);
    EXPECT_EQ(s.relayPortNumber, 0);
    EXPECT_EQ(RelayPort()->portNumber(), 0);
    EXPECT_EQ(s.stationIndex, 0);
    // The weather address is rebuilt even from an empty city and suffix.
    EXPECT_EQ(s.weatherUrl, WeatherPageAddress(QString(), QString()));
    EXPECT_EQ(m_window->WeatherLabel->text(), QString());
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, kSaved);
    EXPECT_EQ(m_messages.shown[0].icon, platform::MessageIcon::None);
    // A successful save also closes the dialog.
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SettingsWindowTest, SaveStoresAndAppliesTheEntries)
{
    InstantPause pause;
    // Keys the dialog shows but must not rewrite on save.
    writeSettings({QStringLiteral("skin=5"), QStringLiteral("关机时间=17:30:00")});
    appState().stationNames = {QStringLiteral("中央台"), QStringLiteral("交通台")};
    SettingsWindow &w = open();
    w.CityBox->setText(QStringLiteral("南京"));
    w.CitySuffixBox->setCurrentText(QStringLiteral("1"));
    // The lead has no suffix and the music time has "秒"; both are stored as the bare number, so
    // the save reads the number whatever follows it.
    w.LeadTimeBox->setText(QStringLiteral("12"));
    w.MusicTimeBox->setText(QStringLiteral("90秒"));
    // Indexes are stored plus one: port item 2 becomes "3", station item 1 becomes "2".
    w.RelayPortBox->setCurrentIndex(2);
    w.StationBox->setCurrentIndex(1);

    w.SaveSettingsButton->click();
    EXPECT_EQ(setting("天气预报城市"), QStringLiteral("南京"));
    EXPECT_EQ(setting("城市同音"), QStringLiteral("1"));
    EXPECT_EQ(setting("电源开提前时间"), QStringLiteral("12"));
    EXPECT_EQ(setting("gua"), QStringLiteral("90"));
    EXPECT_EQ(setting("port"), QStringLiteral("3"));
    EXPECT_EQ(setting("电台索引"), QStringLiteral("2"));
    // The keys the dialog only shows stay as they were.
    EXPECT_EQ(setting("关机时间"), QStringLiteral("17:30:00"));
    EXPECT_EQ(setting("skin"), QStringLiteral("5"));

    const AppState &s = appState();
    EXPECT_EQ(s.weatherCity, QStringLiteral("南京"));
    EXPECT_EQ(s.citySuffix, QStringLiteral("1"));
    // City and suffix join at the address's end: "南京" with "1" gives "nanjing1".
    EXPECT_TRUE(s.weatherUrl.endsWith(QStringLiteral("nanjing1")));
    EXPECT_EQ(s.ampLeadSeconds, 12);
    EXPECT_EQ(s.slotSeconds, 90);
    EXPECT_EQ(s.relayPortNumber, 3);
    EXPECT_EQ(RelayPort()->portNumber(), 3);
    EXPECT_EQ(s.stationIndex, 2);
}

// A settings file that cannot be written is reported, never as saved; the
// new values are in force all the same until the next load.
TEST_F(SettingsWindowTest, UnwritableSettingsAreReported)
{
    InstantPause pause;
    SettingsWindow &w = open();
    // Changed after opening, so the dialog loaded normally but the save's write fails.
    appState().dataDir = m_dir.path() + QStringLiteral("/no-such-folder");
    w.LeadTimeBox->setText(QStringLiteral("7秒"));

    w.SaveSettingsButton->click();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_NE(m_messages.shown[0].text, kSaved);
    EXPECT_TRUE(m_messages.shown[0].text.startsWith(QStringLiteral("保存失败")));
    EXPECT_EQ(m_messages.shown[0].icon, platform::MessageIcon::Exclamation);
    // "7秒" is applied in memory despite the failed write.
    EXPECT_EQ(appState().ampLeadSeconds, 7);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
}

// The save refreshes the forecast for the new city at once, though one for
// the old city is on show.
TEST_F(SettingsWindowTest, SaveFetchesTheForecastOfTheNewCity)
{
    InstantPause pause;
    // A local HTTP server that records each request's first line and answers with an empty 404.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QStringList requests;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket] {
                const QByteArray request = socket->readAll();
                // Keeps the request line up to the first CRLF, such as "GET /path HTTP/1.1".
                requests.append(QString::fromLatin1(request.left(request.indexOf("\r\n"))));
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.serverPort());
    // Both weather hosts point at the local server, so any forecast fetch lands there.
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QString::fromLatin1(host));
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), QString::fromLatin1(host));
    m_window->WeatherLabel->setText(QStringLiteral("南京 今天晴"));
    RefreshWeatherForecast();
    // No request yet, so the single one counted below comes from the save alone.
    ASSERT_TRUE(requests.isEmpty());

    SettingsWindow &w = open();
    w.CityBox->setText(QStringLiteral("南京"));
    w.CitySuffixBox->setCurrentText(QStringLiteral("2"));
    w.SaveSettingsButton->click();
    // Checked straight after click(): the save's request has reached the server by the time the
    // click returns.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("GET ")));
    // The trailing space places "nanjing2" at the path's end, just before the HTTP version.
    EXPECT_TRUE(requests[0].contains(QStringLiteral("nanjing2 ")));
}

struct LeadCase {
    const char *name;
    const char *before;
    // 1 presses the up arrow; any other value presses down.
    int direction;
    const char *after;
};

void PrintTo(const LeadCase &c, std::ostream *os)
{
    *os << c.name;
}

class LeadSpinnerTest : public SettingsWindowTest, public ::testing::WithParamInterface<LeadCase>
{
};

// The arrows step the lead by a second without bounds, and store nothing.
TEST_P(LeadSpinnerTest, StepsByOneSecond)
{
    const LeadCase &c = GetParam();
    SettingsWindow &w = open();
    w.LeadTimeBox->setText(QString::fromUtf8(c.before));
    if (c.direction == 1)
        w.LeadTimeSpinner->upButton()->click();
    else
        w.LeadTimeSpinner->downButton()->click();
    EXPECT_EQ(w.LeadTimeBox->text(), QString::fromUtf8(c.after));
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
}

// "abc" counts as 0 and steps to "1秒"; "0秒" down gives "-1秒", so there is no floor; "2.5秒" up ends
// on the whole "3秒".
INSTANTIATE_TEST_SUITE_P(
    Steps, LeadSpinnerTest,
    ::testing::Values(LeadCase{"UpFromEmpty", "秒", 1, "1秒"}, LeadCase{"Up", "5秒", 1, "6秒"},
                      LeadCase{"Down", "5秒", -1, "4秒"}, LeadCase{"BelowZero", "0秒", -1, "-1秒"},
                      LeadCase{"NoNumber", "abc", 1, "1秒"}, LeadCase{"Fraction", "2.5秒", 1, "3秒"}),
    [](const ::testing::TestParamInfo<LeadCase> &info) { return std::string(info.param.name); });

// The skin box's arrows attach and store the skin at once, within 1 to 33;
// a press that changes nothing attaches and writes nothing.
TEST_F(SettingsWindowTest, SkinArrowsApplyAndStoreAtOnce)
{
    // Each section rewrites the file before open(), so the dialog starts from a known skin.
    writeSettings({QStringLiteral("skin=5")});
    SettingsWindow &w = open();

    w.SkinSpinner->upButton()->click();
    EXPECT_EQ(w.SkinBox->text(), QStringLiteral("6"));
    EXPECT_EQ(setting("skin"), QStringLiteral("6"));
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(6));
    w.close();
    m_dialog.reset();
    EXPECT_EQ(setting("skin"), QStringLiteral("6"));

    writeSettings({QStringLiteral("skin=33")});
    SettingsWindow &top = open();
    // Attached after opening at 33, so a press that changes nothing shows up as the sheet staying
    // at 2.
    ApplySkin(2);
    top.SkinSpinner->upButton()->click();
    EXPECT_EQ(top.SkinBox->text(), QStringLiteral("33"));
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(2));
    // Down from the top still works and stores 32.
    top.SkinSpinner->downButton()->click();
    EXPECT_EQ(setting("skin"), QStringLiteral("32"));

    writeSettings({QStringLiteral("skin=1")});
    SettingsWindow &bottom = open();
    // At 1 the down arrow stays at 1.
    bottom.SkinSpinner->downButton()->click();
    EXPECT_EQ(bottom.SkinBox->text(), QStringLiteral("1"));

    // A stored skin that names none steps into the built-in ones.
    writeSettings({QStringLiteral("skin=")});
    SettingsWindow &none = open();
    none.SkinSpinner->downButton()->click();
    EXPECT_EQ(none.SkinBox->text(), QStringLiteral("1"));
    EXPECT_EQ(setting("skin"), QStringLiteral("1"));
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(1));
}

// The autostart file appears with the tick and disappears with the untick,
// whoever wrote it.
TEST_F(SettingsWindowTest, AutorunBoxWritesAndDeletesTheAutostartFile)
{
    const QString entry = TestProcessFolder() + QStringLiteral("/config/autostart/vemra.desktop");
    EXPECT_EQ(platform::AutorunEntryPath(), entry);
    SettingsWindow &w = open();
    EXPECT_FALSE(w.AutorunBox->isChecked());

    w.AutorunBox->click();
    ASSERT_TRUE(QFileInfo::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Compared byte for byte with the entry built for the running executable and this data folder.
    EXPECT_EQ(QByteArray(text.toUtf8()),
              platform::AutorunDesktopEntry(QCoreApplication::applicationFilePath(), appState().dataDir));

    w.AutorunBox->click();
    EXPECT_FALSE(QFileInfo::exists(entry));

    // A file of the same name from elsewhere: it ticks the box, and ticking
    // again replaces it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=/usr/bin/other\n");
    file.close();
    // A fresh dialog, so the box reflects the foreign file.
    m_dialog.reset();
    SettingsWindow &again = open();
    EXPECT_TRUE(again.AutorunBox->isChecked());
    again.AutorunBox->click();
    EXPECT_FALSE(QFileInfo::exists(entry));
    again.AutorunBox->click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The second tick replaced the foreign content with our own.
    EXPECT_FALSE(file.readAll().contains("/usr/bin/other"));
}

// The menu item opens the dialog modal, and it is gone once closed.
TEST_F(SettingsWindowTest, MenuItemOpensTheModalDialog)
{
    QString title;
    bool modal = false;
    // Runs once the modal dialog's event loop is going; trigger() returns only after the dialog
    // closes.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        title = dialog->windowTitle();
        // The shown dialog must be the one settingsWindow() reports.
        modal = dialog->isModal() && qobject_cast<SettingsWindow *>(dialog) == settingsWindow();
        dialog->close();
    });
    m_window->SettingsItem->trigger();
    EXPECT_EQ(title, QStringLiteral("设置选项"));
    EXPECT_TRUE(modal);
    // Once closed, the dialog is no longer reachable through settingsWindow().
    EXPECT_EQ(settingsWindow(), nullptr);
}
