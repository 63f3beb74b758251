/*
 * Tests ReadIniValue and WriteIniValue on a week.ini in a temporary folder, seeding files byte for
 * byte with WriteAll and checking them byte for byte with ReadAll. The expected texts are built
 * with platform::ToGbk, so each comparison pins both the GBK bytes and the CRLF line ends the
 * writer produces. The cases cover a missing file, section or key, names matched without regard to
 * ASCII case, trimming and quote stripping, lines kept untouched, values with line breaks refused,
 * and UTF-8 files read with or without a byte-order mark.
 */
#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::IniEncoding;
using platform::ReadIniValue;
using platform::WriteIniValue;

namespace {

// An empty array when the file cannot be opened, as for a missing file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the ASSERT returns only from this helper, and nothing is written.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class IniFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("week.ini")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsEmpty)
{
    // With no file yet, the read gives an empty string instead of failing.
    EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("gua"), IniEncoding::Gbk), QString());
    WriteAll(path(), "[other]\r\ngua=5\r\n[week]\r\nport=1\r\n");
    // The section is there, but the key exists only in another section.
    EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("gua"), IniEncoding::Gbk), QString());
    EXPECT_EQ(ReadIniValue(path(), QStringLiteral("none"), QStringLiteral("port"), IniEncoding::Gbk), QString());
}

TEST_F(IniFileTest, ReadsGbkAndMatchesNamesWithoutAsciiCase)
{
    // The section is written in upper case and the key is padded with spaces; the read still
    // matches week and gua and trims the value.
    WriteAll(path(), platform::ToGbk(QStringLiteral("[WEEK]\r\n 标题 = 澄川中学 \r\nGUA=60\r\n")));
    EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("标题"), IniEncoding::Gbk),
              QStringLiteral("澄川中学"));
    EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("gua"), IniEncoding::Gbk),
              QStringLiteral("60"));
}

TEST_F(IniFileTest, WriteKeepsOtherSectionsAndUnknownKeysByteForByte)
{
    // A hand-written file with a comment, a foreign section and a key the
    // system does not know, in GBK.
    const QByteArray before = platform::ToGbk(QStringLiteral(
        "; 手工注释\r\n[week]\r\n打铃状态=0\r\n自定义=保留\r\n\r\n[其他]\r\nx=1\r\n"));
    WriteAll(path(), before);
    ASSERT_TRUE(WriteIniValue(path(), QStringLiteral("week"), QStringLiteral("打铃状态"),
                              QStringLiteral("1"), IniEncoding::Gbk));
    ASSERT_TRUE(WriteIniValue(path(), QStringLiteral("week"), QStringLiteral("音乐位置"),
                              QStringLiteral("3"), IniEncoding::Gbk));
    const QByteArray after = ReadAll(path());
    // The changed key keeps its place, the new key goes after the section's last key and before
    // the blank line, and the comment and the other section are unchanged.
    EXPECT_EQ(after, platform::ToGbk(QStringLiteral(
        "; 手工注释\r\n[week]\r\n打铃状态=1\r\n自定义=保留\r\n音乐位置=3\r\n\r\n[其他]\r\nx=1\r\n")));
}

TEST_F(IniFileTest, WriteCreatesFileAndSectionReadableByOwnerOnly)
{
    ASSERT_TRUE(WriteIniValue(path(), QStringLiteral("week"), QStringLiteral("随机"),
                              QStringLiteral("是"), IniEncoding::Gbk));
    EXPECT_EQ(ReadAll(path()), platform::ToGbk(QStringLiteral("[week]\r\n随机=是\r\n")));
    // A file made by the write is not readable by group or others.
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsAndCreatesNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("gone/week.ini"));
    EXPECT_FALSE(WriteIniValue(missing, QStringLiteral("week"), QStringLiteral("gua"),
                               QStringLiteral("1"), IniEncoding::Gbk));
    // The write fails, and nothing appears at the missing path.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(IniFileTest, ValueWithALineBreakIsRefusedAndAddsNoKey)
{
    WriteAll(path(), "[week]\r\nport=1\r\n");
    // The value would add a second line with a key of its own, so the write is refused.
    EXPECT_FALSE(WriteIniValue(path(), QStringLiteral("week"), QStringLiteral("天气预报城市"),
                               QStringLiteral("北京\r\n打铃状态=0"), IniEncoding::Gbk));
    // The file is unchanged byte for byte.
    EXPECT_EQ(ReadAll(path()), QByteArray("[week]\r\nport=1\r\n"));
}

// A week.ini saved by a Linux editor is UTF-8, with or without a mark; its
// keys read as written, and the next write turns the whole file into GBK.
TEST_F(IniFileTest, Utf8FileReadsAndIsWrittenBackAsGbk)
{
    const QString text = QStringLiteral("[week]\r\n标题=澄川中学\r\n打铃状态=1\r\n天气预报城市=南京\r\n");
    // The text is written once without the UTF-8 byte-order mark and once with it.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(mark.isEmpty() ? "without mark" : "with mark");
        WriteAll(path(), mark + text.toUtf8());
        EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("标题"), IniEncoding::Gbk),
                  QStringLiteral("澄川中学"));
        EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("打铃状态"), IniEncoding::Gbk),
                  QStringLiteral("1"));

        ASSERT_TRUE(WriteIniValue(path(), QStringLiteral("week"), QStringLiteral("音乐位置"),
                                  QStringLiteral("3"), IniEncoding::Gbk));
        // After the write the whole file, old keys included, is GBK, and the mark is gone.
        EXPECT_EQ(ReadAll(path()), platform::ToGbk(text + QStringLiteral("音乐位置=3\r\n")));
        EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QStringLiteral("天气预报城市"), IniEncoding::Gbk),
                  QStringLiteral("南京"));
    }
}

TEST_F(IniFileTest, QuotesEnclosingTheWholeValueAreDropped)
{
    // Quotes come off only when the same quote both opens and closes the whole value: c and d keep
    // theirs, e has quotes only inside, and f's empty pair gives an empty value.
    WriteAll(path(), platform::ToGbk(QStringLiteral(
        "[week]\r\na=\"澄川 中学\"\r\nb='6:23'\r\nc=\"x\r\nd=\"x'\r\ne=say \"hi\"\r\nf=\"\"\r\n")));
    const std::pair<const char *, QString> cases[] = {
        {"a", QStringLiteral("澄川 中学")}, {"b", QStringLiteral("6:23")},
        {"c", QStringLiteral("\"x")},      {"d", QStringLiteral("\"x'")},
        {"e", QStringLiteral("say \"hi\"")}, {"f", QString()},
    };
    for (const auto &[key, value] : cases)
        EXPECT_EQ(ReadIniValue(path(), QStringLiteral("week"), QString::fromLatin1(key), IniEncoding::Gbk), value) << key;
}

TEST(GbkTest, CharacterGbkLacksBecomesOneQuestionMark)
{
    // "😀" is four UTF-8 bytes and "가" three; neither is in GBK.
    EXPECT_EQ(platform::ToGbk(QStringLiteral("a😀b가c")), QByteArray("a?b?c"));
}
