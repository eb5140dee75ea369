#pragma once
// Parses kept for the program's run. The files an open reads for every
// module (its driver, its parameter list, its value lists) and the
// installation's lookups mostly stand unchanged from one operation to the
// next; a parse of such a file that loaded is kept after its operation and
// serves a later one while the file a reader reads now holds the very bytes
// it was parsed from: each operation reads the file again and compares (far
// less work than a parse), whatever the file system's times would say (a
// file put back with its old size and times, where the change time is not
// the system's own, looks unchanged by them). A parse is kept once for a
// file, whichever of its names (a link, another letter case where the file
// system ignores it) read it. A file that does not load, and bytes given in
// place of the file's (FileScope::give), are parsed afresh by each
// operation, as Xml::parsedFile does.
#include "platform/XmlFile.h"

#include <memory>

namespace Xml {

// The file at path parsed for the running operation, as Xml::parsedFile
// (shared by every request of the operation and by its Xml::parsedFile
// requests), taken from the run's kept parse where that still holds. Outside
// a FileScope, a parse of its own, as Xml::parsedFile. Never null; what is
// shared must not be changed.
std::shared_ptr<XmlFileDocument> keptParse(const QString& path);

// How many files the run keeps a parse of.
qsizetype keptParseCount();

} // namespace Xml
