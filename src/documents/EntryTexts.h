#pragma once
// The texts of the data-assembly words and bits and of the monitor entries.
// Each names the module of the slot its key names by the slot's name now:
// whatever changes a slot's name (a rename, a clone, a module dropped over
// one of its type, a read from the device, an open) relabels the slot's
// entries through RelabelEntries.
#include "drivers/ParameterKey.h"

#include <QString>
#include <optional>
#include <vector>

struct MonitorKeyParts {
    int slotNumber = 0;   // n
    QString parameterKey; // the text after "_ReadParam-"
    ParameterKeyParts parameter;
};
// The parts of a filled monitor slot's key; none for a free slot or a key
// that does not follow the grammar.
std::optional<MonitorKeyParts> ParseMonitorKey(const QString& key);

// The text of a filled monitor slot, with the module name of the slot now.
QString MonitorSlotText(const ParameterKeyParts& parameter, const QString& parameterText,
                        const std::optional<QString>& value = std::nullopt);
// The text of the filled monitor slot with this key, made from the key and
// the name of its slot now: the text a drop of the parameter gives, with the
// value when one is given. None where the key names no parameter. A module
// name is free text ("Zone [1]", "Zone -> X"): the entry's text is never
// searched for the marks it is built with, it is made again.
std::optional<QString> MonitorEntryText(const QString& key, const std::optional<QString>& value = std::nullopt);
// The same for a key already read.
QString MonitorEntryText(const MonitorKeyParts& parts, const std::optional<QString>& value = std::nullopt);
// A stored monitor entry's text up to its value ("Quench Tank -> Control-2
// -> Setpoint" of "Quench Tank -> Control-2 -> Setpoint [ 23.5 ] "), read by
// its key: where the text ends with the class, instance and parameter text
// the key gives and a value (or MOP3), all before that value, whatever the
// module name holds; otherwise the text less the MOP3 it ends with, or the
// whole text (trimmed).
QString MonitorTextBeforeValue(const QString& key, const QString& text);

// The parameter a data-assembly word or bit key names: its parameter key's
// parts, for a key that holds a parameter of a loop slot; none for a free
// word or bit 00 or a key of another form.
std::optional<ParameterKeyParts> AssemblyEntryParameter(const QString& key);

// Relabels the entries that name slot `slot` (every loop slot where none is
// given) with the slot's name now: each data-assembly word and bit whose key
// names one of its parameters takes the text a drop of that parameter gives
// (AssemblyDisplayText), and each filled monitor entry the text without a
// value (MonitorEntryText), an empty text as any other. An entry whose key
// cannot be read keeps its text; the configuration is not marked modified.
// The entries naming a slot whose module is kept as the file stores it stay
// as written. Where slot 9 is among the slots (or none is given), the monitor
// list's top names the bus module slot 9 holds (MonitorListTopText).
void RelabelEntries(std::optional<int> slot = std::nullopt);
// The same for the entries that name any of the slots `among`, in one
// walk of the entries.
void RelabelEntries(const std::vector<int>& among);
