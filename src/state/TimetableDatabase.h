#pragma once

#include <QString>

// The timetable database: the password-protected file "sys.mdb" in the data
// folder with the tables "铃声" (the timetable, one row per bell) and "电台"
// (the radio stations), and the two reads that every load of the system makes.

inline QString TimetableDatabaseFileName()
{
    return QStringLiteral("sys.mdb");
}

// The statement that makes table "铃声"; the save re-creates the table with it.
inline QString BellTableCreateStatement()
{
    return QStringLiteral("CREATE TABLE 铃声(时间 datetime,铃声 varchar,曲目 varchar,周一 varchar,"
                          "周二 varchar,周三 varchar,周四 varchar,周五 varchar,周六 varchar,"
                          "周日 varchar)");
}

// dataDir + "/sys.mdb".
QString TimetableDatabasePath();

// DatabasePassword: the installation's setting "database_password", the
// password that every connection to the file is opened with.
QString DatabasePassword();

// Opens the main window's database connection and fills stationNames and
// stationUrls from table "电台"; the connection stays open for LoadTimetable.
void LoadStationList();

// Reads table "铃声", ordered by time, into the timetable fields and the main
// timetable view, then closes the connection. A table that cannot be read or
// whose first three columns are not "时间", "铃声", "曲目" ends the program
// after a message.
void LoadTimetable();
