/*
 * Checks ReadSetting and WriteSetting against the settings file: values read back, an edit made
 * outside the program is seen at the next read, the file is stored in GBK, and a write into a
 * missing data folder neither crashes nor stores anything.
 */
#include "platform/Gbk.h"
#include "state/Settings.h"

#include "support/SystemFixture.h"

#include <QFile>

using SettingsTest = SystemFixture;

TEST_F(SettingsTest, ReadsWhatWasWrittenAndRereadsTheFileEachTime)
{
    // A key that has not been written reads as an empty string.
    EXPECT_EQ(ReadSetting(QStringLiteral("打铃状态")), QString());
    WriteSetting(QStringLiteral("打铃状态"), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("打铃状态")), QStringLiteral("1"));

    // A hand edit while the program runs is seen at the next read.
    writeSettings({QStringLiteral("打铃状态=0")});
    EXPECT_EQ(ReadSetting(QStringLiteral("打铃状态")), QStringLiteral("0"));
}

TEST_F(SettingsTest, FileIsGbkOnDisk)
{
    WriteSetting(QStringLiteral("天气预报城市"), QStringLiteral("南京"));
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(platform::ToGbk(QStringLiteral("天气预报城市=南京"))));
}

TEST_F(SettingsTest, WriteIntoMissingDataFolderDoesNotCrash)
{
    appState().dataDir = dataPath(QStringLiteral("no/such/folder"));
    WriteSetting(QStringLiteral("gua"), QStringLiteral("60"));
    // Nothing was stored, so the read from the same missing folder is empty too.
    EXPECT_EQ(ReadSetting(QStringLiteral("gua")), QString());
}
