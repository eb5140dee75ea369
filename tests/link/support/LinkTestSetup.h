#pragma once
// Set-up shared by the link tests: the language texts the link logs, short
// link timings, and port 3 of the program mapped to a pseudo-terminal.
#include "link/Modbus.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <ostream>

namespace LinkTestSetup {

// Texts of the language keys the link uses.
void installLanguageTexts();

// Timings short enough for tests but with the program's proportions: the
// read interval well above the scheduling noise of a busy machine.
void shortenTimings();
// For a test whose device answers every request: a read time no busy machine
// outlasts, so the program never gives up on an answer and tries again (a
// read still ends at the silence after the answer, so it costs no time).
void awaitAnswers();

// Maps port n to path (CONFIGURATOR_COM<n>); an empty path removes it.
void mapPort(int n, const QString& path);
// Maps every port 1 to 9 to a path that does not exist.
void mapNoPorts();
void unmapAllPorts();

// The link's timings while connected: the program's own, or short ones.
enum class Timings {
    Program,
    Short
};
// Connects the program to a device: port 3 mapped to path (or a line that
// stands in for the port), the timings, and port 3 opened at 57600,N,8,1.
// False when the port does not open.
bool connect(const QString& path, Timings timings = Timings::Short);
bool connect(std::shared_ptr<QIODevice> line, Timings timings = Timings::Short);

// Counts of a text in the session log.
int logCount(const QString& text);
QString logText();

} // namespace LinkTestSetup

// Test output names the kind of a reply.
inline void PrintTo(ModbusReply::Kind kind, std::ostream* os) { *os << ModbusReplyKindName(kind); }
