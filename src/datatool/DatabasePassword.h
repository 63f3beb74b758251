#pragma once

#include <QString>

namespace datatool {

// A database password is 7 decimal digits.
bool IsValidDatabasePassword(const QString &password);
QString RandomDatabasePassword();

// Encrypts dir/sys.mdb anew from the installation's current database password
// to `newPassword` and stores that in the installation settings. The file is
// replaced only once its re-encrypted copy opens with the new password; on
// failure both the file and the settings are as they were.
bool ChangeDatabasePassword(const QString &dir, const QString &newPassword, QString *error);

} // namespace datatool
