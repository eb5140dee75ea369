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
// The parameter text inside a filled monitor slot's text (what follows the
// second "-> " up to the blank before the first "["); none without those
// marks.
std::optional<QString> MonitorParameterText(const QString& slotText);

// Relabels the entries that name slot `slot` (every loop slot where none is
// given) with the slot's name now: each data-assembly word and bit whose key
// names one of its parameters takes the text a drop of that parameter gives
// (AssemblyDisplayText), and each filled monitor entry the text without a
// value (MonitorSlotText). An entry whose key or text cannot be read, or
// whose text is empty, keeps its text; the configuration is not marked
// modified.
void RelabelEntries(std::optional<int> slot = std::nullopt);
// The same for the entries that name any of the slots `among`, in one
// walk of the entries.
void RelabelEntries(const std::vector<int>& among);
