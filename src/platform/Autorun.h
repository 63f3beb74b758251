#pragma once

#include <QByteArray>
#include <QString>

// The entry that starts the program when the operator logs in to the desktop:
// an XDG autostart file, $XDG_CONFIG_HOME/autostart/vemra.desktop
// (~/.config/autostart when XDG_CONFIG_HOME is unset or not an absolute
// path). Only the file's presence counts as "starts with the desktop"; a file
// of that name that someone else wrote counts too, and is replaced or deleted
// like our own.
namespace platform {

QString AutorunEntryPath();

bool AutorunEntryExists();

// Creates or replaces the entry so that it starts this program's own
// executable with workingFolder as its working folder (the program takes its
// data folder from there). The file is replaced whole. False when it could
// not be written.
bool WriteAutorunEntry(const QString &workingFolder);

// Removes the entry; true when there is none afterwards.
bool DeleteAutorunEntry();

// The entry's contents for an executable and a working folder, with both
// paths escaped and quoted as the Desktop Entry format asks, whatever
// blanks or special characters they hold.
QByteArray AutorunDesktopEntry(const QString &executable, const QString &workingFolder);

} // namespace platform
