#pragma once

#include "platform/MediaPlayer.h"
#include "platform/SpeechEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Lists of the record are 1-based in the system's routines: entry i of a list
// is list.value(i - 1), which reads "" for a position the list does not have.
using TextList = QStringList;

// [weekday 1..7][row 1..R], held as [weekday][row - 1]; index 0 is unused.
using TextTable = std::array<QStringList, 8>;

// The one record of shared state. Every routine reads and writes its fields
// directly from the user-interface thread; there are no accessors.
struct AppState {
    int weekdayOverride = 0;
    int effectiveWeekday = 0;
    std::unique_ptr<platform::SpeechEngine> speechEngine;
    platform::MediaControlsHandle playerControls;
    QString dataDir;
    int timetableRunning = 0;
    TextList musicFiles;
    int musicIndex = 0;
    QString playPath;
    QString playMode;
    platform::MediaItemHandle currentMedia;
    TextList stationUrls;
    int stationIndex = 0;
    TextList stationNames;
    QString remoteSpeechText;
    TextList bellNames;
    int ampHeldOn = 0;
    TextList timetableTracks;
    int selectedRow = 0;
    QString weatherFetchDate;
    QString weatherUrl;
    QString weatherCity;
    int musicListOpen = 0;
    int relayPortNumber = 0;
    QString shutdownEnabled;
    QString shutdownTime;
    QString timeSyncTime;
    QString timeSyncEnabled;
    QString musicRandom;
    int ampLeadSeconds = 0;
    int slotSeconds = 0;
    QString citySuffix;
    TextList timetableTimes;
    TextList timetableBells;
    TextTable timetableWeekdays;
    QString bellListText;
    int timetableRowCount = 0;
    int tunedStation = 0;
    int lastRungRow = 0;
    QDateTime autoOffTime;
    int checkAllColumn = 0;
    int editorModified = 0;
    QString savedBellCell;
};

// The record; only valid between CreateAppState and ReleaseAppState.
AppState &appState();

void CreateAppState();
void ReleaseAppState();

// Ends the program at once with exit code 0, running the clean-up; used by
// "退出", the single-instance guard and the timetable load check.
[[noreturn]] void EndProgram();
