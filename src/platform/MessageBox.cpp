/*
 * Shows modal message boxes and two-button questions through QMessageBox, unless a test host is
 * installed, in which case each call goes to that host and returns at once. Message and question
 * hosts are held in separate globals, each replaced by its own setInstance; nullptr restores the
 * real box.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>

namespace platform {
namespace {
MessageBoxHost *installed = nullptr;
QuestionBoxHost *installedQuestions = nullptr;

// Exclamation maps to Qt's Warning; None, or any value outside the enum, falls through to no icon.
QMessageBox::Icon ToQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBoxHost::setInstance(MessageBoxHost *host)
{
    installed = host;
}

void ShowMessage(const QString &text, MessageIcon icon)
{
    if (installed) {
        installed->show(text, icon);
        return;
    }
    // The empty QString is the title, so the box shows none of its own.
    QMessageBox box(ToQt(icon), QString(), text, QMessageBox::Ok);
    box.exec();
}

void ShowMessage(const QString &text, MessageIcon icon, const QString &title)
{
    if (installed) {
        installed->showTitled(text, icon, title);
        return;
    }
    QMessageBox box(ToQt(icon), title, text, QMessageBox::Ok);
    box.exec();
}

void QuestionBoxHost::setInstance(QuestionBoxHost *host)
{
    installedQuestions = host;
}

QuestionAnswer AskQuestion(const QString &text, QuestionButtons buttons, MessageIcon icon)
{
    // The test host is not given the icon: ask takes only the text and the buttons.
    if (installedQuestions)
        return installedQuestions->ask(text, buttons);
    const bool okCancel = buttons == QuestionButtons::OkCancel;
    const QMessageBox::StandardButton affirm = okCancel ? QMessageBox::Ok : QMessageBox::Yes;
    const QMessageBox::StandardButton decline = okCancel ? QMessageBox::Cancel : QMessageBox::No;
    // Both buttons of the pair share one box: OkCancel gives Ok and Cancel, YesNo gives Yes and
    // No.
    QMessageBox box(ToQt(icon), QString(), text, affirm | decline);
    box.setDefaultButton(affirm);
    // Escape, like closing the box, returns decline, so every result other than affirm answers
    // Cancel or No.
    box.setEscapeButton(decline);
    if (box.exec() == affirm)
        return okCancel ? QuestionAnswer::Ok : QuestionAnswer::Yes;
    return okCancel ? QuestionAnswer::Cancel : QuestionAnswer::No;
}

} // namespace platform
