/*
 * Checks the autostart support in two ways. One test runs the test program again in a new process
 * with XDG_CONFIG_HOME set or unset, and compares the entry path that the child prints. The
 * parameterized test builds a desktop entry from an executable and a folder, then parses it back:
 * it undoes the string escapes first and then splits Exec into arguments. The executable must come
 * back as the single argument and the folder as Path.
 */
#include "platform/Autorun.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>

namespace {

// What a desktop reads from a key's value: the string escapes undone.
QString UnescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape, so it is copied as it is, like
        // any other character.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // An escape other than s, n, t or r yields the character itself, so a doubled backslash
        // becomes one backslash and "\$" becomes "$".
        const QChar next = value[++i];
        out += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
             : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// The arguments of an Exec value after the string escapes: words split at
// blanks, double quotes grouping, a backslash inside them escaping the next
// character, and "%%" standing for "%".
QStringList ExecArguments(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool inWord = false, quoted = false;
    // inWord records that a word has begun even while it is still empty, so a bare pair of double
    // quotes still produces one empty argument.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // A backslash as the last character inside quotes falls through to the final branch
            // and is kept.
            if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%')
                current += exec[++i];
            else
                current += c;
        } else if (c == u' ') {
            // Only a blank that ends a started word appends it, so runs of blanks give no empty
            // arguments.
            if (inWord)
                arguments.append(current);
            current.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"')
                quoted = true;
            else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%')
                current += exec[++i];
            else
                current += c;
        }
    }
    if (inWord)
        arguments.append(current);
    return arguments;
}

// Returns the text after the first line that begins with "key=", or an empty string when no line
// does; a missing key and an empty value therefore look the same.
QString KeyValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

struct EntryCase {
    const char *name;
    const char *executable;
    const char *folder;
    const char *execLine;
};

// Lets gtest name the case in failure messages instead of printing its raw bytes.
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << c.name;
}

class DesktopEntryTest : public ::testing::TestWithParam<EntryCase>
{
};

} // namespace

// Each case is a new run of the test program, given the variable from its
// start; it prints the path it finds.
TEST(AutorunPath, AutostartFolderFollowsXdgConfigHome)
{
    const QByteArray saying = "entry path: ";
    // In the child run the test only prints the path after the saying, which the parent then picks
    // out with run.said.
    if (IsNewRun()) {
        std::printf("%s%s\n", saying.constData(), qUtf8Printable(platform::AutorunEntryPath()));
        return;
    }
    const QString home = QDir::homePath();
    // An unset XDG_CONFIG_HOME and a relative one both fall back to ~/.config; only an absolute
    // value is used.
    const struct {
        std::optional<QByteArray> configHome;
        QString path;
    } cases[] = {
        {std::nullopt, home + QStringLiteral("/.config/autostart/vemra.desktop")},
        {QByteArray("relative/config"), home + QStringLiteral("/.config/autostart/vemra.desktop")},
        {QByteArray("/srv/config"), QStringLiteral("/srv/config/autostart/vemra.desktop")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configHome ? c.configHome->constData() : "(unset)");
        const TestRun run = RunCurrentTestAgain({{"XDG_CONFIG_HOME", c.configHome}});
        ASSERT_TRUE(run.passed) << run.outcome().constData() << ":\n" << run.output.constData();
        EXPECT_EQ(QString::fromUtf8(run.said(saying)), c.path) << run.output.constData();
    }
}

// The executable comes back from Exec as one argument and the folder from
// Path, whatever characters they hold.
TEST_P(DesktopEntryTest, PathsSurviveTheEntry)
{
    const EntryCase &c = GetParam();
    const QString executable = QString::fromUtf8(c.executable);
    const QString folder = QString::fromUtf8(c.folder);
    // For example, in the Reserved case Exec holds backslashes doubled for the file. Unescaping
    // turns "\\$" into "\$", and the quoted split then drops that backslash, giving back
    // /opt/a$b"c`d/vemra.
    const QString entry = QString::fromUtf8(platform::AutorunDesktopEntry(executable, folder));

    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_EQ(KeyValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    const QString exec = KeyValue(entry, QStringLiteral("Exec"));
    EXPECT_EQ(exec, QString::fromUtf8(c.execLine));
    // The order matters: string escapes are undone first, and only then does a remaining backslash
    // escape inside quotes. For example, in Percent, "%%" survives unescaping and the split turns
    // it into "%".
    EXPECT_EQ(ExecArguments(UnescapeString(exec)), QStringList{executable});
    EXPECT_EQ(UnescapeString(KeyValue(entry, QStringLiteral("Path"))), folder);
}

// Case names become test names, so they may hold only letters, digits and underscores.
// LeadingBlankFolder checks that a folder starting with a blank keeps that blank through Path.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopEntryTest,
    ::testing::Values(
        EntryCase{"Plain", "/opt/vemra/bin/vemra", "/srv/铃声系统", "/opt/vemra/bin/vemra"},
        EntryCase{"Blanks", "/home/广播 室/bin/vemra", "/home/广播 室/数据", "\"/home/广播 室/bin/vemra\""},
        EntryCase{"Reserved", "/opt/a$b\"c`d/vemra", "/srv/x", "\"/opt/a\\\\$b\\\\\"c\\\\`d/vemra\""},
        EntryCase{"Backslash", "/opt/a\\b/vemra", "/srv/a\\b", "\"/opt/a\\\\\\\\b/vemra\""},
        EntryCase{"Percent", "/opt/100%/vemra", "/srv/100%", "/opt/100%%/vemra"},
        EntryCase{"LeadingBlankFolder", "/opt/vemra", " data", "/opt/vemra"}),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });
