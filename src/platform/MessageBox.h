#pragma once

#include <QString>

namespace platform {

enum class MessageIcon { None, Information, Exclamation, Question, Critical };

// A modal message box with an OK button and no title of its own.
void ShowMessage(const QString &text, MessageIcon icon);
// The same with a title of its own.
void ShowMessage(const QString &text, const QString &title, MessageIcon icon);

// Replaces the message box (tests only): records what would be shown and
// returns at once.
class MessageBoxHost
{
public:
    virtual ~MessageBoxHost() = default;
    virtual void show(const QString &text, MessageIcon icon) = 0;
    // A box with a title; hosts that do not look at titles record it as show().
    virtual void showTitled(const QString &text, const QString &title, MessageIcon icon);
    static void setInstance(MessageBoxHost *host);
};

} // namespace platform
