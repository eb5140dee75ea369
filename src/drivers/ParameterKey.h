#pragma once
// The key of a parameter-tree leaf (the parameter key) and the texts built
// from it. The parameter key is
//   s "-Par-" r "-" class "-" i "#" kind "-" screen text "-" access
// with s the loop slot (1 to 8), r the record number as the parameter-list
// file writes it, the class name, i the instance index (0 for a
// single-instance class), kind "F" for a bit parameter and "T" for a word
// parameter, and the data-assembly access code in capitals (a driver may
// write it in any case; the key, and so a saved file, is the same).
// Class names and record numbers hold neither "-" nor "#"; the screen text
// may hold both. Data-assembly keys carry the key from its seventh character
// on (the parameter identifier); monitor keys carry it whole.
#include <QString>
#include <optional>

struct ParameterKeyParts {
    int slot = 0;
    QString recordNumber;
    QString className;
    QString instanceText; // as written in the key
    int instance = 0;     // its value (0 when it has none)
    bool bit = false;     // kind letter "F"
    QString screenText;
    QString access;
};

// s "-Par-" r "-" class "-" i "#" kind "-" text "-" access.
QString MakeParameterKey(int slot, const QString& recordNumber, const QString& className, int instance, bool bit,
                         const QString& screenText, const QString& access);

// The parts of a parameter key, its fixed word "Par" and its kind letter
// read in any letter case; none when the key does not follow the grammar
// (no "#", fewer than five pieces before it, a slot outside 1 to 8, no kind
// letter).
std::optional<ParameterKeyParts> ParseParameterKey(const QString& key);

// The parameter identifier: the key from its seventh character on.
inline QString ParameterIdentifier(const QString& key) { return key.mid(6); }

// True when the access code holds no "W" (in any case) among the key's last
// two characters: such a parameter may not go into the write assembly.
bool IsReadOnlyParameterKey(const QString& key);

// The text a placed parameter shows in the data assemblies:
// screen text "<" module name "," class "-" instance + 1 ">",
// e.g. "Setpoint<Zone 1,Loop-1>".
QString AssemblyDisplayText(const ParameterKeyParts& parts, const QString& moduleName);
// What follows the screen text in that text: "<" module name "," class "-"
// instance + 1 ">" ("<Zone 1,Loop-1>").
QString AssemblyDisplayTrailer(const ParameterKeyParts& parts, const QString& moduleName);
