#include "documents/EntryTexts.h"

#include "documents/StoredEntries.h"
#include "drivers/EntryKey.h"
#include "drivers/ModuleParameters.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"

#include <algorithm>

namespace {

// The slots whose entries a relabel walks: every slot, or those listed.
struct SlotSet {
    std::optional<std::vector<int>> only;
    bool holds(int s) const { return !only || std::find(only->cbegin(), only->cend(), s) != only->cend(); }
};

// The text of the data-assembly entry with this key, naming its slot's
// module by the slot's name now; none where the key names no parameter of a
// loop slot (a free word or bit 00, a key of another form), names a slot
// outside `among`, or names a slot whose module is kept as the file stores
// it.
std::optional<QString> assemblyText(const QString& key, const SlotSet& among)
{
    const std::optional<ParameterKeyParts> parts = AssemblyEntryParameter(key);
    if (!parts || !among.holds(parts->slot) || SlotModuleKept(parts->slot))
        return std::nullopt;
    return AssemblyDisplayText(*parts, Slots().SlotModuleName[parts->slot]);
}

// Relabels one table of texts by the keys beside it: a word's key is in
// `keys`, or where that is empty in `sources`; a bit's tables pass their keys
// as both. Only what the key tables hold is walked, through const views: a
// non-const read would widen the span a later reset walks to the whole table.
template <typename KeyTable, typename TextTable>
void relabelTable(const KeyTable& keys, const KeyTable& sources, TextTable& texts, const SlotSet& among)
{
    const int first = std::max(std::min(keys.firstReached(), sources.firstReached()), KeyTable::lower);
    const int last = std::min(std::max(keys.lastReached(), sources.lastReached()), KeyTable::upper);
    const TextTable& read = texts;
    for (int n = first; n <= last; ++n) {
        // An empty text is made from the key too, as a monitor entry's is.
        const QString& key = keys[n].isEmpty() ? sources[n] : keys[n];
        if (key.isEmpty())
            continue;
        if (const std::optional<QString> text = assemblyText(key, among); text && *text != read[n])
            texts[n] = *text;
    }
}

void relabelMonitorList(const SlotSet& among)
{
    auto& p = State().trvReadParams;
    if (!p)
        return;
    MonitorList& l = *p;
    // The list's top names the bus module slot 9 holds now, as the open and
    // the read give it.
    if (l.count() >= 2 && among.holds(BusSlot))
        if (QString top = MonitorListTopText(); top != l.nodes()[0].text)
            l.set(0, {l.nodes()[0].key, std::move(top)});
    for (int i = 2; i < l.count(); ++i) {
        // A free entry's key does not parse.
        const MonitorEntry& node = l.nodes()[i];
        const auto key = ParseMonitorKey(node.key);
        if (!key || !among.holds(key->parameter.slot) || SlotModuleKept(key->parameter.slot))
            continue;
        if (QString text = MonitorEntryText(*key); text != node.text)
            l.set(i, {node.key, std::move(text)});
    }
}

// One walk of every entry, relabelling those of the slots `among`.
void relabel(const SlotSet& among)
{
    DataAssemblyTables& a = Assemblies();
    relabelTable(a.ReadWordKey, a.ReadWordSource, a.ReadWordValue, among);
    relabelTable(a.WriteWordKey, a.WriteWordSource, a.WriteWordValue, among);
    relabelTable(a.ReadBitKey, a.ReadBitKey, a.ReadBitValue, among);
    relabelTable(a.WriteBitKey, a.WriteBitKey, a.WriteBitValue, among);
    relabelMonitorList(among);
}

} // namespace

std::optional<MonitorKeyParts> ParseMonitorKey(const QString& key)
{
    const std::optional<MonitorEntryKey> read = ReadMonitorKey(key);
    if (!read)
        return std::nullopt;
    MonitorKeyParts m;
    bool ok = false;
    m.slotNumber = read->position.toInt(&ok);
    if (!ok)
        return std::nullopt;
    m.parameterKey = read->parameterKey;
    const auto p = ParseParameterKey(m.parameterKey);
    if (!p)
        return std::nullopt;
    m.parameter = *p;
    return m;
}

namespace {

// What follows the module name in a filled monitor slot's text, up to its
// value: " -> " class "-" i + 1 " -> " parameter text.
QString monitorTail(const ParameterKeyParts& parameter, const QString& parameterText)
{
    return QStringLiteral(" -> ") + parameter.className + QLatin1Char('-') + QString::number(parameter.instance + 1)
           + QStringLiteral(" -> ") + parameterText;
}

} // namespace

QString MonitorSlotText(const ParameterKeyParts& parameter, const QString& parameterText,
                        const std::optional<QString>& value)
{
    const QString head = Slots().SlotModuleName[parameter.slot] + monitorTail(parameter, parameterText);
    if (value)
        return head + QStringLiteral(" [ ") + *value + QStringLiteral(" ] ");
    return head + QLatin1Char(' ') + LangText(QStringLiteral("MOP3"));
}

std::optional<QString> MonitorEntryText(const QString& key, const std::optional<QString>& value)
{
    const std::optional<MonitorKeyParts> parts = ParseMonitorKey(key);
    if (!parts)
        return std::nullopt;
    return MonitorEntryText(*parts, value);
}

QString MonitorEntryText(const MonitorKeyParts& parts, const std::optional<QString>& value)
{
    return MonitorSlotText(parts.parameter, parts.parameter.screenText, value);
}

QString MonitorTextBeforeValue(const QString& key, const QString& text)
{
    const QString none = QLatin1Char(' ') + LangText(QStringLiteral("MOP3"));
    if (const std::optional<MonitorKeyParts> parts = ParseMonitorKey(key)) {
        // The text ends with what the key gives and its value: the module
        // name before it, whatever it holds, is never read.
        const QString tail = monitorTail(parts->parameter, parts->parameter.screenText);
        if (text.endsWith(tail + none))
            return text.chopped(none.size());
        if (const qsizetype at = text.lastIndexOf(tail + QStringLiteral(" [ "));
            at >= 0 && text.endsWith(QStringLiteral(" ] ")))
            return text.left(at + tail.size());
    }
    return (text.endsWith(none) ? text.chopped(none.size()) : text).trimmed();
}

std::optional<ParameterKeyParts> AssemblyEntryParameter(const QString& key)
{
    const std::optional<AssemblyKeyParts> read = ReadAssemblyKey(key);
    if (!read || (read->bit && !read->takenBit()) || read->identifier.isEmpty())
        return std::nullopt;
    const int s = read->slotNumber();
    if (s < FirstSlot || s >= BusSlot)
        return std::nullopt;
    return ParseParameterKey(QString::number(s) + QStringLiteral("-Par-") + read->identifier);
}

void RelabelEntries(const std::vector<int>& among) { relabel(SlotSet {among}); }

void RelabelEntries(std::optional<int> slot) { relabel(slot ? SlotSet {std::vector<int> {*slot}} : SlotSet {}); }
