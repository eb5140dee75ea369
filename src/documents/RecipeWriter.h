#pragma once
// The configuration file (".qrv"): an XML document that begins with a
// version comment, then the root QRV6827 with eleven children in a fixed
// order (slots 1 to 8, the bus slot, the data assemblies, the monitor list).
// Readers find the slot elements and their attributes by position.
#include "model/Descriptor.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// The program's identity, written into the version comment.
inline constexpr const char* RecipeProductName = "5793 Kilnyard";
inline constexpr int RecipeMajorVersion = 1;
inline constexpr int RecipeMinorVersion = 6;
// The version line the writer writes as the file's second line: "Ver: 1.0.6".
QByteArray RecipeVersionLine();

// Whether the file holds a descriptor's value: every descriptor whose
// attribute is not "RO" (in any letter case), and the module-identity parameters (class
// 15, instance 0, address 1 to 9) whatever their attribute.
bool IsSavedRecord(const clsDescriptor& d);

// A character of the configuration state that no file can hold (a control
// character other than a tab or a line end, a surrogate, U+FFFE, U+FFFF):
// the first one the writer met, and where it stands, as the file's markup
// names it ("the text of <Module Name=\"c5793-tc\" ModName=\"Zone\">
// <Parameter Name=\"0-4\"><Text>", "the attribute ModName of <Module ...>").
struct UnsavableCharacter {
    char32_t character = 0;
    QString place;
};

// The whole file for the current configuration state, as saved on `date`.
// A character no file can hold is left out (a lone surrogate goes out as
// "?"), so that the document always loads; the first one is given in
// `unsavable` when it is not null. Throws a Failure when the state cannot be
// read (a descriptor range outside LiveDescriptors, no monitor list).
QByteArray BuildRecipeDocument(const QDate& date, std::optional<UnsavableCharacter>* unsavable = nullptr);

// Writes the current configuration to `path` (no extension is added). The
// file is written whole the safe way (platform/WholeFile.h): a failed save
// leaves any existing file as it was, a write-protected file is not
// replaced, a symbolic link keeps pointing at the file that gets the new
// contents, and the file keeps its mode. On success panel 1 of the status
// bar shows SAV3 and the result is true; on failure nothing is changed,
// "Error In SaveRecipe" with the file and the reason is shown
// while ShowErrorMessages is 1, and the result is false. Changes no
// configuration state; a written file becomes Documents().OwnFile (its
// fingerprint). A configuration holding a character no file can hold is not
// saved (the file would differ from what the windows show): the error names
// the character and where it stands. Every save of a configuration goes
// through here.
bool SaveRecipe(const QString& path);
