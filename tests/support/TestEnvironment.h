#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A test program's environment is made once, at the start of main, before
// anything can start a thread, and never changed afterwards: libmpv's Lua
// and audio threads, Qt D-Bus and the sound server's client call getenv on
// threads of their own, and glibc's setenv may move the array such a getenv
// is walking. A test takes no installation setting from the shell that
// starts it (a school's exported VEMRA_ variables name its real relay
// board): its settings go into the installation file that VEMRA_CONFIG names
// (one of the test process's own), and a check that needs other variables
// runs in a new process of its test program that has them from its start.

// A folder of this test process's own, made at the start and removed at the
// end. The installation file ($VEMRA_CONFIG) and the desktop's configuration
// folder ($XDG_CONFIG_HOME, where the autostart entry goes) lie inside it.
QString TestProcessFolder();

// A variable that a whole test program needs from its start, declared once
// at namespace scope of its test file:
//     const StartVariable zone("TZ", [] { return QByteArray("CST-8"); });
// The value is asked for in main, once the process folder exists.
class StartVariable
{
public:
    StartVariable(const char *name, QByteArray (*value)());
};

// Makes the environment: removes every inherited VEMRA_ variable but those a
// new run was given, and sets the process folder, Qt's offscreen platform
// unless another is given, the silent audio output, the installation file
// and configuration folder, and the declared start variables. Called by main
// before anything else.
void PrepareTestEnvironment();

// Has every test end by removing the installation file, so that the next
// test of the process starts without one. Called by main once Google Test
// is set up.
void ListenToTests();

// Variables to set (a value) or to remove (no value) in a new run.
using EnvironmentChanges = QList<std::pair<QByteArray, std::optional<QByteArray>>>;

// What a new run of a test printed, and how it ended.
struct TestRun
{
    bool finished = false; // within its time
    int exitCode = -1;
    QByteArray output; // standard output and standard error together
    // It ended with 0 and its own report says that exactly its test ran and
    // passed (not skipped, not filtered away).
    bool passed = false;

    // The rest of the last line of the output that begins with `start`.
    QByteArray said(const QByteArray &start) const;
    // How it ended, in words, for a failure's message.
    QByteArray outcome() const;
};

// Whether this process is a new run of the current test (see below).
bool IsNewRun();

// Runs the current test again in a new process of this test program whose
// environment has `changes` from its start (and no shard of this run's), and
// waits for it to end, serving this process's events meanwhile. A new run
// starts none of its own: asked to, it fails.
TestRun RunCurrentTestAgain(const EnvironmentChanges &changes, int timeoutMs = 60000);

// The usual form, at the top of a test that needs other variables:
//     if (!RunsWith({{"ESPEAK_DATA_PATH", path}}))
//         return;
// False in the test that starts the new run, which fails with the new run's
// output unless it passed; true in the new run itself, which goes on.
bool RunsWith(const EnvironmentChanges &changes);
