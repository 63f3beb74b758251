/*
 * Command-line front end of vemra-data. RunDataTool picks init, password or help by the first
 * argument and the argument count, then calls CreateDataFolder or ChangeDatabasePassword. Success
 * messages go to stdout; failure messages go to stderr with a "vemra-data:" prefix. The exit
 * status is 0 on success, 1 when the operation fails and 2 when the arguments match no form.
 */
#include "datatool/DataTool.h"

#include "datatool/DataFolder.h"
#include "datatool/DatabasePassword.h"
#include "datatool/ToolFailure.h"
#include "platform/InstallSettings.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

void Print(std::FILE *stream, const QString &text)
{
    // The text is converted to the local 8-bit encoding, and a newline is added.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

QString Usage()
{
    // %1 is the settings file path, %2 the password key and %3 the environment variable that
    // overrides it.
    return QStringLiteral(
               "usage:\n"
               "  vemra-data init DIR\n"
               "      Makes a new data folder DIR (created when missing): week.ini, sys.mdb\n"
               "      with a sample timetable and radio stations, the sound folders 铃声 and\n"
               "      音乐, and 升旗音乐.mp3. sys.mdb is keyed with the installation's\n"
               "      database password; when there is none yet, a random one is made and\n"
               "      stored in %1.\n"
               "      Refuses, changing nothing, when DIR already holds any of these.\n"
               "  vemra-data password DIR [NEW]\n"
               "      Encrypts DIR/sys.mdb anew from the installation's current database\n"
               "      password to NEW (7 digits; a random one when left out) and stores NEW\n"
               "      in the installation settings.\n"
               "The installation's password is the setting %2 of %1,\n"
               "or the environment variable %3 when that is set.")
        .arg(platform::InstallSettingsPath(), datatool::kPasswordKey,
             platform::InstallSettingVariable(datatool::kPasswordKey));
}

int Init(const QString &dir)
{
    QString error;
    if (!datatool::CreateDataFolder(dir, &error)) {
        Print(stderr, QStringLiteral("vemra-data: ") + error);
        return 1;
    }
    Print(stdout, QStringLiteral("made the data folder %1").arg(dir));
    return 0;
}

int ChangePassword(const QString &dir, QString password)
{
    // An empty password, whether left out or given as "", is replaced by a random 7-digit one.
    if (password.isEmpty())
        password = datatool::RandomDatabasePassword();
    QString error;
    if (!datatool::ChangeDatabasePassword(dir, password, &error)) {
        Print(stderr, QStringLiteral("vemra-data: ") + error);
        return 1;
    }
    Print(stdout, QStringLiteral("the database password is changed and stored in %1")
                      .arg(platform::InstallSettingsPath()));
    // The setting in the file was changed, but a set environment variable still wins, so a warning
    // goes to stderr while the status stays 0.
    if (platform::InstallSettingOverridden(datatool::kPasswordKey))
        Print(stderr, QStringLiteral("vemra-data: %1 is set and overrides the stored password: "
                                     "set it to the new one")
                          .arg(platform::InstallSettingVariable(datatool::kPasswordKey)));
    return 0;
}

} // namespace

int RunDataTool(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    if (args.size() == 2 && args[0] == QStringLiteral("init"))
        return Init(args[1]);
    // args.value(2) is empty when only two arguments are given.
    if ((args.size() == 2 || args.size() == 3) && args[0] == QStringLiteral("password"))
        return ChangePassword(args[1], args.value(2));
    if (args.size() == 1
        && (args[0] == QStringLiteral("help") || args[0] == QStringLiteral("--help")
            || args[0] == QStringLiteral("-h"))) {
        Print(stdout, Usage());
        return 0;
    }
    // Any other form, no arguments included, prints the usage to stderr.
    Print(stderr, Usage());
    return 2;
}
