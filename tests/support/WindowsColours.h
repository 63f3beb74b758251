#pragma once

#include <QtGlobal>

// The colours the program paints grid rows and lamps in, as the Windows
// colour values 0x00BBGGRR that GridControl::cellColour and Lamp::background
// give: for comparing a row or a lamp against them.
//   main window's timetable: rows blue, the row that rang red, the row
//                            chosen for an audition green
//   timetable editor:        rows white, the cursor's row green, a weekday
//                            column marked for "check all" red
//   lamps:                   green on, black off
inline constexpr quint32 kWhite = 0xFFFFFF;
inline constexpr quint32 kBlack = 0x000000;
inline constexpr quint32 kRed = 0x0000FF;
inline constexpr quint32 kGreen = 0x00FF00;
inline constexpr quint32 kBlue = 0xC06000;
