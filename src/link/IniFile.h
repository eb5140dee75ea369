#pragma once
// A small reader and writer of INI files ("[Section]" lines and "Key=Value"
// lines, ended by CR LF, LF or CR). Sections and keys compare without regard
// to case. Writing changes only the line it sets: every other line keeps its
// bytes and its line end; a new line takes the file's line end.
#include "platform/WholeFile.h"

#include <QString>

// The value of key in section, or defaultValue when the file, the section
// or the key is missing.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& defaultValue = QString());

// Sets key in section, creating the file (not its folder), the section or
// the key when missing. The file is replaced whole the safe way
// (platform/WholeFile.h). Fails, with the system's reason, when the file
// cannot be written.
WholeFile::Outcome WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

// The program's INI file: <program folder>\Data\Core\Protected\Kilnyard.ini.
QString KilnyardIniPath();
