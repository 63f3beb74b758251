#include "platform/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A name written on Windows finds the file whatever the case of its letters;
// a file of exactly that name comes first, and a name that matches nothing
// gives the plain path (which the player then fails to open, as on Windows).
TEST(ExistingFilePathTest, FindsTheFileAsSpelledOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/铃声");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"上课.MP3", "预备.mp3", "预备.MP3", "Ab.Wav"}) {
        QFile file(folder + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/目录.MP3")));

    const struct {
        const char *name;
        QString folder;
        QString expected; // the name found in the folder
    } cases[] = {
        {"上课.mp3", folder, QStringLiteral("上课.MP3")},
        {"上课.MP3", folder, QStringLiteral("上课.MP3")},
        {"ab.wav", folder, QStringLiteral("Ab.Wav")},
        {"预备.mp3", folder, QStringLiteral("预备.mp3")},
        {"预备.MP3", folder, QStringLiteral("预备.MP3")},
        {"下课.mp3", folder, QStringLiteral("下课.mp3")},
        {"目录.mp3", folder, QStringLiteral("目录.mp3")}, // a folder is no sound file
        {"上课.mp3", folder + QStringLiteral("/缺"), QStringLiteral("上课.mp3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ExistingFilePath(c.folder, QString::fromUtf8(c.name)).toStdString(),
                  (c.folder + u'/' + c.expected).toStdString());
    }

    // Two files of that name in other cases, which compare equal by name
    // when case is ignored: one of the two, never the name as written.
    const QString found = platform::ExistingFilePath(folder, QStringLiteral("预备.Mp3"));
    EXPECT_TRUE(found == folder + QStringLiteral("/预备.mp3") || found == folder + QStringLiteral("/预备.MP3"))
        << found.toStdString();
}
