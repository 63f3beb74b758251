#include "platform/InstallSettings.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class InstallSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VEMRA_CONFIG", m_dir.filePath(QStringLiteral("conf/vemra.conf")).toUtf8());
        qunsetenv("VEMRA_RELAY_DEVICE");
    }
    void TearDown() override { qunsetenv("VEMRA_RELAY_DEVICE"); }
    QTemporaryDir m_dir;
};

TEST_F(InstallSettingsTest, DefaultsFileAndEnvironmentInThatOrder)
{
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("relay_device")), QStringLiteral("/dev/ttyS{index}"));
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("shutdown_command")), QStringLiteral("systemctl poweroff"));
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("database_password")), QString());

    ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("relay_device"), QStringLiteral("/dev/ttyUSB{index}")));
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("relay_device")), QStringLiteral("/dev/ttyUSB{index}"));

    qputenv("VEMRA_RELAY_DEVICE", "/tmp/pty{n}");
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("relay_device")), QStringLiteral("/tmp/pty{n}"));
}

TEST_F(InstallSettingsTest, CreatedFileIsReadableByOwnerOnly)
{
    ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("1234567")));
    const QFileInfo info(platform::InstallSettingsPath());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(platform::InstallSetting(QStringLiteral("database_password")), QStringLiteral("1234567"));
}
