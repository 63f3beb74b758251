#include "platform/MessageBox.h"

#include <QMessageBox>

namespace platform {
namespace {
MessageBoxHost *installed = nullptr;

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

void MessageBoxHost::showTitled(const QString &text, const QString &, MessageIcon icon)
{
    show(text, icon);
}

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
    QMessageBox box(ToQt(icon), QString(), text, QMessageBox::Ok);
    box.exec();
}

void ShowMessage(const QString &text, const QString &title, MessageIcon icon)
{
    if (installed) {
        installed->showTitled(text, title, icon);
        return;
    }
    QMessageBox box(ToQt(icon), title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace platform
