/*
 * Starts programs detached, or through an installed ProgramStarter when one is set.
 * StartCommandLine splits a stored command line, takes its first word as the program, and passes
 * the remaining words followed by the extra arguments.
 */
#include "platform/ProgramLauncher.h"

#include "platform/CommandLine.h"

#include <QProcess>

#include <cstdio>

namespace platform {
namespace {
ProgramStarter *installed = nullptr;
}

void ProgramStarter::setInstance(ProgramStarter *starter)
{
    installed = starter;
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    // An installed starter handles the call entirely, so no process is started and nothing is
    // printed.
    if (installed)
        return installed->start(program, arguments);
    // Detached: the program outlives a wait of ours and is never reaped by us.
    if (QProcess::startDetached(program, arguments))
        return true;
    std::fprintf(stderr, "vemra: could not start %s\n", qPrintable(program));
    return false;
}

bool StartCommandLine(const QString &commandLine, const QStringList &moreArguments)
{
    QString why;
    QStringList command = SplitCommandLine(commandLine, &why);
    if (command.isEmpty()) {
        // Only a non-empty reason from the split is printed; otherwise the call fails without a
        // message.
        if (!why.isEmpty())
            std::fprintf(stderr, "vemra: could not start \"%s\": %s\n", qPrintable(commandLine), qPrintable(why));
        return false;
    }
    const QString program = command.takeFirst();
    // If the split gives {"player", "--quiet"} and moreArguments is {"a b.wav"}, player starts
    // with "--quiet" and "a b.wav".
    return StartProgram(program, command + moreArguments);
}

} // namespace platform
