#pragma once

#include <QString>

namespace datatool {

// The installation setting that holds the data folder's database password.
inline const QString kPasswordKey = QStringLiteral("database_password");

// Puts the reason into *error (when the caller asked for it) and answers false.
bool Fail(QString *error, const QString &text);

} // namespace datatool
