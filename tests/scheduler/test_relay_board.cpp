/*
 * Checks how the program talks to the relay board over a serial line: which letters each control
 * sends, when the line stays open, how answer bytes paint the power lamp, and what happens when
 * the port number changes or the board is unplugged. The fixture writes a relay_device pattern
 * that points into the test folder, selects port 1, and counts every byte the SerialLine reports
 * through characterReceived. deliver waits on that count, so lamp checks run only after the
 * program has handled an answer. Each board is a PtyPair opened on the device path for a port
 * number; it records what was sent and can answer, unplug and plug back in.
 */
#include "platform/InstallSettings.h"
#include "platform/SerialLine.h"
#include "scheduler/RelayBoard.h"
#include "support/PtyPair.h"
#include "support/Recorders.h"
#include "support/RelayBoard.h"
#include "support/SystemFixture.h"
#include "support/Wait.h"
#include "support/WindowsColours.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace {

// A colour no answer paints, to see whether an answer changed the lamp.
constexpr quint32 kUntouched = 0x123456;

class RelayBoardTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // The pattern puts device names under the fixture's folder, the same folder board() passes
        // to RelayBoardLink, so the program and the pairs agree on paths.
        ASSERT_TRUE(
            platform::WriteInstallSetting(QStringLiteral("relay_device"), RelayDevicePattern(m_dir.path())));
        SetRelayPortNumber(1);
        // The connect below needs a port object; the ASSERT ends SetUp first if there is none.
        ASSERT_NE(RelayPort(), nullptr);
        // Using the port as the context object ties the connection's life to the port object.
        QObject::connect(RelayPort(), &platform::SerialLine::characterReceived, RelayPort(),
                         [this](int) { ++m_delivered; });
    }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; the pair is returned even when it is not plugged.
    std::unique_ptr<PtyPair> board(int portNumber)
    {
        auto pair = std::make_unique<PtyPair>(RelayBoardLink(m_dir.path(), portNumber));
        EXPECT_TRUE(pair->isPlugged());
        return pair;
    }

    // Lets the program handle what the board has answered, until `count`
    // more bytes have reached the data event.
    void deliver(int count)
    {
        // The target counts from the bytes seen so far, so earlier answers do not count toward
        // this one.
        const int target = m_delivered + count;
        WaitUntil([&] { return m_delivered >= target; }, 2000);
        // The check is for equality, so bytes beyond `count` fail it as well.
        ASSERT_EQ(m_delivered, target) << "the answer did not reach the data event";
    }

    int m_delivered = 0;
};

// A null pattern writes an empty setting and gives the default /dev/ttyS with the number minus
// one. {index} is the number minus one and {n} the number itself, so 10 through
// "/tmp/com{n}-{index}" gives /tmp/com10-9. A number of 0 or below gives an empty path.
TEST(RelayDevicePath, PortNumberMapsThroughThePattern)
{
    const struct {
        const char *pattern;
        int number;
        QString path;
    } cases[] = {
        {nullptr, 1, QStringLiteral("/dev/ttyS0")},
        {nullptr, 3, QStringLiteral("/dev/ttyS2")},
        {"/dev/ttyUSB{index}", 1, QStringLiteral("/dev/ttyUSB0")},
        {"/dev/rfcomm{n}", 2, QStringLiteral("/dev/rfcomm2")},
        {"/tmp/com{n}-{index}", 10, QStringLiteral("/tmp/com10-9")},
        {"/dev/ttyUSB{index}", 0, QString()},
        {"/dev/ttyUSB{index}", -2, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(default)") + " " + std::to_string(c.number));
        platform::WriteInstallSetting(QStringLiteral("relay_device"), QString::fromUtf8(c.pattern));
        EXPECT_EQ(platform::SerialDevicePath(c.number), c.path);
    }
    // Leaves relay_device empty again, the default case.
    platform::WriteInstallSetting(QStringLiteral("relay_device"), QString());
}

// sentSoFar gives only what arrived since its previous call, so each case sees its own letters.
// The on button sends B and the off button A, each followed by the query C. The state item sends C
// alone and leaves ampHeldOn as the last button set it.
TEST_F(RelayBoardTest, EachControlSendsItsCommandsAndNothingMore)
{
    auto relay = board(1);
    const struct {
        const char *name;
        std::function<void()> use;
        QByteArray sent;
        int heldOn;
    } cases[] = {
        {"amp on button", [this] { m_window->AmpOnButton->click(); }, "BC", 1},
        {"amp off button", [this] { m_window->AmpOffButton->click(); }, "AC", 0},
        {"power state item", [this] { m_window->RelayStateItem->trigger(); }, "C", 0},
        {"amp on again", [this] { m_window->AmpOnButton->click(); }, "BC", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.use();
        EXPECT_EQ(appState().ampHeldOn, c.heldOn);
        // The query leaves the line open for the answer.
        EXPECT_TRUE(RelayPort()->isOpen());
        EXPECT_EQ(relay->sentSoFar(), c.sent);
    }
}

// Two queries send two C's with the line kept open. SendRelayOn and SendRelayOff send B and A with
// no query, and each closes the line. The last query reopens it, giving "CCBAC" in all.
TEST_F(RelayBoardTest, SwitchCommandsCloseTheLineQueryLeavesItOpen)
{
    auto relay = board(1);
    QueryRelayState();
    QueryRelayState();
    EXPECT_TRUE(RelayPort()->isOpen());
    SendRelayOn();
    EXPECT_FALSE(RelayPort()->isOpen());
    SendRelayOff();
    EXPECT_FALSE(RelayPort()->isOpen());
    QueryRelayState();
    EXPECT_EQ(relay->sentSoFar(), "CCBAC");
}

// Only B (green) and A (black) change the lamp. The query letter, control bytes, lower case, high
// bytes and the zero byte leave it as it was. With several bytes, the last A or B decides.
TEST_F(RelayBoardTest, AnswersPaintThePowerLamp)
{
    auto relay = board(1);
    const struct {
        const char *name;
        QByteArray answer;
        quint32 lamp;
    } cases[] = {
        {"on", "B", kGreen},
        {"off", "A", kBlack},
        {"query letter", "C", kUntouched},
        {"line feed", "\n", kUntouched},
        {"lower case", "b", kUntouched},
        {"high byte", "\xC2", kUntouched},
        {"zero byte", QByteArray(1, '\0'), kUntouched},
        {"on then off", "BA", kBlack},
        {"off then on", "AB", kGreen},
        {"on then noise", "B\r\n", kGreen},
    };
    // One query opens the line so that answers can come back; it stays open for every case.
    QueryRelayState();
    ASSERT_EQ(relay->sentSoFar(), "C");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the lamp first lets a kept kUntouched show that the answer changed nothing.
        m_window->AmpPowerLamp->setBackground(kUntouched);
        relay->answer(c.answer);
        deliver(int(c.answer.size()));
        EXPECT_EQ(m_window->AmpPowerLamp->background(), c.lamp);
    }
}

// No board() is made here, so no device exists at port 1's path. The buttons still update
// ampHeldOn, the line stays closed, no message box appears, and the lamp is left alone.
TEST_F(RelayBoardTest, WithoutABoardTheButtonsStillHoldAndNothingIsShown)
{
    RecordingMessageBox messages;
    m_window->AmpPowerLamp->setBackground(kUntouched);

    m_window->AmpOnButton->click();
    EXPECT_EQ(appState().ampHeldOn, 1);
    m_window->RelayStateItem->trigger();
    m_window->AmpOffButton->click();
    EXPECT_EQ(appState().ampHeldOn, 0);

    EXPECT_FALSE(RelayPort()->isOpen());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(m_window->AmpPowerLamp->background(), kUntouched);
}

TEST_F(RelayBoardTest, PortNumberZeroNamesNoPort)
{
    // Even a device whose name the pattern would give for 0 is left alone:
    // 0 means the "port" setting is missing.
    auto relay = board(0);
    // Port 0 is selected after the pair exists, so a device is there but must not be opened.
    SetRelayPortNumber(0);
    m_window->AmpOnButton->click();
    EXPECT_EQ(appState().ampHeldOn, 1);
    EXPECT_FALSE(RelayPort()->isOpen());
    EXPECT_EQ(relay->sentSoFar(), "");
}

TEST_F(RelayBoardTest, AfterThePortNumberChangesCommandsGoToTheNewPort)
{
    auto first = board(1);
    auto second = board(2);
    // The query on port 1 opens a line to the first board before the number changes.
    QueryRelayState();
    ASSERT_EQ(first->sentSoFar(), "C");

    SetRelayPortNumber(2);
    // After the change the on button's "BC" reaches the second board only.
    m_window->AmpOnButton->click();
    EXPECT_EQ(second->sentSoFar(), "BC");
    // The lamp turns green from the new board's answer, so the program reads from the new port
    // too.
    second->answer("B");
    deliver(1);
    EXPECT_EQ(m_window->AmpPowerLamp->background(), kGreen);

    // Setting the same number again, as every load does, keeps the line.
    SetRelayPortNumber(2);
    EXPECT_TRUE(RelayPort()->isOpen());

    // Back on port 1, its board has seen nothing since its own query, and
    // port 2's board nothing since then.
    SetRelayPortNumber(1);
    QueryRelayState();
    // This "C" is only the query just sent, since sentSoFar was read after the first query.
    EXPECT_EQ(first->sentSoFar(), "C");
    EXPECT_EQ(second->sentSoFar(), "");
}

// Two cases: one lets the program process events, and so see the hang-up, and clicks while
// unplugged; the other plugs straight back in with neither.
TEST_F(RelayBoardTest, ABoardPluggedBackInIsReachedByTheNextCommand)
{
    const struct {
        const char *name;
        bool eventsWhileUnplugged;
        bool commandWhileUnplugged;
    } cases[] = {
        {"hang-up seen, command sent meanwhile", true, true},
        {"hang-up unseen, no command meanwhile", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageBox messages;
        // Each pass makes a fresh board at port 1 and queries it, which opens the line.
        auto relay = board(1);
        QueryRelayState();
        ASSERT_EQ(relay->sentSoFar(), "C");

        relay->unplug();
        if (c.eventsWhileUnplugged) {
            // Gives the event loop time to report the hang-up to the program.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        if (c.commandWhileUnplugged) {
            m_window->AmpOnButton->click();
            // A command while unplugged leaves the line closed.
            EXPECT_FALSE(RelayPort()->isOpen());
        }

        ASSERT_TRUE(relay->plugIn());
        // The first command after plugIn must reach the board whether or not the hang-up was seen.
        m_window->AmpOffButton->click();
        EXPECT_EQ(relay->sentSoFar(), "AC");
        m_window->AmpPowerLamp->setBackground(kUntouched);
        relay->answer("A");
        deliver(1);
        EXPECT_EQ(m_window->AmpPowerLamp->background(), kBlack);
        // No message box appears for the lost board at any point.
        EXPECT_TRUE(messages.shown.isEmpty());
        relay.reset();
        // Moving to port 3 and back keeps the next pass from reusing this pass's line, since only
        // setting the same number keeps it.
        SetRelayPortNumber(3);
        SetRelayPortNumber(1);
    }
}

} // namespace
