#pragma once

#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh AppState and MainWindow over an empty data folder in a temporary
// directory, released after each test. The installation file is the test
// process's own (see TestEnvironment.h), removed once each test is over; a
// test that needs a setting from the start writes it before SetUp.
class SystemFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the data folder.
    QString dataPath(const QString &relative) const;
    // Where the bell `name`'s sound file lies in the data folder.
    QString bellPath(const QString &name) const;
    // Writes week.ini's section "week" with the given "key=value" lines (GBK).
    void writeSettings(const QStringList &lines) const;
    // For a test that loads the system: the relay board is a device that is
    // not there and the weather service is not asked.
    void keepLoadsOffline() const;

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};
