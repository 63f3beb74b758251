#pragma once

#include <QString>

namespace platform {

enum class MessageIcon { None, Information, Exclamation, Question, Critical };

// A modal message box with an OK button and no title of its own.
void ShowMessage(const QString &text, MessageIcon icon);
// The same with a title of its own.
void ShowMessage(const QString &text, MessageIcon icon, const QString &title);

// Replaces the message box (tests only): records what would be shown and
// returns at once.
class MessageBoxHost
{
public:
    virtual ~MessageBoxHost() = default;
    virtual void show(const QString &text, MessageIcon icon) = 0;
    // A box with a title; a host that does not care for titles records it as
    // any other box.
    virtual void showTitled(const QString &text, MessageIcon icon, const QString &) { show(text, icon); }
    static void setInstance(MessageBoxHost *host);
};

} // namespace platform
