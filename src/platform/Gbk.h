#pragma once

#include <QByteArray>
#include <QString>

// The settings file, network messages, the weather page and loaded text files
// are GBK on the outside; inside the program every text is a QString.
namespace platform {

QString FromGbk(const QByteArray &bytes);
QByteArray ToGbk(const QString &text);

} // namespace platform
