#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts a program with its arguments, each passed as it stands (a path with
// blanks stays one argument), and does not wait for it. False when it could
// not be started.
bool StartProgram(const QString &program, const QStringList &arguments);

// Starts an installation's command line (a program and its own arguments,
// split by SplitCommandLine, CommandLine.h) with `moreArguments` appended,
// each of them one argument. An empty or unreadable command line starts
// nothing.
bool StartCommandLine(const QString &commandLine, const QStringList &moreArguments);

// Replaces how a program is started (tests only: records the start instead).
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    virtual bool start(const QString &program, const QStringList &arguments) = 0;
    static void setInstance(ProgramStarter *starter);
};

} // namespace platform
