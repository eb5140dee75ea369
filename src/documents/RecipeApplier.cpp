#include "documents/RecipeApplier.h"
#include "documents/DocumentState.h"

#include "documents/ConfigurationWalk.h"
#include "documents/EntryTexts.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "documents/StoredEntries.h"
#include "documents/ValuesReport.h"
#include "drivers/ControlType.h"
#include "drivers/DriverDocument.h"
#include "drivers/DriverLoader.h"
#include "drivers/EntryKey.h"
#include "drivers/ModuleParameters.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterKey.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/RecordNumberSet.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "drivers/UnitConversion.h"
#include "model/Conversions.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QHash>
#include <cstring>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <pugixml.hpp>
#include <strings.h>
#include <utility>

namespace {

const QString Null = QStringLiteral("NULL");

// The element children of a node, in document order.
std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            out.push_back(c);
    return out;
}

// The line naming an element the open does not read, where it stands
// ("the monitor list", "slot 1 (TCMSGL100000)"): the save does not write it
// either. Entries and lists it holds are read where they stand, and the line
// says so.
QString unreadElementLine(const QString& where, const pugi::xml_node& e, const ConfigurationWalk& walk)
{
    const bool nameless = Xml::isNamed(e.name(), "Parameter") && !e.attribute("Name");
    const QString element = where
                            + QStringLiteral(", element <%1>%2: ")
                                  .arg(QuotedForReport(QString::fromUtf8(e.name())),
                                       nameless ? QStringLiteral(" without a Name") : QString());
    const ConfigurationWalk::ReadInside inside = walk.readInside(e);
    if (inside.entries == 0 && inside.lists == 0)
        return element + QStringLiteral("the program does not read it; the save leaves it out");
    // The entries and lists it holds are read where they stand: only the
    // element itself and the rest it holds are left out.
    QStringList read;
    if (inside.entries > 0)
        read << (inside.entries == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(inside.entries));
    if (inside.lists > 0)
        read << (inside.lists == 1 ? QStringLiteral("1 list") : QStringLiteral("%1 lists").arg(inside.lists));
    const bool one = inside.entries + inside.lists == 1;
    return element
           + QStringLiteral("the program reads the %1 it holds, and the save writes %2 in %3 own place; the save "
                            "leaves out the element itself and anything else it holds")
                 .arg(read.join(QStringLiteral(" and ")), one ? QStringLiteral("it") : QStringLiteral("them"),
                      one ? QStringLiteral("its") : QStringLiteral("their"));
}

// The two parts of an element, found by their names in any letter case and
// any order: an entry's (a data-assembly word or bit, a monitor entry) Key
// and Value, a stored parameter's Record_Number (its key) and Text (its
// value). Each is the first element of its name; one the element lacks is
// null, whatever else it holds. Every other element is named in `rest` (the
// end of a line that names the element): a second key or value as held
// twice, the first taken, any other as not read; the save writes none of
// them. A list it holds is none of its elements: the open reads it as that
// list and names it where it stands.
struct EntryElements {
    pugi::xml_node key, value;
    QStringList rest;

    // The parts of a stored parameter that the walk found plainly its own.
    explicit EntryElements(const StoredParameter& p) : key(p.number), value(p.text) {}

    EntryElements(const pugi::xml_node& entry, const ConfigurationWalk& walk, const char* keyName = "Key",
                  const char* valueName = "Value")
    {
        int keys = 0, values = 0;
        std::vector<pugi::xml_node> unread; // named after the twice-held lines
        for (pugi::xml_node c = entry.first_child();; c = c.next_sibling()) {
            // A null node (past the last child) is of type null.
            const pugi::xml_node_type type = c.type();
            if (type == pugi::node_null)
                break;
            if (type != pugi::node_element || walk.outOfPlace(c))
                continue;
            switch (EntryPartNamed(c.name(), keyName, valueName)) {
            case EntryPart::Key:
                if (keys++ == 0)
                    key = c;
                break;
            case EntryPart::Value:
                if (values++ == 0)
                    value = c;
                break;
            case EntryPart::Other: unread.push_back(c); break;
            }
        }
        const auto twice = [this](int n, const char* name) {
            if (n > 1)
                rest << QStringLiteral(": it holds %1 %2 elements; the first is taken, and the save leaves the %3 out")
                            .arg(n)
                            .arg(QLatin1String(name), n == 2 ? QStringLiteral("other") : QStringLiteral("others"));
        };
        twice(keys, keyName);
        twice(values, valueName);
        for (const pugi::xml_node& c : unread)
            rest << unreadElementLine(QString(), c, walk);
    }
};

// What a list is, for a report line.
QString listWhat(ConfigurationList list)
{
    switch (list) {
    case ConfigurationList::DataAssemblies: return QStringLiteral("data-assembly list");
    case ConfigurationList::ReadAssembly: return QStringLiteral("read data assembly");
    case ConfigurationList::WriteAssembly: return QStringLiteral("write data assembly");
    case ConfigurationList::Monitor: return QStringLiteral("monitor list");
    case ConfigurationList::None: break;
    }
    return QString();
}

// A whole number written in decimal, blanks around allowed.
std::optional<qint64> wholeNumber(const QString& text)
{
    // The common case: plain digits.
    qint64 plain = 0;
    if (ReadPlainDigits(text, plain))
        return plain;
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// True when the UTF-8 bytes are ASCII and spell text exactly.
bool sameAscii(const char* bytes, const QString& text)
{
    const QChar* units = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Read as unsigned: a lead or follow byte of a longer character is
        // never ASCII, whether char is signed or not.
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0 || b >= 0x80 || b != units[i].unicode())
            return false;
    }
    return bytes[n] == 0;
}

// A whole number's decimal digits, as QString::number writes them (a "-"
// before a negative one), written into room and read there: no text is
// made for them.
QStringView decimal(qint64 n, std::array<char16_t, 24>& room)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::copy(static_cast<const char*>(digits), end, room.begin());
    return QStringView(room.data(), end - digits);
}

QString nameOf(const pugi::xml_node& e) { return QString::fromUtf8(e.first_attribute().value()); }

// The value list of one module, asked for at its first use (the open's
// parse of the file) and then kept for the slot's other list values.
class ValueList {
public:
    explicit ValueList(const QString& moduleId) : moduleId_(moduleId) {}

    QString raw(QStringView recordNumber, const QString& description)
    {
        return document().raw(recordNumber, description);
    }

    // Whether the file loaded (a look-up in one that did not gives "").
    bool loaded() { return document().loaded(); }

private:
    const ValueListDocument& document()
    {
        if (!doc_)
            doc_ = ValueListDocument::open(moduleId_);
        return *doc_;
    }

    QString moduleId_;
    std::shared_ptr<const ValueListDocument> doc_;
};

// The descriptors of a slot's range by record number: the first one in the
// range with that number. A driver numbers its records one after the other,
// so record r stands at the first position plus r minus the first record's
// number; a range numbered otherwise is looked up through an index of first
// positions.
class SlotRecords {
public:
    SlotRecords(const coll_Descriptor& live, qint32 first, qint32 last) : live_(live), first_(first), last_(last)
    {
        if (first_ > last_)
            return;
        firstNumber_ = live_.Item(first_)->Record_number;
        for (qint32 n = first_ + 1; n <= last_ && consecutive_; ++n)
            consecutive_ = live_.Item(n)->Record_number == firstNumber_ + (n - first_);
        if (!consecutive_)
            for (qint32 n = last_; n >= first_; --n) {
                firstPosition_.insert(live_.Item(n)->Record_number, n);
                ++counts_[live_.Item(n)->Record_number];
            }
    }

    // How many descriptors of the range carry record number r (the stored
    // values a writer gives for r).
    int count(qint64 r) const
    {
        if (consecutive_)
            return find(r) ? 1 : 0;
        return counts_.value(r);
    }

    // The first descriptor of the range that carries record number r, or
    // null; the live descriptors hold it.
    clsDescriptor* find(qint64 r) const
    {
        // Record numbers are 16-bit.
        if (first_ > last_ || r < -32768 || r > 32767)
            return nullptr;
        if (consecutive_) {
            const qint64 at = first_ + (r - firstNumber_);
            if (at < first_ || at > last_)
                return nullptr;
            clsDescriptor* d = live_.Item(qint32(at)).get();
            return d->Record_number == r ? d : nullptr;
        }
        const auto it = firstPosition_.constFind(r);
        return it == firstPosition_.cend() ? nullptr : live_.Item(it.value()).get();
    }

private:
    const coll_Descriptor& live_;
    qint32 first_, last_;
    qint64 firstNumber_ = 0;
    bool consecutive_ = true;
    QHash<qint64, qint32> firstPosition_;
    QHash<qint64, int> counts_;
};

// True when text reads as a number (blanks around, a sign, digits with one
// "." or ",") too large for any record: past the 64-bit range a value and
// its scaled device value are worked out in.
bool beyondAnyRecord(const char* text)
{
    // The common case: a short number cannot be.
    if (std::strlen(text) < 19)
        return false;
    std::string t = QString::fromUtf8(text).trimmed().toStdString();
    std::replace(t.begin(), t.end(), ',', '.');
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+')
        ++first;
    long double v = 0;
    const auto [end, error] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (end != last || first == last)
        return false; // not a number
    if (error == std::errc::result_out_of_range)
        return true;
    return error == std::errc() && (!std::isfinite(v) || std::fabs(v) >= 9223372036854775808.0L);
}

// Captures the "Failed to load xml data from file." boxes of what runs while
// it lives (a module's driver load) and lets every other box through; a file
// is still reported once per operation, so the views' loads later in the
// same operation say nothing more.
class LoadFailureCapture : public Prompt::Prompter {
public:
    LoadFailureCapture() : outer_(Prompt::current()) { Prompt::install(this); }
    ~LoadFailureCapture() override { Prompt::install(&outer_); }
    LoadFailureCapture(const LoadFailureCapture&) = delete;
    LoadFailureCapture& operator=(const LoadFailureCapture&) = delete;

    int captured = 0;

    Prompt::Answer messageBox(const QString& text, int style, const QString& title) override
    {
        if (text == Xml::loadFailureText()) {
            ++captured;
            return Prompt::OK;
        }
        return outer_.messageBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        return outer_.inputBox(prompt, title, defaultText);
    }
    void showOpen(Prompt::FileDialog& dialog) override { outer_.showOpen(dialog); }
    void showSave(Prompt::FileDialog& dialog) override { outer_.showSave(dialog); }

private:
    Prompt::Prompter& outer_;
};

class Applier {
public:
    QStringList skipped;
    // Stored values kept as they are that lie outside their limits or their
    // register, or are no number in the locale's notation.
    QStringList named;
    // Modules kept as the file stores them: the file's, not left out.
    QStringList kept;
    // The lines of all three, each under the heading of its kind.
    ValuesReport report {ValuesReport::Source::File};

    // loopDrivers: the installed loop drivers the open listed, when it
    // listed them for this document.
    // notices: what the open changed or left out of the file.
    // walk: the open's walk of this document, when it walked it.
    Applier(std::optional<QStringList> loopDrivers, QStringList notices, std::shared_ptr<const ConfigurationWalk> walk)
        : skipped(std::move(notices)), walk_(std::move(walk)), loopDrivers_(std::move(loopDrivers))
    {
        report.add(ValuesReport::Kind::Skipped, skipped);
    }

    // Applies the document whose root element is root.
    void apply(const pugi::xml_node& root)
    {
        if (!walk_)
            walk_ = std::make_shared<const ConfigurationWalk>(WalkConfiguration(root));
        modules(elementChildren(root));
        dataAssemblies();
        monitorList();
        unreadElements(root);
        // The entries take the names of the slots the file gives; a kept
        // module's stay as written, and so do the lists of a kept bus module.
        if (!SlotModuleKept(BusSlot)) {
            std::vector<int> relabelled;
            for (int s = FirstSlot; s <= LastLoopSlot; ++s)
                if (!SlotModuleKept(s))
                    relabelled.push_back(s);
            RelabelEntries(relabelled);
        }
    }

    void modules(const std::vector<pugi::xml_node>& elements)
    {
        const QString main26 = LangText(QStringLiteral("MAIN26"));
        for (int s = FirstSlot; s <= BusSlot; ++s) {
            if (size_t(s) > elements.size()) {
                skip(QStringLiteral("slot %1: no element").arg(s));
                continue;
            }
            const pugi::xml_node e = elements[size_t(s - 1)];
            if (!e.first_attribute()) {
                skip(QStringLiteral("slot %1: an element without a module name").arg(s));
                continue;
            }
            const QString id = nameOf(e);
            const QString type = Slots().SlotModuleType[s];
            if (id == main26 || IsNoModuleWord(id)) {
                // An empty slot's element that holds values: the slot opens
                // empty, and what it leaves out is named.
                if (const qsizetype values = walk_->parameters[size_t(s - 1)].size(); values > 0)
                    skip(QStringLiteral("slot %1 is empty (no module); ").arg(s)
                         + (values == 1 ? QStringLiteral("its 1 stored value is left out")
                                        : QStringLiteral("its %1 stored values are left out").arg(values)));
                continue;
            }
            if (type == Null)
                continue;
            slot(s, id, e, walk_->parameters[size_t(s - 1)]);
        }
    }

    // Names each element the open does not read, where it stands; a kept
    // module's element is saved as the file holds it, whole. Names each list
    // that stands out of its place, read where it stands.
    void unreadElements(const pugi::xml_node& root)
    {
        if (walk_->unread.empty() && walk_->listsOutOfPlace.empty())
            return;
        const std::vector<pugi::xml_node> children = elementChildren(root);
        for (const UnreadElement& f : walk_->unread)
            if (const std::optional<QString> where = placeName(f, children))
                skip(unreadElementLine(*where, f.element, *walk_));
        for (const UnreadElement& f : walk_->listsOutOfPlace) {
            const char* name = f.element.name();
            skip(placeName(f, children, true).value_or(QString())
                 + QStringLiteral(", element <%1>: it is read as the %2, and the save writes it in its own place")
                       .arg(QuotedForReport(QString::fromUtf8(name)), listWhat(ListNamed(name, true))));
        }
    }

    // Where an element stands ("the monitor list", "slot 1 (TCMSGL100000)");
    // nothing for a kept module's slot, unless evenKept.
    std::optional<QString> placeName(const UnreadElement& f, const std::vector<pugi::xml_node>& children,
                                     bool evenKept = false) const
    {
        using Place = UnreadElement::Place;
        switch (f.place) {
        case Place::Root: return QStringLiteral("the configuration");
        case Place::Slot: {
            const int s = f.rootChild + 1;
            if (SlotModuleKept(s) && !evenKept)
                return std::nullopt;
            const QString id = nameOf(children[size_t(f.rootChild)]);
            return IsNoModuleWord(id) ? QStringLiteral("slot %1").arg(s)
                                      : QStringLiteral("slot %1 (%2)").arg(s).arg(ModuleIdForReport(id));
        }
        case Place::Assemblies: return QStringLiteral("the data assemblies");
        case Place::ReadArea: return QStringLiteral("the read data assembly");
        case Place::WriteArea: return QStringLiteral("the write data assembly");
        case Place::Monitor: return QStringLiteral("the monitor list");
        case Place::Within: break;
        }
        return QString();
    }

    void dataAssemblies()
    {
        if (!walk_->dataAssemblies) {
            skip(QStringLiteral("the data assemblies: no DataAssemblies element"));
            return;
        }
        DataAssemblyTables& a = Assemblies();
        // The counters start from 0 for the opened file; the view's rebuild
        // counts the words and bit-populated words again from the tables.
        a.RDALength = a.WDALength = a.RDAHighWater = a.WDAHighWater = 0;
        a.DAWordsUsed = a.DABitWordCount = 0;
        a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
        const pugi::xml_node rda = walk_->readAssembly;
        if (!rda) {
            skip(QStringLiteral("the read data assembly: no RDA element"));
        } else {
            assemblyName(QStringLiteral("read"), rda, "ReadDAssemblies");
            words(walk_->readWords, "ReadWord", a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.RDALength);
            bits(walk_->readBits, "ReadBit", a.ReadBitKey, a.ReadBitValue);
        }
        const pugi::xml_node wda = walk_->writeAssembly;
        if (!wda) {
            skip(QStringLiteral("the write data assembly: no WDA element"));
        } else {
            assemblyName(QStringLiteral("write"), wda, "WriteDAssemblies");
            words(walk_->writeWords, "WriteWord", a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WDALength);
            bits(walk_->writeBits, "WriteBit", a.WriteBitKey, a.WriteBitValue);
        }
        if (rda)
            dropUnfitted("ReadWord", "ReadBit", a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.ReadBitKey,
                         a.ReadBitValue, a.RDALength);
        if (wda)
            dropUnfitted("WriteWord", "WriteBit", a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WriteBitKey,
                         a.WriteBitValue, a.WDALength);
    }

    // A read or write data assembly is found by its element name (RDA,
    // WDA); its Name attribute decides nothing. A Name in another letter
    // case, or none, is the usual one spelled otherwise; a Name that is
    // another (the other data assembly's) is named, as the save writes the
    // usual one.
    void assemblyName(const QString& kind, const pugi::xml_node& area, const char* usual)
    {
        const pugi::xml_attribute name = area.attribute("Name");
        if (!name || ::strcasecmp(name.value(), usual) == 0)
            return;
        skip(QStringLiteral("the %1 data assembly, element <%2>: its Name is \"%3\"; it is read as the %1 data "
                            "assembly, as its element name says, and the save writes its Name as \"%4\"")
                 .arg(kind, QuotedForReport(QString::fromUtf8(area.name())),
                      QuotedForReport(QString::fromUtf8(name.value())), QLatin1String(usual)));
    }

    void monitorList()
    {
        if (!walk_->monitorParameters) {
            skip(QStringLiteral("the monitor list: no MonitorParameters element"));
            return;
        }
        const std::vector<pugi::xml_node>& entries = walk_->monitorEntries;
        EnsureMonitorList();
        CallHook(Documents().host.rebuildMonitorParameterTree, "rebuildMonitorParameterTree");
        MonitorList& list = *State().trvReadParams;
        const QString mop3 = LangText(QStringLiteral("MOP3"));
        QSet<int> used;
        // How many nodes hold each key, kept as entries are placed: a key is
        // taken when a node other than the entry's own holds it. Only the
        // keys the stored entries name are ever asked about, so only those
        // are counted (a handful, not every node's).
        QHash<QString, int> holders;
        for (const pugi::xml_node& m : entries)
            if (const QString key = Xml::text(EntryElements(m, *walk_).key); !key.isEmpty())
                holders.insert(key, 0);
        if (!holders.isEmpty())
            for (const MonitorEntry& n : list.nodes())
                if (const auto h = holders.find(n.key); h != holders.end())
                    ++*h;
        const auto count = [&holders](const QString& key, int by) {
            if (const auto h = holders.find(key); h != holders.end())
                *h += by;
        };
        for (const pugi::xml_node& m : entries) {
            const QString what = QStringLiteral("monitor entry \"%1\"").arg(QuotedForReport(nameOf(m)));
            const std::optional<qint64> number = wholeNumber(nameOf(m));
            // Entry n is monitor slot n + 2 (1 to count - 2); the number is
            // checked before any sum, so no stored number can overflow it.
            if (!number || *number < 1 || *number > list.count() - 2) {
                skip(what + QStringLiteral(": no such monitor slot"));
                continue;
            }
            const int k = int(*number + 2);
            // An entry without a Key reads as one with an empty Key, one
            // without a Value as one with an empty Value.
            const EntryElements parts(m, *walk_);
            if (!parts.key && !parts.value) {
                skip(what + QStringLiteral(": no Key or Value"));
                continue;
            }
            if (!IsValidUtf8(parts.key.child_value()) || !IsValidUtf8(parts.value.child_value())) {
                skip(what + QStringLiteral(": a Key or Value that is not valid UTF-8 text"));
                continue;
            }
            QString key = Xml::text(parts.key);
            const QString t = Xml::text(parts.value);
            // An entry whose key names a parameter is read by its key; any
            // other (an empty Key is read back as the writer wrote it) by
            // its text up to its value.
            const bool byKey = ReadMonitorKey(key).has_value();
            const int p = t.indexOf(QLatin1Char('[')) + 1;
            if (!byKey && p < 2) {
                skip(what + QStringLiteral(": a text without a parameter name and \"[\""));
                continue;
            }
            // A text without a key names no parameter: no poll would read it,
            // so it is not kept unseen.
            if (key.isEmpty()) {
                StoredEntryCheck::Verdict none;
                none.problem = noKey();
                skip(MonitorEntryLeftOutLine(nameOf(m), key, t, none));
                continue;
            }
            if (!IsFreeMonitorKey(key)) {
                const StoredEntryCheck::Verdict v = entries_.monitorEntry(key, t);
                if (!v.used()) {
                    skip(MonitorEntryLeftOutLine(nameOf(m), key, t, v));
                    continue;
                }
                // The installation's spelling, which the save writes.
                if (v.identifier != key) {
                    key = v.identifier;
                    if (!holders.contains(key)) {
                        int held = 0;
                        for (const MonitorEntry& n : list.nodes())
                            held += n.key == key ? 1 : 0;
                        holders.insert(key, held);
                    }
                }
            }
            if (used.contains(k)) {
                skip(what + QStringLiteral(": a duplicate entry"));
                continue;
            }
            // No key is no key: only a key that is there must be unique.
            const QString& own = list.nodes()[k - 1].key;
            if (!key.isEmpty() && holders.value(key) - (own == key ? 1 : 0) > 0) {
                skip(what + QStringLiteral(": a duplicate key"));
                continue;
            }
            for (const QString& rest : parts.rest)
                skip(what + rest);
            used.insert(k);
            count(own, -1);
            count(key, +1);
            list.set(k - 1, MonitorEntry {key, byKey ? monitorText(key, t) : t.left(p - 2) + QLatin1Char(' ') + mop3});
        }
    }

private:
    // The one walk of the document: the open's, or the apply's own.
    std::shared_ptr<const ConfigurationWalk> walk_;
    // Room for a stored parameter's record number and value where a comment
    // splits them, kept for every parameter.
    std::string numberJoined_, valueJoined_;
    std::optional<QStringList> loopDrivers_;
    // The slots whose module this apply loaded, and those whose module is
    // kept as the file stored it (keep): what the entries are held against.
    StoredEntryCheck entries_;

    // The text of a monitor entry whose key names a parameter: the text a
    // drop of it gives, naming the slot's module by the name the file gives
    // it (a module name is free text: "Zone [1]", "Zone -> X"; the stored
    // text is never searched for the marks it is built with). An entry that
    // stays as the file wrote it keeps its text whole, its value too.
    QString monitorText(const QString& key, const QString& stored) const
    {
        const std::optional<MonitorKeyParts> parts = ParseMonitorKey(key);
        if (!parts || entries_.asWritten(parts->parameter.slot))
            return stored;
        return MonitorEntryText(*parts);
    }

    void skip(const QString& what) { note(ValuesReport::Kind::Skipped, what); }
    // A line of what the open did not apply as the file gives it.
    void note(ValuesReport::Kind kind, const QString& what)
    {
        // A module kept as stored is saved as the file has it: the open
        // changed nothing of it.
        (kind == ValuesReport::Kind::KeptModules ? kept : skipped).push_back(what);
        report.add(kind, what);
    }

    // A slot whose entries are applied as written: its module loaded, or it
    // is kept as stored.
    bool fitted(int s) const { return entries_.fitted(s); }
    static QString unfittedSlot(int s) { return StoredEntryCheck::unfittedSlot(s); }
    // Holds a data-assembly key, read as `parts`, against the module in the
    // slot it names (a fitted slot): why it is left out, or empty where it is
    // used. A key used takes the program's spelling of its fixed words and
    // the installation's of its parameter (a key in another letter case names
    // the same parameter), as does the source that holds the same key; a
    // kept module's keys, and all those of a kept bus module's lists, stay as
    // the file wrote them.
    QString held(const AssemblyKeyParts& parts, bool write, QString& key, const QString& shown,
                 QString* source = nullptr)
    {
        const int s = parts.slotNumber();
        const StoredEntryCheck::Verdict v = entries_.parameter(s, parts.identifier, shown);
        if (!v.used())
            return v.problem;
        if (entries_.asWritten(s))
            return {};
        // What no drop places.
        if (std::optional<QString> why = MisplacedEntry(s, v.identifier, parts.bit, write))
            return *std::move(why);
        AssemblyKeyParts spelledParts = parts;
        spelledParts.identifier = v.identifier;
        const QString spelled = AssemblyKeyText(spelledParts);
        if (source && *source == key)
            *source = spelled;
        key = spelled;
        return {};
    }
    // Why a non-empty key that names no parameter is left out.
    static QString unreadable(const QString& key)
    {
        return QStringLiteral(": its key names no parameter (\"%1\")").arg(QuotedForReport(key));
    }
    static QString noKey() { return QStringLiteral(": it has no key, so it names no parameter"); }
    // "read" or "write", for the word element's name.
    static QString side(const char* wordElement)
    {
        return std::strncmp(wordElement, "Read", 4) == 0 ? QStringLiteral("read") : QStringLiteral("write");
    }
    // One assembly's tables as the open fills them, with the span of bits
    // the file gave (taken before any is left out). Reads go through const
    // views (std::as_const) and the walks keep to the span the open wrote: a
    // non-const read would widen that span to the whole table, and every
    // later save and reset would walk all of it.
    template <typename WordTable, typename SourceTable, typename BitKeyTable, typename BitValueTable>
    struct AssemblyArea {
        using Words = WordTable;
        using BitKeys = BitKeyTable;
        const char* wordElement;
        const char* bitElement;
        WordTable& keys;
        WordTable& values;
        SourceTable& sources;
        BitKeyTable& bitKeys;
        BitValueTable& bitValues;
        qint16& length;
        int firstBit = std::max(BitKeyTable::lower, std::min(bitKeys.firstReached(), bitValues.firstReached()));
        int lastBit = std::min(BitKeyTable::upper, std::max(bitKeys.lastReached(), bitValues.lastReached()));
    };

    // The entries of one assembly that name a slot holding no module (or a
    // slot outside 1 to 9) go as a delete of that module frees them: a word
    // parameter's word, a bit parameter's bit, and a bit-populated word once
    // none of its bits holds a parameter (while others do, a freed bit 00
    // leaves the word's free-bit-00 key). Bit 00 is one bit of its word: where
    // it names no parameter (no key, a key that is none, no word element at
    // all) while other bits of the word are taken, that bit alone is left out
    // and the word stays bit-populated. A bit that no word shows (one of a
    // word that holds a word parameter, or outside bits 00 to 15 of words 1
    // to 255) is left out and named: nothing stays that no view shows and no
    // send writes.
    template <typename WordTable, typename SourceTable, typename BitKeyTable, typename BitValueTable>
    void dropUnfitted(const char* wordElement, const char* bitElement, WordTable& keys, WordTable& values,
                      SourceTable& sources, BitKeyTable& bitKeys, BitValueTable& bitValues, qint16& length)
    {
        AssemblyArea<WordTable, SourceTable, BitKeyTable, BitValueTable> area {
            wordElement, bitElement, keys, values, sources, bitKeys, bitValues, length};
        const QSet<int> bitsDropped = dropUnfittedBits(area);
        const bool changed = dropUnfittedWords(area, bitsDropped);
        dropUnshownBits(area);
        if (changed)
            followLastWord(area);
    }

    // How a line names bit e: read word 3 bit 01 "its text".
    template <typename Area>
    static QString bitWhere(const Area& t, int e)
    {
        return QStringLiteral("%1 word %2 bit %3 \"%4\"")
            .arg(side(t.wordElement))
            .arg(e / 100)
            .arg(e % 100, 2, 10, QLatin1Char('0'))
            .arg(QuotedForReport(std::as_const(t.bitValues)[e]));
    }

    template <typename Area>
    static void dropBit(Area& t, int e)
    {
        t.bitKeys[e].clear();
        t.bitValues[e].clear();
    }

    // The bits: each that names no bit a view shows, no parameter, a slot
    // without a module, or what the module there does not have is left
    // out. Gives the words some of whose bits went.
    template <typename Area>
    QSet<int> dropUnfittedBits(Area& t)
    {
        const auto& bitKeysRead = std::as_const(t.bitKeys);
        const auto& bitValuesRead = std::as_const(t.bitValues);
        QSet<int> bitsDropped;
        for (int e = t.firstBit; e <= t.lastBit; ++e) {
            const QString& bitKey = bitKeysRead[e];
            if (bitKey.isEmpty() && bitValuesRead[e].isEmpty())
                continue;
            const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(bitKey);
            if (!IsShownBitPlace(e)) {
                skip(QStringLiteral("%1 \"%2\": it names no bit from 00 to 15 of a word from 1 to %3; the bit is left "
                                    "free")
                         .arg(QString::fromUtf8(t.bitElement))
                         .arg(e)
                         .arg(AssemblyWords));
            } else if (bitKey.isEmpty()) {
                // A text without a key names no parameter: no view shows it
                // and no map sends it, so it is not kept unseen.
                skip(bitWhere(t, e) + noKey() + QStringLiteral("; the bit is left free"));
            } else if (!parts || !parts->takenBit()) {
                // A free bit 00's key names no parameter of a bit either.
                skip(bitWhere(t, e) + unreadable(bitKey) + QStringLiteral("; the bit is left free"));
            } else if (!fitted(parts->slotNumber())) {
                skip(bitWhere(t, e) + unfittedSlot(parts->slotNumber()) + QStringLiteral("; the bit is left free"));
            } else if (const QString other =
                           held(*parts, side(t.wordElement) == QLatin1String("write"), t.bitKeys[e], bitValuesRead[e]);
                       !other.isEmpty()) {
                skip(bitWhere(t, e) + other + QStringLiteral("; the bit is left free"));
            } else {
                continue;
            }
            bitsDropped.insert(e / 100);
            dropBit(t, e);
        }
        return bitsDropped;
    }

    // The words the file gives, and those whose bits it gives without them:
    // each whose key names no parameter, a slot without a module, or what
    // the module there does not have is left out, bit 00 of a word whose
    // other bits are taken alone. True where a word went or was made.
    template <typename Area>
    bool dropUnfittedWords(Area& t, const QSet<int>& bitsDropped)
    {
        using WordTable = typename Area::Words;
        using BitKeyTable = typename Area::BitKeys;
        const auto& bitKeysRead = std::as_const(t.bitKeys);
        const auto& bitValuesRead = std::as_const(t.bitValues);
        const auto& keysRead = std::as_const(t.keys);
        const auto& valuesRead = std::as_const(t.values);
        auto& keys = t.keys;
        auto& values = t.values;
        auto& sources = t.sources;
        const bool write = side(t.wordElement) == QLatin1String("write");
        bool changed = false;
        // Whether bits 01 to 15 of word n hold a parameter: what is left in
        // the bit table is taken.
        const auto bitsTaken = [&](int n) {
            for (int b = 1; b <= 15 && n * 100 + b <= BitKeyTable::upper; ++b)
                if (IsTakenBitKey(bitKeysRead[n * 100 + b]))
                    return true;
            return false;
        };
        DataAssemblyTables& a = Assemblies();
        // Word n stays bit-populated with bit 00 free.
        const auto freeBitZero = [&](int n) {
            keys[n] = sources[n] = FreeBitZeroKey(n);
            values[n] = FreeBitZeroText();
        };
        const auto wordWhere = [&](int n) {
            return QStringLiteral("%1 word %2 \"%3\"")
                .arg(side(t.wordElement))
                .arg(n)
                .arg(QuotedForReport(valuesRead[n]));
        };
        const auto bitZeroWhere = [&](int n) {
            return QStringLiteral("%1 word %2 bit 00 \"%3\"")
                .arg(side(t.wordElement))
                .arg(n)
                .arg(QuotedForReport(valuesRead[n]));
        };
        const int firstWord = std::max(WordTable::lower, std::min(keys.firstReached(), t.firstBit / 100));
        const int lastWord = std::min(WordTable::upper, std::max(keys.lastReached(), t.lastBit / 100));
        for (int n = firstWord; n <= lastWord; ++n) {
            const QString key = keysRead[n];
            const bool othersTaken = n <= AssemblyWords && bitsTaken(n);
            if (key.isEmpty() && valuesRead[n].isEmpty()) {
                if (!othersTaken)
                    continue;
                skip(QStringLiteral("%1 word %2 bit 00: the file has no %3 \"%2\"; the bit is left free")
                         .arg(side(t.wordElement))
                         .arg(n)
                         .arg(QString::fromUtf8(t.wordElement)));
                freeBitZero(n);
                ++a.DABitWordCount;
                changed = true;
                continue;
            }
            const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
            if (key.isEmpty() || !parts) {
                const QString why = key.isEmpty() ? noKey() : unreadable(key);
                if (othersTaken) {
                    // Bit 00 of a bit-populated word: that bit goes, and
                    // the word with its other bits stays.
                    skip(bitZeroWhere(n) + why + QStringLiteral("; the bit is left free"));
                    freeBitZero(n);
                    ++a.DABitWordCount;
                    continue;
                }
                skip(wordWhere(n) + why + QStringLiteral("; the word is left free"));
            } else if (parts->bit) {
                if (!parts->takenBit()) {
                    // A free bit 00: the word goes with its last parameter.
                    if (othersTaken || !bitsDropped.contains(n)) {
                        // Its key as the program spells it, and the text
                        // a free bit 00 has where the file gives none.
                        if (const QString spelled = AssemblyKeyText(*parts); spelled != key)
                            keys[n] = sources[n] = spelled;
                        if (valuesRead[n].isEmpty() && !SlotModuleKept(BusSlot))
                            values[n] = FreeBitZeroText();
                        continue;
                    }
                } else if (!fitted(parts->slotNumber())) {
                    skip(bitZeroWhere(n) + unfittedSlot(parts->slotNumber())
                         + QStringLiteral("; the bit is left free"));
                } else if (const QString other = held(*parts, write, keys[n], valuesRead[n], &sources[n]);
                           !other.isEmpty()) {
                    skip(bitZeroWhere(n) + other + QStringLiteral("; the bit is left free"));
                } else {
                    continue;
                }
                if (parts->takenBit() && othersTaken) {
                    freeBitZero(n);
                    continue;
                }
                for (int b = 0; b <= 15 && n * 100 + b <= BitKeyTable::upper; ++b) {
                    if (bitKeysRead[n * 100 + b].isEmpty() && bitValuesRead[n * 100 + b].isEmpty())
                        continue;
                    t.bitKeys[n * 100 + b].clear();
                    t.bitValues[n * 100 + b].clear();
                }
                if (a.DABitWordCount > 0)
                    --a.DABitWordCount;
            } else if (!fitted(parts->slotNumber())) {
                skip(wordWhere(n) + unfittedSlot(parts->slotNumber()) + QStringLiteral("; the word is left free"));
            } else if (const QString other = held(*parts, write, keys[n], valuesRead[n], &sources[n]);
                       !other.isEmpty()) {
                skip(wordWhere(n) + other + QStringLiteral("; the word is left free"));
            } else {
                continue;
            }
            keys[n].clear();
            values[n].clear();
            sources[n].clear();
            changed = true;
        }
        return changed;
    }

    // A bit whose word holds no bits (a word parameter, or a word left free
    // above) is shown by no view.
    template <typename Area>
    void dropUnshownBits(Area& t)
    {
        const auto& bitKeysRead = std::as_const(t.bitKeys);
        const auto& bitValuesRead = std::as_const(t.bitValues);
        const auto& keysRead = std::as_const(t.keys);
        for (int e = t.firstBit; e <= t.lastBit; ++e) {
            if (bitKeysRead[e].isEmpty() && bitValuesRead[e].isEmpty())
                continue;
            const std::optional<AssemblyKeyParts> word = ReadAssemblyKey(keysRead[e / 100]);
            if (word && word->bit)
                continue;
            skip(bitWhere(t, e) + QStringLiteral(": word %1 holds no bits; the bit is left free").arg(e / 100));
            dropBit(t, e);
        }
    }

    // The length follows the last word still held.
    template <typename Area>
    static void followLastWord(Area& t)
    {
        using WordTable = typename Area::Words;
        const auto& keysRead = std::as_const(t.keys);
        const auto& valuesRead = std::as_const(t.values);
        t.length = 0;
        for (int n = std::min(WordTable::upper, std::max(t.keys.lastReached(), t.values.lastReached()));
             n >= WordTable::lower && t.length == 0; --n)
            if (!keysRead[n].isEmpty() || !valuesRead[n].isEmpty())
                t.length = qint16(n);
    }

    // An empty range at the end of LiveDescriptors: first one past the last
    // descriptor, last the last one.
    void emptyRange(int s)
    {
        const qint32 count = State().descriptors.LiveDescriptors ? LiveDescriptors().Count() : 0;
        Slots().SlotFirstDescriptor[s] = qint16(count + 1);
        Slots().SlotLastDescriptor[s] = qint16(count);
    }

    // A module whose driver files do not load, or a bus module that is not
    // installed, keeps its element as the file holds it, and the entries
    // naming its slot stay as written: the save writes them back until the
    // slot gets another module or none.
    void keep(int s, const pugi::xml_node& element, int storedValues, KeptModuleReason why)
    {
        auto copy = std::make_shared<pugi::xml_document>();
        withoutListsReadElsewhere(element, copy->append_copy(element));
        Slots().SlotKeptModule[s] = std::move(copy);
        Slots().SlotKeptValueCount[s] = storedValues;
        Slots().SlotKeptReason[s] = why;
        if (s == BusSlot) {
            // The lists repeat the bus module's id as the file wrote them.
            const auto listName = [](const pugi::xml_node& list) -> std::optional<QString> {
                const pugi::xml_attribute name = list.attribute("Name");
                return name ? std::optional<QString>(QString::fromUtf8(name.value())) : std::nullopt;
            };
            Slots().KeptAssembliesName = listName(walk_->dataAssemblies);
            Slots().KeptMonitorListName = listName(walk_->monitorParameters);
        }
        entries_.kept(s);
    }

    // A list inside a kept module's element is read as that list, and the
    // save writes it in its own place: the copy the save writes for the
    // element leaves it out (the outermost only; what it holds goes with it).
    void withoutListsReadElsewhere(const pugi::xml_node& element, pugi::xml_node copy) const
    {
        std::vector<pugi::xml_node> gone;
        for (const UnreadElement& l : walk_->listsOutOfPlace) {
            bool outermost = true, inside = false;
            for (pugi::xml_node p = l.element.parent(); p && !inside; p = p.parent()) {
                inside = p == element;
                outermost = outermost && !walk_->outOfPlace(p);
            }
            if (!inside || !outermost)
                continue;
            // The same place in the copy: by the index of each node among
            // its parent's children.
            std::vector<int> path;
            for (pugi::xml_node n = l.element; n != element; n = n.parent()) {
                int i = 0;
                for (pugi::xml_node q = n.previous_sibling(); q; q = q.previous_sibling())
                    ++i;
                path.push_back(i);
            }
            pugi::xml_node c = copy;
            for (auto i = path.rbegin(); i != path.rend(); ++i) {
                c = c.first_child();
                for (int k = 0; k < *i; ++k)
                    c = c.next_sibling();
            }
            gone.push_back(c);
        }
        for (const pugi::xml_node& c : gone)
            c.parent().remove_child(c);
    }

    static QString keptLine(const QString& where, const QString& why)
    {
        return where + why
               + QStringLiteral("; its stored values and the entries naming its slot are kept and saved as the "
                                "file stores them, but cannot be shown or sent");
    }

    void slot(int s, const QString& fileId, const pugi::xml_node& element,
              const std::vector<StoredParameter>& parameters)
    {
        const QString where = QStringLiteral("slot %1 (%2)").arg(s).arg(ModuleIdForReport(fileId));
        if (s != BusSlot && !loopDrivers_)
            loopDrivers_ = InstalledLoopDrivers();
        // The module in its installed spelling, as the open put it in the slot.
        const QString id = InstalledModuleId(fileId, s, s == BusSlot ? QStringList() : *loopDrivers_);
        if (id.isEmpty() && s == BusSlot) {
            // Without its bus module nothing of the configuration reaches the
            // device, but what the file stores for it is the user's: it is
            // kept as stored and the slot shows it is not installed. A loop
            // module named here is kept so too: its values are the bus
            // module's, never read as a loop module's.
            emptyRange(s);
            const int values = static_cast<int>(parameters.size());
            if (InstalledModuleKind(fileId) == ModuleKind::Loop) {
                keep(s, element, values, KeptModuleReason::LoopModule);
                note(ValuesReport::Kind::KeptModules,
                     keptLine(where, QStringLiteral(": a loop module; slot %1 holds the bus module").arg(s)));
                return;
            }
            keep(s, element, values, KeptModuleReason::NotInstalled);
            note(ValuesReport::Kind::KeptModules, keptLine(where, QStringLiteral(": the module is not installed")));
            return;
        }
        if (id.isEmpty() || id != Slots().SlotModuleType[s]) {
            emptyRange(s);
            skip(where + QStringLiteral(": the module is not installed; its stored values were not applied"));
            return;
        }
        const qint32 before = State().descriptors.LiveDescriptors ? LiveDescriptors().Count() : 0;
        bool loaded = false;
        QString why;
        // A file of the module that does not load is named in the report, not
        // in a box of its own.
        LoadFailureCapture failures;
        // What the limits were worked out from at the load: the limits are
        // worked out again only where the stored values change that.
        SlotLimitInputs inputs;
        try {
            loaded = LoadDriverValues(id, qint16(s), &inputs);
        } catch (const Failure& f) {
            why = QStringLiteral(" (%1)").arg(f.description());
        } catch (const std::exception& e) {
            why = QStringLiteral(" (%1)").arg(QString::fromUtf8(e.what()));
        }
        const qint32 count = State().descriptors.LiveDescriptors ? LiveDescriptors().Count() : 0;
        if (!loaded || Slots().SlotFirstDescriptor[s] != before + 1 || Slots().SlotLastDescriptor[s] != count) {
            emptyRange(s);
            if (failures.captured > 0 && why.isEmpty())
                why =
                    QStringLiteral(" (%1 does not load)").arg(QDir::toNativeSeparators(ModuleFileThatDoesNotLoad(id)));
            keep(s, element, static_cast<int>(parameters.size()), KeptModuleReason::DriverFilesDidNotLoad);
            note(ValuesReport::Kind::KeptModules,
                 keptLine(where, QStringLiteral(": the driver files did not load%1").arg(why)));
            return;
        }
        entries_.loaded(s);
        const SlotRecords records(LiveDescriptors(), before + 1, count);
        ValueList values(id);
        Given given;
        for (const StoredParameter& p : parameters)
            parameter(records, values, p, where, given);
        // The records the file gave no value for take the default the driver
        // gives for the values it did give.
        Held held;
        for (qint32 p = before + 1; p <= count; ++p) {
            const clsDescriptor& d = *LiveDescriptors().Item(p);
            if (!given.read.contains(d.Record_number))
                held.emplace_back(&d, d.default_value);
        }
        bool limits = false;
        why.clear();
        try {
            limits = ReloadDriverLimits(id, qint16(s), &inputs, &given.read);
        } catch (const Failure& f) {
            why = QStringLiteral(" (%1)").arg(f.description());
        } catch (const std::exception& e) {
            why = QStringLiteral(" (%1)").arg(QString::fromUtf8(e.what()));
        }
        if (!limits)
            skip(where + QStringLiteral(": the limits could not be worked out again%1").arg(why));
        QSet<const clsDescriptor*> defaulted;
        defaultsGiven(qint16(s), records, given, held, limits, defaulted);
        if (limits) {
            QStringList rounded;
            const QStringList withheld = NamedStoredValues(qint16(s), &rounded, &defaulted);
            named << withheld << rounded;
            report.add(ValuesReport::Kind::Withheld, withheld);
            report.add(ValuesReport::Kind::SentRounded, rounded);
        }
        // Every file the module reads is named here, the parameter-list file
        // too (the views read it alone): no view names it again.
        if (const QString file = ModuleFileThatDoesNotLoad(id); !file.isEmpty())
            note(ValuesReport::Kind::ModuleFiles,
                 where + QStringLiteral(": %1 does not load").arg(QDir::toNativeSeparators(file)));
    }

    // What the parameters of one slot gave, by record number.
    struct Given {
        RecordNumberSet named; // the records some parameter names
        // How often a record named more than once was named.
        QHash<qint64, int> times;
        RecordNumberSet read; // those whose value was applied
        // The parameters whose value could not be read, in document order:
        // the parameter ("parameter \"0-6\"") and why.
        QVector<std::pair<qint32, QString>> unreadable;
    };
    // Descriptors with a value they held.
    using Held = std::vector<std::pair<const clsDescriptor*, QString>>;

    // The report on the records the file gave no value for: one whose
    // parameter could not be read is named with the value it now holds; one
    // the file does not give, where the values the file gave make its value
    // another than the driver's own default (a range after a stored sensor).
    // held: those records with the values they held before. defaulted gets
    // the records named as taking a default: their line says all there is.
    void defaultsGiven(qint16 slot, const SlotRecords& records, const Given& given, const Held& held, bool workedOut,
                       QSet<const clsDescriptor*>& defaulted)
    {
        ParameterNames names;
        constexpr auto Defaulted = ValuesReport::Kind::Defaulted;
        const auto gets = [&defaulted](const clsDescriptor& d) {
            defaulted.insert(&d);
            return DefaultTakenText(d);
        };
        for (const auto& [r, why] : given.unreadable) {
            const clsDescriptor* d = records.find(r);
            const QString name = names.of(slot, *d) + QStringLiteral(": ");
            if (given.read.contains(r))
                note(Defaulted, name + why + QStringLiteral("; another parameter gives the record's value"));
            else if (!workedOut)
                note(Defaulted, name + why + QStringLiteral("; the module's value was kept"));
            else
                note(Defaulted, name + QStringLiteral("unreadable (") + why + QLatin1Char(')') + gets(*d));
        }
        if (!workedOut)
            return;
        const QString& separator = LocaleSeparator();
        const auto same = [&separator](const QString& a, const QString& b) {
            double x = 0, y = 0;
            return a == b || (ReadNumber(a, separator, x) && ReadNumber(b, separator, y) && x == y);
        };
        RecordNumberSet unread;
        for (const auto& u : given.unreadable)
            unread.insert(u.first);
        for (const auto& [d, value] : held) {
            if (!unread.contains(d->Record_number) && IsSavedRecord(*d) && !same(d->default_value, value))
                note(Defaulted, names.of(slot, *d) + QStringLiteral(": missing from the file") + gets(*d));
        }
    }

    void parameter(const SlotRecords& records, ValueList& values, const StoredParameter& walked, const QString& where,
                   Given& given)
    {
        const pugi::xml_node& p = walked.element;
        const auto parameterName = [&] {
            return QStringLiteral("parameter \"%1\"")
                .arg(QuotedForReport(QString::fromUtf8(p.attribute("Name").value())));
        };
        // Named only when something is skipped.
        const auto what = [&] { return where + QStringLiteral(", ") + parameterName(); };
        // Its Record_Number and Text by their names, in any order; what else
        // it holds is named and passed over.
        const EntryElements parts =
            walked.plain ? EntryElements(walked) : EntryElements(p, *walk_, ParameterKeyName, ParameterValueName);
        for (const QString& rest : parts.rest)
            skip(what() + rest);
        const pugi::xml_node number = parts.key;
        if (!number) {
            skip(what() + QStringLiteral(": no record number"));
            return;
        }
        // Each text is read whole (a comment inside splits it); the common
        // case, plain digits, where it lies.
        const char* numberText = Xml::wholeText(number, numberJoined_);
        qint64 plain = 0;
        std::optional<qint64> r;
        if (numberText && ReadPlainDigits(numberText, plain))
            r = plain;
        else if (const QString recordText = numberText ? QString::fromUtf8(numberText) : Xml::innerText(number);
                 !numberText || !(r = wholeNumber(recordText))) {
            skip(what()
                 + QStringLiteral(": the record number \"%1\" is not a number").arg(QuotedForReport(recordText)));
            return;
        }
        clsDescriptor* const target = records.find(*r);
        if (!target) {
            skip(what() + QStringLiteral(": the module has no record %1").arg(*r));
            return;
        }
        // A value that cannot be read leaves the record to the default the
        // driver gives once the slot's other values are applied.
        const auto unreadable = [&](const QString& why) {
            given.unreadable.push_back({qint32(*r), parameterName() + QStringLiteral(": ") + why});
        };
        const pugi::xml_node value = parts.value;
        if (!value) {
            unreadable(QStringLiteral("no value"));
            return;
        }
        // The stored value is mostly the one the load gave the parameter: the
        // descriptor then keeps its copy of that very text (no text is made
        // and none dropped).
        const char* stored = Xml::wholeText(value, valueJoined_);
        // A record given more than once: the last value stays (the writer
        // gives each descriptor once, so twice only where the module has two
        // records of that number).
        // The module has the record (target), so a first give is never one
        // too many.
        const int times = given.named.insert(qint32(*r)) ? 1 : ++given.times[*r] + 1;
        if (times > 1 && times == records.count(*r) + 1)
            skip(what() + QStringLiteral(": record %1 is given more than once; the last value was applied").arg(*r));
        // The writer writes a value of text alone.
        if (!stored) {
            unreadable(QStringLiteral("the value holds an element"));
            return;
        }
        if (!IsValidUtf8(stored)) {
            unreadable(QStringLiteral("the value is not valid UTF-8 text"));
            return;
        }
        // A blank value of a record that holds a number (a list code, a bit)
        // is none: the record takes the default of the module's stored
        // state, as for any value the open cannot read. A text keeps it.
        const char* past = stored; // past the blanks it begins with
        while (*past == ' ' || *past == '\t' || *past == '\r' || *past == '\n')
            ++past;
        const bool blank = *past == '\0';
        if (blank && HoldsNumber(*target)) {
            unreadable(QStringLiteral("the value is blank"));
            return;
        }
        const QString& type = target->control_type;
        const bool list = IsListControl(type);
        // Mostly the value is short, which tells before the record's type.
        if (!list && beyondAnyRecord(stored) && !IsControlType(type, QLatin1String("HEX"))
            && !IsControlType(type, QLatin1String("IP"))) {
            unreadable(QStringLiteral("the value \"%1\" is too large for any record")
                           .arg(QuotedForReport(QString::fromUtf8(stored))));
            return;
        }
        // A list record takes only a text its list shows: its device code
        // comes from it ("On.0" names no entry and would leave no code). The
        // code is looked up once, for the test and for the record.
        const bool same = sameAscii(stored, target->default_value);
        QString code;
        if (list) {
            std::array<char16_t, 24> room;
            code = values.raw(decimal(*r, room), same ? target->default_value : QString::fromUtf8(stored));
            if (code.isEmpty() && values.loaded()) {
                unreadable(QStringLiteral("the value \"%1\" is no entry of the record's list")
                               .arg(QuotedForReport(QString::fromUtf8(stored))));
                return;
            }
        }
        given.read.insert(qint32(*r));
        if (!same)
            target->default_value = QString::fromUtf8(stored);
        const QString& text = target->default_value;
        if (list)
            target->raw_Value = code;
        else if (target->raw_Value != text)
            target->raw_Value = text;
    }

    template <typename KeyTable, typename ValueTable, typename SourceTable>
    void words(const std::vector<pugi::xml_node>& entries, const char* element, KeyTable& keys, ValueTable& values,
               SourceTable& sources, qint16& length)
    {
        QSet<int> seen;
        for (const pugi::xml_node& w : entries) {
            int n = 0;
            QString key, value;
            if (!entry(w, element, KeyTable::lower, KeyTable::upper, seen, n, key, value))
                continue;
            length = qint16(n);
            sources[n] = key;
            keys[n] = key;
            values[n] = value;
            if (const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key); parts && parts->bit)
                ++Assemblies().DABitWordCount;
        }
    }

    template <typename KeyTable, typename ValueTable>
    void bits(const std::vector<pugi::xml_node>& entries, const char* element, KeyTable& keys, ValueTable& values)
    {
        QSet<int> seen;
        for (const pugi::xml_node& b : entries) {
            int n = 0;
            QString key, value;
            if (!entry(b, element, KeyTable::lower, KeyTable::upper, seen, n, key, value))
                continue;
            keys[n] = key;
            values[n] = value;
        }
    }

    bool entry(const pugi::xml_node& e, const char* element, int lo, int hi, QSet<int>& seen, int& n, QString& key,
               QString& value)
    {
        const QString what = QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(element), QuotedForReport(nameOf(e)));
        const std::optional<qint64> number = wholeNumber(nameOf(e));
        if (!number || *number < lo || *number > hi) {
            skip(what + QStringLiteral(": the number is outside %1 to %2").arg(lo).arg(hi));
            return false;
        }
        n = int(*number);
        if (seen.contains(n)) {
            skip(what + QStringLiteral(": a duplicate entry"));
            return false;
        }
        // An entry without a Key reads as one with an empty Key, one without
        // a Value as one with an empty Value.
        const EntryElements parts(e, *walk_);
        if (!parts.key && !parts.value) {
            skip(what + QStringLiteral(": no Key or Value"));
            return false;
        }
        std::string keyJoined, valueJoined;
        const char* keyText = Xml::wholeText(parts.key, keyJoined);
        const char* valueText = Xml::wholeText(parts.value, valueJoined);
        if (!keyText || !valueText) {
            skip(what + QStringLiteral(": a Key or Value that holds an element"));
            return false;
        }
        if (!IsValidUtf8(keyText) || !IsValidUtf8(valueText)) {
            skip(what + QStringLiteral(": a Key or Value that is not valid UTF-8 text"));
            return false;
        }
        key = QString::fromUtf8(keyText);
        value = QString::fromUtf8(valueText);
        // The writer writes an entry that has a Key or a Value; either may
        // be empty, not both.
        if (key.isEmpty() && value.isEmpty()) {
            skip(what + QStringLiteral(": neither Key nor Value"));
            return false;
        }
        for (const QString& rest : parts.rest)
            skip(what + rest);
        seen.insert(n);
        return true;
    }
};

// The installation's lookup files that do not load, each named once in the
// open's report and noted, so that no view names it again.
QStringList lookupFilesNamed()
{
    const QStringList failed = LookupFilesThatDoNotLoad();
    State().file.LookupsNamedByOpen = failed;
    QStringList lines;
    for (const QString& path : failed)
        lines << QStringLiteral("the installation: %1 does not load").arg(QDir::toNativeSeparators(path));
    return lines;
}

} // namespace

AppliedRecipe ApplyXMLRecipe()
{
    // Each driver and value-list file is parsed once for the whole open.
    const FileScope scope;
    const QStringList files = lookupFilesNamed();
    const auto doc = Documents().ConfigurationDocument;
    QStringList notices = TakeOpenNotices(doc);
    Applier applier(TakeOpenedLoopDrivers(doc), std::move(notices), TakeOpenedWalk(doc));
    try {
        if (!doc || !doc->document_element())
            throw Failure::objectRequired();
        applier.apply(doc->document_element());
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In RecipeLoadXMLRecipeHandler"));
    }
    applier.report.add(ValuesReport::Kind::FilesNotLoaded, files);
    return {std::move(applier.skipped), std::move(applier.named), std::move(applier.kept), std::move(applier.report)};
}

QStringList LoadXMLRecipe(QStringList* named)
{
    AppliedRecipe applied = ApplyXMLRecipe();
    applied.report.show();
    if (named)
        *named = applied.named;
    return applied.skipped;
}

void ReplaceRecordLists() { RenewRecipeLists(); }

void ReloadChangedRecipe()
{
    const auto& host = Documents().host;
    try {
        CallHook(host.setBusyPointer, "setBusyPointer", true);
        ReplaceRecordLists();
        CallHook(host.setBusyPointer, "setBusyPointer", false);
    } catch (const std::exception&) {
        CallHook(host.setBusyPointer, "setBusyPointer", false);
        ShowTrappedError(QStringLiteral("Error In ErrReloadChangedRecipeHandler"));
    }
}

void EnsureMonitorList()
{
    auto& listPtr = State().trvReadParams;
    if (!listPtr)
        throw Failure::objectRequired();
    MonitorList& list = *listPtr;
    if (list.count() >= 2)
        return;
    const QString top = MonitorListTopText();
    const QString diag53 = LangText(QStringLiteral("DIAG53"));
    const QString slotText = LangText(QStringLiteral("DIAG54")) + QLatin1Char(' ');
    // The nodes are made once for the texts they are made of and shared by
    // every list made since with the same texts (a list copies them as it
    // changes).
    struct Made {
        QString top, diag53, slotText;
        QVector<MonitorEntry> nodes;
    };
    static Made made;
    if (made.nodes.isEmpty() || made.top != top || made.diag53 != diag53 || made.slotText != slotText) {
        constexpr int monitorSlots = 128;
        QVector<MonitorEntry> nodes;
        nodes.reserve(2 + monitorSlots);
        nodes.push_back({QStringLiteral("Top"), top});
        nodes.push_back({QStringLiteral("MonPar"), diag53});
        // Slot n: its key "n_MonPar" (no leading zeros), text DIAG54 and n in
        // three digits. Each text is made at its length and filled in place.
        const auto latin1 = [](QChar* out, QLatin1String from) {
            return std::transform(from.begin(), from.end(), out, [](char c) { return QLatin1Char(c); });
        };
        for (int n = 0; n < monitorSlots; ++n) {
            const char digits[] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
            QString text(slotText.size() + 3, Qt::Uninitialized);
            latin1(std::copy(slotText.cbegin(), slotText.cend(), text.data()), QLatin1String(digits, 3));
            const int leading = n < 10 ? 2 : n < 100 ? 1 : 0;
            const QLatin1String number(digits + leading, 3 - leading), tail("_MonPar");
            QString key(number.size() + tail.size(), Qt::Uninitialized);
            latin1(latin1(key.data(), number), tail);
            nodes.push_back({std::move(key), std::move(text)});
        }
        made = {top, diag53, slotText, std::move(nodes)};
    }
    list.assign(made.nodes);
}
