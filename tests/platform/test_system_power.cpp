#include "platform/InstallSettings.h"
#include "platform/SystemPower.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::ShutdownKind;

// The installation's two commands point at a recording script (its name
// holds a blank, which the command quotes) that writes the arguments it was
// given to the file named first. The machine's own
// shutdown is never reached: both settings are checked before any request.
class SystemPowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile::remove(platform::InstallSettingsPath());

        const QString recorder = m_dir.path() + QStringLiteral("/power recorder");
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written aside and moved into place, so that a file that exists is whole.
        script.write("#!/bin/sh\n"
                     "log=\"$1\"; shift\n"
                     "printf '%s\\n' \"$@\" >> \"$log.part\" && mv \"$log.part\" \"$log\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner));

        const QString quoted = u'"' + recorder + u'"';
        ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("shutdown_command"),
                                                  quoted + u' ' + log(QStringLiteral("shutdown"))
                                                      + QStringLiteral(" --force now")));
        ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("restart_command"),
                                                  quoted + u' ' + log(QStringLiteral("restart"))
                                                      + QStringLiteral(" --reboot")));
        for (const char *key : {"shutdown_command", "restart_command"})
            ASSERT_TRUE(platform::InstallSetting(QString::fromLatin1(key)).startsWith(quoted)) << key;
    }

    QString log(const QString &name) const { return m_dir.path() + u'/' + name + QStringLiteral(".log"); }

    // The arguments the recorder wrote to `name`'s log, one a line; empty
    // while it has not run.
    QByteArray recorded(const QString &name) const
    {
        QFile file(log(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(SystemPowerTest, EachKindStartsItsOwnCommand)
{
    const struct {
        const char *name;
        ShutdownKind kind;
        QString log;
        QByteArray arguments;
        QString otherLog;
    } cases[] = {
        {"shut down", ShutdownKind::PowerOff, QStringLiteral("shutdown"), "--force\nnow\n",
         QStringLiteral("restart")},
        {"restart", ShutdownKind::Restart, QStringLiteral("restart"), "--reboot\n",
         QStringLiteral("shutdown")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::SystemShutdownRequest(c.kind, true);
        // Started and not waited for: the log comes a little later.
        EXPECT_TRUE(WaitUntil([&] { return !recorded(c.log).isEmpty(); }));
        EXPECT_EQ(recorded(c.log), c.arguments);
        EXPECT_EQ(recorded(c.otherLog), QByteArray());
        QFile::remove(log(c.log));
    }
}

} // namespace
