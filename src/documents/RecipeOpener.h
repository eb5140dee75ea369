#pragma once
// Opening a configuration file: the version test on its second line, the
// document load, and the slot tables taken from the nine slot elements of
// the root, by position. The slot elements are the root's element children
// ahead of its lists (DataAssemblies, MonitorParameters): a file with other
// than nine, or with one that is not a Module element (the ninth may be a
// BCM-Module), is not a configuration and is not opened; nor is a file that
// holds either list twice, wherever it stands. The stored values are applied afterwards by
// LoadXMLRecipe (RecipeApplier.h) when OpenSucceeded is true.
#include "model/Lookups.h" // QuotedForReport, ModuleIdForReport

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>

namespace pugi {
class xml_document;
} // namespace pugi
struct ConfigurationWalk;

// The second text line of a file's bytes (lines end in CR LF, LF or CR), or
// nothing when the bytes hold fewer than two lines.
std::optional<QString> SecondLine(const QByteArray& bytes);

// The version digit: the last character of the line, blanks (spaces and
// tabs) after it passed over, when it is a digit, else 0. A file is
// accepted when its digit is 3 or more.
int VersionDigit(const QString& line);

// Asks for a file with the open dialog ("Load The Configuration File") and
// opens it. Result in Documents().OpenSucceeded. On success the slot
// tables name the file's modules, ConfigurationPath, ConfigurationDocument
// and CaptionFileSuffix are set, and the main window has rebuilt its views
// and shows System Configuration. Cancel or failure: OpenSucceeded false,
// ConfigurationPath empty, the slot tables, document and status text as they
// were. A refusal says why on a line of its own after its message.
void OpenExistingRecipeFile();

// Each open routine leaves the reason in Documents().LastOpenOutcome.
//
// Opens the command-line file (CommandLineFile, with surrounding double
// quotes removed) the same way. A rejected version or a failure other than a
// document that is not XML ends the program through the host's closeProgram.
void OpenRecipe();

// Opens the configuration file at path as OpenExistingRecipeFile does once
// the file is chosen (the same test, messages and state).
void OpenNamedFile(const QString& path);

// The same for a document held in memory: bytes are the file's contents,
// path names it in the status text, the caption and ConfigurationPath.
// Every step after the file read is the one of OpenNamedFile.
void OpenNamedBytes(const QByteArray& bytes, const QString& path);

// The largest configuration file opened, in bytes: far more than nine
// modules of 32,767 parameters each make (about 30 MB). A larger file (or
// document held in memory) is refused at once, before any of it is read,
// with the message of a file that cannot be opened and, on a line of its
// own, the reason, the bound named.
constexpr size_t LargestConfigurationFile = size_t(64) * 1024 * 1024;

// The longest module name the rename box takes (a line edit's limit). A
// longer name read from a file is cut to it and the cut is reported.
constexpr qsizetype ModuleNameMaxLength = 32767;

// True when the bytes (up to their terminating zero) are valid UTF-8.
bool IsValidUtf8(const char* bytes);

// The notices the open of doc left for its apply (OpenNotices), taken once;
// nothing for another document.
QStringList TakeOpenNotices(const std::shared_ptr<pugi::xml_document>& doc);

// The installed loop-module ids: driver folders whose names end in two
// digits, sorted by name, at most 15.
QStringList InstalledLoopDrivers();

// The installed loop drivers that the open of doc listed, handed once to the
// apply of the same document, so that one open lists the drivers folder
// once; nothing when doc is not the document of the latest open or the list
// was taken already.
std::optional<QStringList> TakeOpenedLoopDrivers(const std::shared_ptr<pugi::xml_document>& doc);

// The walk the open of doc made of it (its lists tested, what the apply
// reads found), handed once to the apply of the same document, so that one
// open walks the document once; nothing when doc is not the document of the
// latest open or the walk was taken already.
std::shared_ptr<const ConfigurationWalk> TakeOpenedWalk(const std::shared_ptr<pugi::xml_document>& doc);

// True when a slot element's module id is the word of an empty slot, "No
// Module", in any letter case (as module names are matched).
bool IsNoModuleWord(QStringView id);

// True when id names an installed driver folder below data/Drivers (a plain
// folder name; no separators, no "..").
bool IsInstalledDriver(const QString& id);

// The installed spelling of a module id read from a file or from the device:
// module names match without regard to letter case (IsModuleName). For a
// loop slot (1 to 8) the module of one of loopDrivers (InstalledLoopDrivers),
// the one spelt exactly alike first; for the bus slot the module of the
// driver folder the id names (InstalledDriverFolder) when it holds a bus
// module (DriverKindOf); either as the installation names the module
// (InstalledModuleName), whatever the letter case of its folder. Empty when
// no installed module of the slot's kind has the name in any case. The
// open, its apply and the read-back store this spelling, so the save writes
// it.
QString InstalledModuleId(const QString& id, int slot, const QStringList& loopDrivers);
