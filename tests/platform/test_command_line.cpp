#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rule the README states for the installation's command lines, case by
// case; an empty `words` with `unreadable` set is a line refused.
TEST(SplitCommandLine, SplitsByTheStatedRule)
{
    const struct {
        const char *line;
        std::vector<std::string> words;
        bool unreadable = false;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"systemctl poweroff", {"systemctl", "poweroff"}},
        {"  libreoffice \t --calc  ", {"libreoffice", "--calc"}},
        // Double quotes group; \" and \\ inside them are one character each,
        // any other backslash stays.
        {R"("/opt/help viewer/view" --full)", {"/opt/help viewer/view", "--full"}},
        {R"("say \"hi\" \\ now")", {R"(say "hi" \ now)"}},
        {R"("C:\temp\x")", {R"(C:\temp\x)"}},
        // Single quotes group literally, backslashes and double quotes too.
        {R"('/opt/help viewer/view' 'a\"b\\')", {"/opt/help viewer/view", R"(a\"b\\)"}},
        {R"('it"s')", {R"(it"s)"}},
        // Outside quotes a backslash takes the next character as it is.
        {R"(/opt/help\ viewer/view \'x \"y \\z \q)", {"/opt/help viewer/view", "'x", "\"y", "\\z", "q"}},
        // Parts that touch are one word; empty quotes are an empty word.
        {R"(a"b c"'d e'f)", {"a" "b c" "d ef"}},
        {R"(prog "" '' x)", {"prog", "", "", "x"}},
        // Nothing of a shell: variables, globs, redirections and separators
        // are plain characters.
        {"echo $HOME *.txt > out; ls | wc", {"echo", "$HOME", "*.txt", ">", "out;", "ls", "|", "wc"}},
        {"中文 程序", {"中文", "程序"}},
        // Lines that cannot be read start nothing.
        {R"("open)", {}, true},
        {R"(prog 'open)", {}, true},
        {R"(prog "a \")", {}, true},
        {R"(prog \)", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QString why;
        std::vector<std::string> words;
        for (const QString &word : platform::SplitCommandLine(QString::fromUtf8(c.line), &why))
            words.push_back(word.toStdString());
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(!why.isEmpty(), c.unreadable) << why.toStdString();
    }
}

} // namespace
