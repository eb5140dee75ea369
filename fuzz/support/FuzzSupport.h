#pragma once
// Shared by the fuzz targets: one application object and one throw-away copy
// of the sample installation per process, and a clean program state before
// every input. Boxes go to the quiet prompter (every box answers with its
// default button), so no input ever waits on a person.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Once per process, from LLVMFuzzerInitialize: the application object, the
// installation (the program folder while the process runs) and the language
// texts of the sample installation. With instantClock, waits on the program
// clock return at once.
void start(int* argc, char*** argv, bool instantClock = true);

// Before every input: the program state of a new configuration in the point
// locale, with the sample language texts and error display on.
void freshState();

// Writes a file below the installation's data folder ("core/config_gen.xml"),
// creating its folders; returns its path.
QString write(const QString& relative, const QByteArray& content);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace Fuzz
