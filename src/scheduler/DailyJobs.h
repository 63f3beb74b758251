#pragma once

// The half-second clock of MainWindow: the time of day on ClockCanvas and
// the jobs of fixed moments of every day (the morning weather refresh, the
// scheduled shutdown, the clock correction and the end of the temporary
// weekday override). It runs from the end of the first load whether the
// timetable runs or not, ticking as each half second of the wall clock
// begins.
//
// A job's time is a time-of-day text on today's date ("6:23" is 06:23:00, the
// empty text midnight), met by every tick in its second; a text that is no
// time of day names no moment, and its job never runs.
void OnDailyJobsTick();
