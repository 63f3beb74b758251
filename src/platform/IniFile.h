#pragma once

#include <QString>

namespace platform {

enum class IniEncoding { Gbk, Utf8 };

// One key of an INI file, read or written in a single call, the way the
// Windows profile functions do it: section and key names match without regard
// to the case of ASCII letters, a missing file, section or key reads as "",
// and every line the call does not touch is kept byte for byte.
QString ReadIniValue(const QString &path, const QString &section, const QString &key,
                     IniEncoding encoding);

// A write never leaves a half-written file behind: the new contents go to a
// temporary file that then replaces the old one. A file the call creates is
// readable by its owner only. Returns false, changing nothing, when the file
// could not be written (a missing folder, no right to write) or when a name or
// the value holds a line break.
bool WriteIniValue(const QString &path, const QString &section, const QString &key,
                   const QString &value, IniEncoding encoding);

} // namespace platform
