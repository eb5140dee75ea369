#pragma once
// Opening a configuration file: the version test on its second line, the
// document load, and the slot tables taken from the first nine children of
// the root, by position. The stored values are applied afterwards by
// LoadXMLRecipe (RecipeApplier.h) when OpenSucceeded is true.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The second text line of a file's bytes (lines end in CR LF, LF or CR), or
// nothing when the bytes hold fewer than two lines.
std::optional<QString> SecondLine(const QByteArray& bytes);

// The version digit: the last character of the line when it is a digit,
// else 0. A file is accepted when its digit is 3 or more.
int VersionDigit(const QString& line);

// Asks for a file with the open dialog ("Load The Configuration File") and
// opens it. Result in Documents().OpenSucceeded. On success the slot
// tables name the file's modules, ConfigurationPath, ConfigurationDocument
// and CaptionFileSuffix are set, and the main window has rebuilt its views
// and shows System Configuration. Cancel or failure: OpenSucceeded false,
// ConfigurationPath empty, the slot tables and document as they were.
void OpenExistingRecipeFile();

// Opens the command-line file (CommandLineFile, with surrounding double
// quotes removed) the same way. A rejected version or a failure other than a
// document that is not XML ends the program through the host's closeProgram.
void OpenRecipe();

// The installed loop-module ids: driver folders whose names end in two
// digits, sorted by name, at most 15.
QStringList InstalledLoopDrivers();

// True when id names an installed driver folder below data/Drivers (a plain
// folder name; no separators, no "..").
bool IsInstalledDriver(const QString& id);
