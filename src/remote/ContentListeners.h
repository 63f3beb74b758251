#pragma once

#include <QString>

#include <functional>

// The four listeners that carry content rather than commands: live sound,
// the timetable workbook, a text to read aloud and how many times to read it.
// None of them answers.

// Readings of one count message beyond this are not made, and none is queued
// while the speech engine already has this many texts to speak.
constexpr int kMaxRemoteReadings = 100;

// The data event of SoundServer: plays the received sound file from memory,
// only while the amplifier is held on.
void OnSoundServerData();
// The data event of ReplaceFileServer: writes the received workbook whole as
// the data folder's 铃声.xls and has the workbook reader read it, without
// waiting; once the reader has answered and every row is valid, the rows
// become the timetable and the system reloads. A workbook that does not
// import leaves the timetable as it was and its reason goes to standard
// error. A workbook received while the one before is still being read
// replaces it: the earlier one is not imported.
void OnReplaceFileServerData();
// The data event of SpeechTextServer: keeps the text for later readings.
void OnSpeechTextServerData();
// The data event of SpeechRepeatServer: reads the kept text as many times as
// the message's number says.
void OnSpeechRepeatServerData();

// The path of 铃声.xls in the data folder.
QString TimetableWorkbookPath();

// Tests only: replaces the import that follows an upload (the workbook
// reader and the taking of its rows) with one that answers at once; an
// empty function restores it.
void SetWorkbookImporter(std::function<bool(const QString &path, QString *error)> importer);
