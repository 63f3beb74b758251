#pragma once

#include <QString>

#include <functional>

class MainWindow;

namespace platform {
class TcpServer;
}

// The five TCP listeners of the main window, on fixed ports:
//   SoundServer 19760         the bytes of a sound file, played while the
//                             amplifier is held on
//   ReplaceFileServer 19761   the bytes of the timetable workbook 铃声.xls
//   CommandServer 19762       a numbered command or a bell name
//   SpeechTextServer 19767    a text to be read aloud
//   SpeechRepeatServer 19768  how many times to read it
// Only peers that the installation setting "remote_allow" admits are served;
// any other is disconnected at once and named on standard error (at most once
// a minute per address). A port that cannot be had is named on standard error
// and the other listeners serve all the same.

// Bounds of one message: the two file listeners take a whole file up to
// these sizes, the three text listeners one data event of up to kTextBytes.
constexpr qint64 kSoundMessageBytes = 32 * 1024 * 1024;
constexpr qint64 kWorkbookMessageBytes = 16 * 1024 * 1024;
constexpr qint64 kTextMessageBytes = 64 * 1024;

// Creates the five listeners as controls of the window and starts them.
void CreateRemoteListeners(MainWindow &window);

// The listeners of the main window; nullptr while there is none.
platform::TcpServer *SoundServer();
platform::TcpServer *ReplaceFileServer();
platform::TcpServer *CommandServer();
platform::TcpServer *SpeechTextServer();
platform::TcpServer *SpeechRepeatServer();

// Writes one line, "vemra: " + text, to standard error. The text carries
// what peers sent (a workbook's cells, names), so it stays one line that
// cannot move the terminal: control characters are written as escapes (\n,
// \r, \t, \x1b, \u0085) and a backslash as \\.
void ReportRemoteProblem(const QString &text);

// Tests only: the port that the listener of fixed port `port` binds instead
// (0: any free port). An empty function restores the fixed ports. Takes
// effect for listeners created afterwards.
void SetRemoteListenerPorts(std::function<quint16(quint16 port)> choose);
