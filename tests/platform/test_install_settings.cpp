/*
 * Tests how an install setting is resolved from built-in defaults, the settings file and VEMRA_
 * environment variables, all read through InstallSetting. SetUp removes the settings file, so each
 * test starts from the defaults. A test reruns itself in a child process with extra environment,
 * and IsNewRun tells the child's branch from the first run's.
 */
#include "platform/InstallSettings.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class InstallSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(platform::InstallSettingsPath()); }
};

TEST_F(InstallSettingsTest, DefaultsFileAndEnvironmentInThatOrder)
{
    const QString key = QStringLiteral("relay_device");
    // The child run, started with VEMRA_RELAY_DEVICE set.
    if (IsNewRun()) {
        // Given VEMRA_RELAY_DEVICE from its start, the program takes it over the file.
        ASSERT_TRUE(platform::WriteInstallSetting(key, QStringLiteral("/dev/ttyUSB{index}")));
        EXPECT_TRUE(platform::InstallSettingOverridden(key));
        EXPECT_EQ(platform::InstallSetting(key), QStringLiteral("/tmp/pty{n}"));
        return;
    }
    // With no file, the defaults hold, and the password is empty by default.
    EXPECT_EQ(platform::InstallSetting(key), QStringLiteral("/dev/ttyS{index}"));
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("shutdown_command")), QStringLiteral("systemctl poweroff"));
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("database_password")), QString());

    ASSERT_TRUE(platform::WriteInstallSetting(key, QStringLiteral("/dev/ttyUSB{index}")));
    EXPECT_EQ(platform::InstallSetting(key), QStringLiteral("/dev/ttyUSB{index}"));
    EXPECT_FALSE(platform::InstallSettingOverridden(key));

    // Reruns this test with the variable set; the child takes the branch above and must pass.
    const TestRun run = RunCurrentTestAgain({{"VEMRA_RELAY_DEVICE", QByteArray("/tmp/pty{n}")}});
    EXPECT_TRUE(run.passed) << run.outcome().constData() << ":\n" << run.output.constData();
}

// The file named by VEMRA_CONFIG is made, in a folder of its own that is not
// there yet.
TEST_F(InstallSettingsTest, CreatedFileIsReadableByOwnerOnly)
{
    QTemporaryDir dir;
    // The body below runs only when VEMRA_CONFIG names a path inside a folder that does not exist
    // yet.
    if (!RunsWith({{"VEMRA_CONFIG", dir.filePath(QStringLiteral("conf/vemra.conf")).toUtf8()}}))
        return;
    ASSERT_TRUE(platform::InstallSettingsPath().endsWith(QStringLiteral("/conf/vemra.conf")));
    ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("1234567")));
    const QFileInfo info(platform::InstallSettingsPath());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("database_password")), QStringLiteral("1234567"));
}
