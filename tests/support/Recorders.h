#pragma once

#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"
#include "platform/ProgramLauncher.h"
#include "platform/SystemPower.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Thrown by RecordingExit where the program would end.
struct ProgramEnded {
    int code;
};

// Installed for its lifetime: a program end throws ProgramEnded instead.
class RecordingExit : public platform::ProcessExiter
{
public:
    RecordingExit() { platform::ProcessExiter::setInstance(this); }
    ~RecordingExit() override { platform::ProcessExiter::setInstance(nullptr); }
    [[noreturn]] void exit(int code) override { throw ProgramEnded{code}; }
};

// Installed for its lifetime: message boxes are recorded, not shown.
class RecordingMessageBox : public platform::MessageBoxHost
{
public:
    struct Shown {
        QString text;
        platform::MessageIcon icon;
    };
    RecordingMessageBox() { platform::MessageBoxHost::setInstance(this); }
    ~RecordingMessageBox() override { platform::MessageBoxHost::setInstance(nullptr); }
    void show(const QString &text, platform::MessageIcon icon) override { shown.append({text, icon}); }
    QList<Shown> shown;
};

// Installed for its lifetime: program starts are recorded, not made.
class RecordingStarter : public platform::ProgramStarter
{
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    RecordingStarter() { platform::ProgramStarter::setInstance(this); }
    ~RecordingStarter() override { platform::ProgramStarter::setInstance(nullptr); }
    bool start(const QString &program, const QStringList &arguments) override
    {
        starts.append({program, arguments});
        return true;
    }
    QList<Start> starts;
};

// Installed for its lifetime: the shutdown and restart requests are recorded,
// never made.
class RecordingPower : public platform::SystemPowerHost
{
public:
    RecordingPower() { platform::SystemPowerHost::setInstance(this); }
    ~RecordingPower() override { platform::SystemPowerHost::setInstance(nullptr); }
    void request(platform::ShutdownKind kind, bool forced) override { requests.append({kind, forced}); }
    QList<std::pair<platform::ShutdownKind, bool>> requests;
};
