#pragma once
// Shared by the fuzz targets: one application object and one throw-away copy
// of the sample installation per process, read into memory once, and a clean
// program state before every input. Boxes go to the quiet prompter (every box
// answers with its default button), so no input ever waits on a person.
#include "platform/FileScope.h"
#include "platform/XmlFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Fuzz {

// Once per process, from LLVMFuzzerInitialize: the application object, the
// installation (the program folder while the process runs), its files read
// and its XML files parsed, and the language texts of the sample
// installation. With instantClock, waits on the program clock return at once.
void start(int* argc, char*** argv, bool instantClock = true);

// Before every input: the program state of a new configuration in the point
// locale, with the sample language texts and error display on.
void freshState();

// One input's program state: fresh when it is made (freshState(), unless
// the input before left it fresh) and made fresh again when it goes, so
// that what the input made is let go before the input ends. libFuzzer runs
// an input a second time wherever it ends holding more allocations than it
// started with (to look for a leak), which a state kept until the next
// input's start would make of every input that leaves more than the one
// before it.
class InputState {
public:
    InputState();
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
};

// The path of a file below the installation's data folder
// ("core/config_gen.xml") as the program's readers name it.
QString path(const QString& relative);

// One operation of the program (a FileScope) in which every file of the
// installation is read from memory (its bytes, and its parse where a reader
// shares one) and the file at `relative`, when given, holds `input`: the
// readers run unchanged on what is fed to them, without a file read or a
// parse of the installation per input.
class Operation {
public:
    explicit Operation(const QString& relative = QString(), const QByteArray& input = QByteArray());
    // The same, the fed file parsed as an earlier operation of the input
    // parsed it (parsed()), so that an input is parsed once.
    Operation(const QString& relative, const QByteArray& input, std::shared_ptr<XmlFileDocument> parse);
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    // The fed file's path (path(relative)).
    const QString& fedPath() const { return fed_; }
    // The fed file as the readers parse it (parsed now if no reader has).
    std::shared_ptr<XmlFileDocument> parsed() const;

private:
    FileScope scope_;
    QString fed_;
};

// Writes a file below the installation's data folder ("core/config_gen.xml"),
// creating its folders; returns its path. For a reader that also writes its
// file (the INI file).
QString write(const QString& relative, const QByteArray& content);

// The input without a copy: valid while the input is being run.
// A file for a reader that also writes its file (the INI file), in a
// folder held in memory (/dev/shm) where the system has one, else in the
// installation: its writes then cost no disk flush. Returns its path.
QString writeInMemory(const QString& name, const QByteArray& content);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace Fuzz
