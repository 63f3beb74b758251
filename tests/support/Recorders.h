#pragma once

#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"

#include <QList>
#include <QString>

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
