#include "documents/RecipeApplier.h"
#include "documents/DocumentState.h"

#include "documents/RecipeOpener.h"
#include "drivers/DriverLoader.h"
#include "drivers/NumberText.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QHash>
#include <QSet>
#include <array>
#include <optional>
#include <pugixml.hpp>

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

// Every element of that name below node (not node itself), in document
// order.
QVector<pugi::xml_node> descendants(const pugi::xml_node& node, const char* name)
{
    return Xml::elementsNamed(node, name);
}

// The first of them (whose Name is nameValue when given); the walk stops
// there.
pugi::xml_node firstDescendant(const pugi::xml_node& node, const char* name, const char* nameValue = nullptr)
{
    // The name first: most nodes passed over are texts (no name) or
    // elements of another name.
    return node.find_node([&](const pugi::xml_node& e) {
        const char* n = e.name();
        if (n[0] != name[0] || std::strcmp(n, name) != 0 || e.type() != pugi::node_element)
            return false;
        const pugi::xml_attribute a = e.attribute("Name");
        return a && (!nameValue || std::strcmp(a.value(), nameValue) == 0);
    });
}

// The first element child of a node, and the element after one.
pugi::xml_node firstElement(const pugi::xml_node& node)
{
    pugi::xml_node c = node.first_child();
    while (c && c.type() != pugi::node_element)
        c = c.next_sibling();
    return c;
}
pugi::xml_node nextElement(const pugi::xml_node& node)
{
    pugi::xml_node c = node.next_sibling();
    while (c && c.type() != pugi::node_element)
        c = c.next_sibling();
    return c;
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

QString nameOf(const pugi::xml_node& e) { return QString::fromUtf8(e.first_attribute().value()); }

// The value list of one module, asked for at its first use (the open's
// parse of the file) and then kept for the slot's other list values.
class ValueList {
public:
    explicit ValueList(const QString& moduleId) : moduleId_(moduleId) {}

    QString raw(const QString& recordNumber, const QString& description)
    {
        if (!doc_)
            doc_ = ValueListDocument::open(moduleId_);
        return doc_->raw(recordNumber, description);
    }

private:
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
            for (qint32 n = last_; n >= first_; --n)
                firstPosition_.insert(live_.Item(n)->Record_number, n);
    }

    DescriptorPtr find(qint64 r) const
    {
        // Record numbers are 16-bit.
        if (first_ > last_ || r < -32768 || r > 32767)
            return nullptr;
        if (consecutive_) {
            const qint64 at = first_ + (r - firstNumber_);
            if (at < first_ || at > last_)
                return nullptr;
            const DescriptorPtr d = live_.Item(qint32(at));
            return d->Record_number == r ? d : nullptr;
        }
        const auto it = firstPosition_.constFind(r);
        return it == firstPosition_.cend() ? nullptr : live_.Item(it.value());
    }

private:
    const coll_Descriptor& live_;
    qint32 first_, last_;
    qint64 firstNumber_ = 0;
    bool consecutive_ = true;
    QHash<qint64, qint32> firstPosition_;
};

// One walk of the whole configuration document, in document order, for
// what the open looks for below the root: the Parameter elements (with a Name
// attribute) below each element child of the root, and the first
// DataAssemblies and MonitorParameters elements with a Name attribute.
struct DocumentWalk : pugi::xml_tree_walker {
    // By element child of the root, in document order.
    std::vector<QVector<pugi::xml_node>> parameters;
    pugi::xml_node dataAssemblies, monitorParameters;

    void walk(const pugi::xml_node& root) { pugi::xml_node(root).traverse(*this); }

    bool for_each(pugi::xml_node& n) override
    {
        if (n.type() != pugi::node_element)
            return true;
        if (depth() == 0)
            parameters.emplace_back();
        const char* name = n.name();
        if (depth() > 0 && std::strcmp(name, "Parameter") == 0) {
            if (n.attribute("Name"))
                parameters.back().push_back(n);
        } else if (!dataAssemblies && std::strcmp(name, "DataAssemblies") == 0) {
            if (n.attribute("Name"))
                dataAssemblies = n;
        } else if (!monitorParameters && std::strcmp(name, "MonitorParameters") == 0) {
            if (n.attribute("Name"))
                monitorParameters = n;
        }
        return true;
    }
};

class Applier {
public:
    QStringList skipped;

    // loopDrivers: the installed loop drivers the open listed, when it
    // listed them for this document.
    explicit Applier(std::optional<QStringList> loopDrivers) : loopDrivers_(std::move(loopDrivers)) {}

    // Applies the document whose root element is root.
    void apply(const pugi::xml_node& root)
    {
        root_ = root;
        walk_.walk(root);
        modules(elementChildren(root));
        dataAssemblies(root);
        monitorList(root);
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
            if (id == main26 || id == QLatin1String("No Module") || type == Null)
                continue;
            slot(s, id, walk_.parameters[size_t(s - 1)]);
        }
    }

    void dataAssemblies(const pugi::xml_node& root)
    {
        const pugi::xml_node da = firstDescendant(root, "DataAssemblies");
        if (!da) {
            skip(QStringLiteral("the data assemblies: no DataAssemblies element"));
            return;
        }
        DataAssemblyTables& a = Assemblies();
        // The counters start from 0 for the opened file; the view's rebuild
        // counts the words and bit-populated words again from the tables.
        a.RDALength = a.WDALength = a.RDAHighWater = a.WDAHighWater = 0;
        a.DAWordsUsed = a.DABitWordCount = 0;
        a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
        const pugi::xml_node rda = firstDescendant(da, "RDA", "ReadDAssemblies");
        if (!rda) {
            skip(QStringLiteral("the read data assembly: no RDA element"));
        } else {
            words(rda, "ReadWord", a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.RDALength);
            bits(rda, "ReadBit", a.ReadBitKey, a.ReadBitValue);
        }
        const pugi::xml_node wda = firstDescendant(da, "WDA", "WriteDAssemblies");
        if (!wda) {
            skip(QStringLiteral("the write data assembly: no WDA element"));
        } else {
            words(wda, "WriteWord", a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WDALength);
            bits(wda, "WriteBit", a.WriteBitKey, a.WriteBitValue);
        }
    }

    void monitorList(const pugi::xml_node& root)
    {
        const pugi::xml_node mp = firstDescendant(root, "MonitorParameters");
        if (!mp) {
            skip(QStringLiteral("the monitor list: no MonitorParameters element"));
            return;
        }
        const auto entries = descendants(mp, "MonParams");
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
            if (const auto children = elementChildren(m); children.size() >= 2)
                if (const QString key = Xml::text(children[0]); !key.isEmpty())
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
            const QString what = QStringLiteral("monitor entry \"%1\"").arg(nameOf(m));
            const std::optional<qint64> number = wholeNumber(nameOf(m));
            // Entry n is monitor slot n + 2 (1 to count - 2); the number is
            // checked before any sum, so no stored number can overflow it.
            if (!number || *number < 1 || *number > list.count() - 2) {
                skip(what + QStringLiteral(": no such monitor slot"));
                continue;
            }
            const int k = int(*number + 2);
            const auto children = elementChildren(m);
            if (children.size() < 2) {
                skip(what + QStringLiteral(": no Key or Value"));
                continue;
            }
            const QString key = Xml::text(children[0]);
            const QString t = Xml::text(children[1]);
            const int p = t.indexOf(QLatin1Char('[')) + 1;
            // An empty Key is read back as the writer wrote it.
            if (p < 2) {
                skip(what + QStringLiteral(": a text without a parameter name and \"[\""));
                continue;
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
            used.insert(k);
            count(own, -1);
            count(key, +1);
            list.set(k - 1, MonitorEntry {key, t.left(p - 2) + QLatin1Char(' ') + mop3});
        }
    }

private:
    pugi::xml_node root_;
    DocumentWalk walk_;
    std::optional<QStringList> loopDrivers_;

    void skip(const QString& what) { skipped.push_back(what); }

    // The first element of that name below node (with that Name when
    // nameValue is given); below the root, from the one walk of the document.
    pugi::xml_node firstDescendant(const pugi::xml_node& node, const char* name, const char* nameValue = nullptr) const
    {
        if (node == root_ && !nameValue) {
            if (std::strcmp(name, "DataAssemblies") == 0)
                return walk_.dataAssemblies;
            if (std::strcmp(name, "MonitorParameters") == 0)
                return walk_.monitorParameters;
        }
        return ::firstDescendant(node, name, nameValue);
    }

    // An empty range at the end of LiveDescriptors: first one past the last
    // descriptor, last the last one.
    void emptyRange(int s)
    {
        const qint32 count = State().descriptors.LiveDescriptors ? LiveDescriptors().Count() : 0;
        Slots().SlotFirstDescriptor[s] = qint16(count + 1);
        Slots().SlotLastDescriptor[s] = qint16(count);
    }

    void slot(int s, const QString& id, const QVector<pugi::xml_node>& parameters)
    {
        const QString where = QStringLiteral("slot %1 (%2)").arg(s).arg(id);
        if (s != BusSlot && !loopDrivers_)
            loopDrivers_ = InstalledLoopDrivers();
        const bool installed = s == BusSlot ? IsInstalledDriver(id) : loopDrivers_->contains(id);
        if (id != Slots().SlotModuleType[s] || !installed) {
            emptyRange(s);
            skip(where + QStringLiteral(": the module is not installed; its stored values were not applied"));
            return;
        }
        const qint32 before = State().descriptors.LiveDescriptors ? LiveDescriptors().Count() : 0;
        bool loaded = false;
        QString why;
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
            skip(where
                 + QStringLiteral(": the driver files did not load%1; its stored values were not applied").arg(why));
            return;
        }
        const SlotRecords records(LiveDescriptors(), before + 1, count);
        ValueList values(id);
        for (const pugi::xml_node& p : parameters)
            parameter(records, values, p, where);
        bool limits = false;
        why.clear();
        try {
            limits = ReloadDriverLimits(id, qint16(s), &inputs);
        } catch (const Failure& f) {
            why = QStringLiteral(" (%1)").arg(f.description());
        } catch (const std::exception& e) {
            why = QStringLiteral(" (%1)").arg(QString::fromUtf8(e.what()));
        }
        if (!limits)
            skip(where + QStringLiteral(": the limits could not be worked out again%1").arg(why));
    }

    void parameter(const SlotRecords& records, ValueList& values, const pugi::xml_node& p, const QString& where)
    {
        // Named only when something is skipped.
        const auto what = [&] {
            return where + QStringLiteral(", parameter \"%1\"").arg(QString::fromUtf8(p.attribute("Name").value()));
        };
        const pugi::xml_node number = firstElement(p);
        if (!number) {
            skip(what() + QStringLiteral(": no record number"));
            return;
        }
        // The common case, plain digits, is read where it lies.
        qint64 plain = 0;
        std::optional<qint64> r;
        if (ReadPlainDigits(number.child_value(), plain))
            r = plain;
        else if (const QString recordText = Xml::text(number); !(r = wholeNumber(recordText))) {
            skip(what() + QStringLiteral(": the record number \"%1\" is not a number").arg(recordText));
            return;
        }
        const DescriptorPtr target = records.find(*r);
        if (!target) {
            skip(what() + QStringLiteral(": the module has no record %1").arg(*r));
            return;
        }
        const pugi::xml_node value = nextElement(number);
        if (!value) {
            skip(what() + QStringLiteral(": no value"));
            return;
        }
        // The stored value is mostly the one the load gave the parameter: the
        // descriptor then keeps its copy of that very text (no text is made
        // and none dropped).
        const char* stored = value.child_value();
        if (!sameAscii(stored, target->default_value))
            target->default_value = QString::fromUtf8(stored);
        const QString& text = target->default_value;
        if (text.isEmpty() || text == QLatin1String(" "))
            return;
        if (target->control_type == QLatin1String("COMBO"))
            target->raw_Value = values.raw(QString::number(*r), text);
        else if (target->raw_Value != text)
            target->raw_Value = text;
    }

    template <typename KeyTable, typename ValueTable, typename SourceTable>
    void words(const pugi::xml_node& area, const char* element, KeyTable& keys, ValueTable& values,
               SourceTable& sources, qint16& length)
    {
        QSet<int> seen;
        for (const pugi::xml_node& w : descendants(area, element)) {
            int n = 0;
            QString key, value;
            if (!entry(w, element, KeyTable::lower, KeyTable::upper, seen, n, key, value))
                continue;
            length = qint16(n);
            sources[n] = key;
            keys[n] = key;
            values[n] = value;
            if (key.contains(QLatin1String("ChangedBit")))
                ++Assemblies().DABitWordCount;
        }
    }

    template <typename KeyTable, typename ValueTable>
    void bits(const pugi::xml_node& area, const char* element, KeyTable& keys, ValueTable& values)
    {
        QSet<int> seen;
        for (const pugi::xml_node& b : descendants(area, element)) {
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
        const QString what = QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(element), nameOf(e));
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
        const auto children = elementChildren(e);
        if (children.size() < 2) {
            skip(what + QStringLiteral(": no Key or Value"));
            return false;
        }
        key = Xml::text(children[0]);
        value = Xml::text(children[1]);
        // The writer writes an entry that has a Key or a Value; either may
        // be empty, not both.
        if (key.isEmpty() && value.isEmpty()) {
            skip(what + QStringLiteral(": neither Key nor Value"));
            return false;
        }
        seen.insert(n);
        return true;
    }
};

void reportSkipped(const QStringList& skipped)
{
    if (skipped.isEmpty())
        return;
    constexpr int shownAtMost = 20;
    QString text = QStringLiteral("Parts of the configuration file could not be applied and were skipped:");
    for (int i = 0; i < skipped.size() && i < shownAtMost; ++i)
        text += QStringLiteral("\r\n- ") + skipped[i];
    if (skipped.size() > shownAtMost)
        text += QStringLiteral("\r\n(and %1 more)").arg(skipped.size() - shownAtMost);
    Prompt::msgBox(text, Prompt::Exclamation);
}

} // namespace

QStringList LoadXMLRecipe()
{
    // Each driver and value-list file is parsed once for the whole open.
    const FileScope scope;
    const auto doc = Documents().ConfigurationDocument;
    Applier applier(TakeOpenedLoopDrivers(doc));
    try {
        if (!doc || !doc->document_element())
            throw Failure::objectRequired();
        applier.apply(doc->document_element());
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In RecipeLoadXMLRecipeHandler"));
    }
    reportSkipped(applier.skipped);
    return applier.skipped;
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
    const QString diag53 = LangText(QStringLiteral("DIAG53"));
    const QString slotText = LangText(QStringLiteral("DIAG54")) + QLatin1Char(' ');
    constexpr int monitorSlots = 128;
    // Slot n's key, "n_MonPar" (no leading zeros), never changes: made once
    // and shared by every list made since.
    static const std::array<QString, monitorSlots> keys = [] {
        std::array<QString, monitorSlots> k;
        for (int n = 0; n < monitorSlots; ++n)
            k[size_t(n)] = QString::number(n) + QStringLiteral("_MonPar");
        return k;
    }();
    QVector<MonitorEntry> nodes;
    nodes.reserve(2 + monitorSlots);
    nodes.push_back({QStringLiteral("Top"), Slots().SlotModuleType[BusSlot] + QStringLiteral(" Modbus Bus Module")});
    nodes.push_back({QStringLiteral("MonPar"), diag53});
    // Slot n: its key, text DIAG54 and n in three digits.
    for (int n = 0; n < monitorSlots; ++n) {
        const char digits[] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
        QString text;
        text.reserve(slotText.size() + 3);
        text += slotText;
        text += QLatin1String(digits, 3);
        nodes.push_back({keys[size_t(n)], std::move(text)});
    }
    list.assign(std::move(nodes));
}
