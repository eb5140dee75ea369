#pragma once
// Parses kept for the program's run. The files an open reads for every
// module (its driver, its parameter list, its value lists) mostly stand
// unchanged from one operation to the next; a parse of such a file that
// loaded is kept after its operation and serves a later one while every
// reader would read the same file now: the file's name resolves to the same
// path, and the file there is unchanged since it was read (the read's stamp,
// WholeFile::Outcome) and not given in place of its bytes (FileScope::give).
// Any other file, a file that did not load and a file read too soon after
// its last change are parsed afresh by each operation, as Xml::parsedFile
// does.
#include "platform/XmlFile.h"

#include <memory>

namespace Xml {

// The file at path parsed for the running operation, as Xml::parsedFile
// (shared by every request of the operation and by its Xml::parsedFile
// requests), taken from the run's kept parse where that still holds. Outside
// a FileScope, a parse of its own, as Xml::parsedFile. Never null; what is
// shared must not be changed.
std::shared_ptr<XmlFileDocument> keptParse(const QString& path);

} // namespace Xml
