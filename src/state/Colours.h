#pragma once

#include <QtGlobal>

// The colours of the timetable grids' cells and of the main window's lamps,
// as Windows colour values 0x00BBGGRR, the form that GridControl and Lamp
// take. Every subsystem that colours a row or a lamp takes its colour here.

inline constexpr quint32 kBlackColour = 0x000000;
inline constexpr quint32 kWhiteColour = 0xFFFFFF;
inline constexpr quint32 kRedColour = 0x0000FF;
inline constexpr quint32 kGreenColour = 0x00FF00;
inline constexpr quint32 kBlueColour = 0xC06000;

// The timetable view of the main window: its rows, the row just rung (the
// bell clock) and the row under the cursor (the audition).
inline constexpr quint32 kTimetableRowsColour = kBlueColour;
inline constexpr quint32 kRungRowColour = kRedColour;
inline constexpr quint32 kCursorRowColour = kGreenColour;

// The timetable editor's grid: its rows, the current row and the weekday
// column marked for a whole-column tick.
inline constexpr quint32 kEditorRowsColour = kWhiteColour;
inline constexpr quint32 kEditorCurrentRowColour = kGreenColour;
inline constexpr quint32 kMarkedColumnColour = kRedColour;

// A lamp (the timetable running, the amplifier's power) lit and dark.
inline constexpr quint32 kLampOnColour = kGreenColour;
inline constexpr quint32 kLampOffColour = kBlackColour;
