/*
 * Checks, makes and changes the 7-digit password of the timetable database. ChangeDatabasePassword
 * works on a temporary copy. It re-encrypts the copy under the old password, proves it opens with
 * the new one, stores the new password, and only then renames the copy over the file.
 */
#include "datatool/DatabasePassword.h"

#include "datatool/ToolFailure.h"
#include "platform/Database.h"
#include "platform/FileWrite.h"
#include "platform/InstallSettings.h"
#include "state/TimetableDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace datatool {

bool IsValidDatabasePassword(const QString &password)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{7}$"));
    return pattern.match(password).hasMatch();
}

QString RandomDatabasePassword()
{
    // bounded gives 0 to 9999999, and rightJustified pads to seven digits, so 42 becomes
    // "0000042".
    const quint32 value = QRandomGenerator::system()->bounded(10000000u);
    return QString::number(value).rightJustified(7, u'0');
}

bool ChangeDatabasePassword(const QString &dir, const QString &newPassword, QString *error)
{
    if (!IsValidDatabasePassword(newPassword))
        return Fail(error, QStringLiteral("the new password must be 7 digits"));
    const QString oldPassword = platform::InstallSetting(kPasswordKey);
    // Without a stored old password the function stops before the file is read.
    if (oldPassword.isEmpty())
        return Fail(error, QStringLiteral("the installation has no database password (%1)")
                               .arg(platform::InstallSettingsPath()));
    const QString path = dir + u'/' + TimetableDatabaseFileName();

    // The copy is re-encrypted first, so that the file in use is replaced in
    // one rename by a complete file, or not at all. It is its owner's alone,
    // as the database is.
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot read %1").arg(path));
    const QByteArray bytes = original.readAll();
    original.close();
    platform::WholeFileWrite copy(path, platform::FileRights::OwnerOnly);
    if (!copy.write(bytes))
        return Fail(error, QStringLiteral("cannot write a copy of %1").arg(path));

    {
        // The connection lives in this block, so it is closed before the copy is opened again to
        // check it.
        platform::DbConnection connection;
        if (!connection.open(copy.temporaryPath(), oldPassword, platform::DbConnection::Mode::ReadWrite))
            return Fail(error, QStringLiteral("%1 does not open with the installation's password: %2")
                                   .arg(path, connection.lastError()));
        if (!connection.changePassword(newPassword))
            return Fail(error, QStringLiteral("cannot change the password: %1")
                                   .arg(connection.lastError()));
    }
    {
        platform::DbConnection check;
        if (!check.open(copy.temporaryPath(), newPassword, platform::DbConnection::Mode::ReadOnly))
            return Fail(error, QStringLiteral("the re-encrypted file does not open: %1")
                                   .arg(check.lastError()));
    }

    // The setting is stored before the rename. When storing fails, the original file is untouched;
    // when the rename fails, the old setting is written back.
    if (!platform::WriteInstallSetting(kPasswordKey, newPassword))
        return Fail(error, QStringLiteral("cannot write %1").arg(platform::InstallSettingsPath()));
    if (!copy.commit()) {
        platform::WriteInstallSetting(kPasswordKey, oldPassword);
        return Fail(error, QStringLiteral("cannot replace %1").arg(path));
    }
    return true;
}

} // namespace datatool
