#pragma once
// A small reader and writer of INI files ("[Section]" lines and "Key=Value"
// lines). Sections and keys compare without regard to case; writing keeps
// every other line of the file as it was.
#include <QString>

// The value of key in section, or defaultValue when the file, the section
// or the key is missing.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& defaultValue = QString());

// Sets key in section, creating the file (not its folder), the section or
// the key when missing. Returns false when the file cannot be written.
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

// The program's INI file: <program folder>\Data\Core\Protected\Kilnyard.ini.
QString KilnyardIniPath();
