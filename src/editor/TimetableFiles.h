#pragma once

// The timetable database treated as one whole file: a timetable file
// (".zxb") is a byte-for-byte copy of sys.mdb with everything it holds,
// the radio stations and the password it is keyed with included.

// Handler of "备份作息表": copies the database file to a timetable file that
// the operator names, readable and writable by its owner only, as the
// database is. Writes nothing when the database cannot be read.
void BackupTimetable();

// Handler of "加载作息表": puts a timetable file of the operator's choosing in
// place of the database file and reloads the system. A file that the
// installation's password does not open, or whose table "铃声" would fail the
// timetable load, is refused with a message and the database stays as it was.
void LoadTimetableFile();

// Handler of "重置系统": reloads the whole system from disk.
void ResetSystem();
