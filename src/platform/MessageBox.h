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

// The two-button questions of the system's windows and their answers.
enum class QuestionButtons { OkCancel, YesNo };
enum class QuestionAnswer { Ok, Cancel, Yes, No };

// A modal question with two buttons and no title of its own; returns the
// button the operator pressed. Closing the box answers Cancel or No.
QuestionAnswer AskQuestion(const QString &text, QuestionButtons buttons,
                           MessageIcon icon = MessageIcon::Question);

// Replaces the question box (tests only): answers at once instead of asking.
class QuestionBoxHost
{
public:
    virtual ~QuestionBoxHost() = default;
    virtual QuestionAnswer ask(const QString &text, QuestionButtons buttons) = 0;
    static void setInstance(QuestionBoxHost *host);
};

} // namespace platform
