#include "documents/RecipeWriter.h"
#include "documents/DocumentState.h"
#include "drivers/ControlType.h"
#include "drivers/EntryKey.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/WholeFile.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace {

// A small streaming XML writer: no declaration, no indentation, UTF-8,
// attributes in the order given, empty elements as <Name/>. It writes after
// what the output already holds, into room kept beyond it: each piece of
// markup moves the end of what was written and is copied in; the array grows
// only when the room runs out. finish() leaves the output holding exactly
// what was written.
class XmlOut {
public:
    explicit XmlOut(QByteArray& out) : out_(out)
    {
        at_ = out_.data() + out_.size();
        end_ = at_;
    }
    void finish() { out_.resize(at_ - out_.constData()); }
    // The first character no file can hold that a text held (left out).
    const std::optional<UnsavableCharacter>& unsavable() const { return unsavable_; }

    void open(const char* name)
    {
        Name element {name, std::strlen(name), 0};
        char* at = grow(qsizetype(startOpen_) + 1 + qsizetype(element.length));
        if (startOpen_)
            *at++ = '>';
        element.start = at - out_.constData();
        *at++ = '<';
        std::memcpy(at, name, element.length);
        stack_.push_back(element);
        startOpen_ = true;
    }
    void attribute(const char* name, const QString& value)
    {
        attributeStart(name, "", 0);
        attribute_ = name;
        escape(value, true);
        attribute_ = nullptr;
        *grow(1) = '"';
    }
    void text(const QString& value)
    {
        if (value.isEmpty())
            return;
        closeStartTag();
        escape(value, false);
    }
    void close()
    {
        const Name element = stack_.back();
        stack_.pop_back();
        if (startOpen_) {
            std::memcpy(grow(2), "/>", 2);
            startOpen_ = false;
            return;
        }
        char* at = grow(3 + qsizetype(element.length));
        *at++ = '<';
        *at++ = '/';
        std::memcpy(at, element.name, element.length);
        at[element.length] = '>';
    }
    // An element holding only text.
    void textElement(const char* name, const QString& value)
    {
        open(name);
        text(value);
        close();
    }
    // Numbers need no escaping: their digits go out as they are, after a
    // prefix of plain characters.
    void numberAttribute(const char* name, const QByteArray& prefix, int n)
    {
        attributeStart(name, prefix.constData(), std::size_t(prefix.size()));
        putNumber(n);
        *grow(1) = '"';
    }
    void numberElement(const char* name, int n)
    {
        open(name);
        closeStartTag();
        putNumber(n);
        close();
    }

private:
    struct Name {
        const char* name;
        std::size_t length;
        qsizetype start; // where its start tag begins in the output
    };

    // Where the text being written stands, as the markup names it: the start
    // tags of the elements it is in (the root's left out), and for an
    // attribute its name. Only made for the message that names it.
    QString place() const
    {
        const char* const out = out_.constData();
        const qsizetype attributeAt = attribute_ ? attributeAt_ : at_ - out;
        QString tags;
        for (size_t i = 1; i < stack_.size(); ++i) {
            const char* const from = out + stack_[i].start;
            const char* to = out + (i + 1 < stack_.size() ? stack_[i + 1].start : attributeAt);
            if (const void* end = std::memchr(from, '>', std::size_t(to - from)))
                to = static_cast<const char*>(end);
            tags += QString::fromUtf8(from, to - from) + QLatin1Char('>');
        }
        if (attribute_)
            return QStringLiteral("the attribute %1 of %2").arg(QString::fromLatin1(attribute_), tags);
        return QStringLiteral("the text of ") + tags;
    }
    // A text the writer changes: its first character no file can hold.
    void unsavable(const QString& value)
    {
        if (unsavable_)
            return;
        if (const std::optional<char32_t> c = Xml::firstNonXmlCharacter(value))
            unsavable_ = UnsavableCharacter {*c, place()};
    }
    // Leaves out U+FFFE and U+FFFF (0xEF 0xBF 0xBE or 0xBF) of the UTF-8
    // text from `start` to the end of what was written, `value`'s.
    void dropNoncharacters(char* start, const QString& value)
    {
        char* to = start;
        for (const char* from = start; from < at_;) {
            if (at_ - from >= 3 && from[0] == '\xEF' && from[1] == '\xBF' && (from[2] == '\xBE' || from[2] == '\xBF')) {
                unsavable(value);
                from += 3;
                continue;
            }
            *to++ = *from++;
        }
        at_ = to;
    }

    // n more bytes at the end of what was written, to be filled in.
    char* grow(qsizetype n)
    {
        char* const at = room(n);
        at_ += n;
        return at;
    }
    // Room for n bytes after what was written, which stays where it ends.
    char* room(qsizetype n)
    {
        if (n > end_ - at_) {
            const qsizetype written = at_ - out_.constData();
            out_.resize(std::max(2 * out_.size(), written + n + 4096));
            at_ = out_.data() + written;
            end_ = out_.data() + out_.size();
        }
        return at_;
    }
    void put(const char* bytes, qsizetype n) { std::memcpy(grow(n), bytes, std::size_t(n)); }
    // ' name="' and the value's first plain characters.
    void attributeStart(const char* name, const char* prefix, std::size_t prefixLength)
    {
        const std::size_t length = std::strlen(name);
        char* at = grow(qsizetype(length + 3 + prefixLength));
        attributeAt_ = at - out_.constData();
        *at++ = ' ';
        std::memcpy(at, name, length);
        at += length;
        *at++ = '=';
        *at++ = '"';
        std::memcpy(at, prefix, prefixLength);
    }
    void putNumber(int n)
    {
        char digits[12];
        char* first = digits + sizeof digits;
        unsigned magnitude = n < 0 ? 0u - unsigned(n) : unsigned(n);
        do {
            *--first = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (n < 0)
            *--first = '-';
        const qsizetype length = digits + sizeof digits - first;
        std::memcpy(grow(length), first, std::size_t(length));
    }
    void closeStartTag()
    {
        if (startOpen_) {
            *grow(1) = '>';
            startOpen_ = false;
        }
    }
    void escape(const QString& value, bool attribute)
    {
        // The text goes out as UTF-8 straight into the output; one holding
        // a lone surrogate takes the conversion of QString::toUtf8, as it
        // always has. A NUL after it ends the scan below.
        char* start = room(utf8_.requiredSpace(value.size()) + 1);
        at_ = utf8_.appendToBuffer(start, value);
        if (utf8_.hasError()) {
            utf8_.resetState();
            unsavable(value);
            at_ = start;
            const QByteArray bytes = value.toUtf8();
            start = room(bytes.size() + 1);
            std::memcpy(start, bytes.constData(), std::size_t(bytes.size()));
            at_ = start + bytes.size();
        }
        if (std::memchr(start, 0xEF, std::size_t(at_ - start)))
            dropNoncharacters(start, value);
        *at_ = '\0';
        // Most texts hold nothing to escape or leave out: they stay as they
        // are. (The scan also stops at a NUL byte within the text, which is
        // left out.)
        static const char special[] = "&<>\"\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10"
                                      "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f";
        char* const plainEnd = start + std::strcspn(start, special);
        if (plainEnd == at_)
            return;
        const QByteArray rest(plainEnd, at_ - plainEnd);
        at_ = plainEnd;
        for (const char c : rest) {
            switch (c) {
            case '&': put("&amp;", 5); break;
            case '<': put("&lt;", 4); break;
            case '>': put("&gt;", 4); break;
            case '"':
                if (attribute)
                    put("&quot;", 6);
                else
                    put(&c, 1);
                break;
            case '\r': put("&#13;", 5); break;
            case '\n':
            case '\t':
                // Kept as characters in text; in attributes a reader would
                // turn them into blanks.
                if (attribute)
                    put(c == '\n' ? "&#10;" : "&#9;", c == '\n' ? 5 : 4);
                else
                    put(&c, 1);
                break;
            default:
                // Other control characters cannot stand in an XML file, not
                // even as references: a file holding one would not open again.
                if (static_cast<unsigned char>(c) >= 0x20)
                    put(&c, 1);
                else
                    unsavable(value);
            }
        }
    }

    QByteArray& out_;
    char* at_ = nullptr;  // the end of what was written
    char* end_ = nullptr; // the end of the room kept after it
    QStringEncoder utf8_ {QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<Name> stack_;
    bool startOpen_ = false;
    const char* attribute_ = nullptr; // the attribute being written
    qsizetype attributeAt_ = 0;       // where the last attribute began in the output
    std::optional<UnsavableCharacter> unsavable_;
};

} // namespace

bool IsSavedRecord(const clsDescriptor& d)
{
    if (!IsReadOnlyAccess(d.attrib))
        return true;
    return d.Class == 15 && d.Instance == 0 && d.parameter_address >= 1 && d.parameter_address <= 9;
}

namespace {
// A node of a kept module element as the file held it: elements with their
// attributes in order, texts; comments and instructions, which no reader
// takes, are left out.
void writeKept(XmlOut& x, const pugi::xml_node& node)
{
    switch (node.type()) {
    case pugi::node_element:
        x.open(node.name());
        for (const pugi::xml_attribute& a : node.attributes())
            x.attribute(a.name(), QString::fromUtf8(a.value()));
        for (const pugi::xml_node& child : node.children())
            writeKept(x, child);
        x.close();
        break;
    case pugi::node_pcdata:
    case pugi::node_cdata: x.text(QString::fromUtf8(node.value())); break;
    default: break;
    }
}

void writeSlot(XmlOut& x, int slot)
{
    const SlotTables& t = Slots();
    const QString type = t.SlotModuleType[slot];
    if (type == QLatin1String("NULL")) {
        x.open("Module");
        x.attribute("Name", QStringLiteral("No Module"));
        x.close();
        return;
    }
    x.open(slot == BusSlot ? "BCM-Module" : "Module");
    x.attribute("Name", type);
    x.attribute("ModName", t.SlotModuleName[slot]);
    const qint32 first = t.SlotFirstDescriptor[slot];
    const qint32 last = t.SlotLastDescriptor[slot];
    if (SlotModuleKept(slot)) {
        // What the file stored for a module whose driver files did not load.
        for (const pugi::xml_node& child : t.SlotKeptModule[slot]->document_element().children())
            writeKept(x, child);
    } else if (first != 0) {
        const coll_Descriptor& live = LiveDescriptors();
        const QByteArray prefix = QByteArray::number(slot - 1) + '-';
        for (qint32 n = first; n <= last; ++n) {
            const DescriptorPtr d = live.Item(n);
            if (!IsSavedRecord(*d))
                continue;
            x.open("Parameter");
            x.numberAttribute("Name", prefix, n);
            x.numberElement("Record_Number", d->Record_number);
            x.textElement("Text", d->default_value);
            x.close();
        }
    }
    x.close();
}

template <typename KeyTable, typename ValueTable>
void writeEntries(XmlOut& x, const char* element, const KeyTable& keys, const ValueTable& values)
{
    // Only where either table was written can an entry be there: a table
    // of 25,616 bits is walked over the part in use.
    const int first = std::min(keys.firstReached(), values.firstReached());
    const int last = std::max(keys.lastReached(), values.lastReached());
    for (int n = first; n <= last; ++n) {
        const QString& key = keys[n];
        const QString& value = values[n];
        if (key.isEmpty() && value.isEmpty())
            continue;
        x.open(element);
        x.numberAttribute("Name", {}, n);
        x.textElement("Key", key);
        x.textElement("Value", value);
        x.close();
    }
}

// The save error: the fixed text, then the file and why it was not saved.
void showSaveError(const QString& path, const QString& reason)
{
    ShowTrappedError(
        QStringLiteral("Error In SaveRecipe\r\n\r\n")
        + QStringLiteral("The configuration was not saved to \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

QByteArray RecipeVersionLine()
{
    return "Ver: " + QByteArray::number(RecipeMajorVersion) + ".0." + QByteArray::number(RecipeMinorVersion);
}

QByteArray BuildRecipeDocument(const QDate& date, std::optional<UnsavableCharacter>* unsavable)
{
    QByteArray out;
    out.reserve(64 * 1024);
    out += "<!--";
    out += RecipeProductName;
    out += "\r\n" + RecipeVersionLine();
    out += "\r\nDate:" + date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n";
    out += "-->\r\n";

    XmlOut x(out);
    x.open("QRV6827");
    for (int s = FirstSlot; s <= BusSlot; ++s)
        writeSlot(x, s);

    const DataAssemblyTables& a = Assemblies();
    x.open("DataAssemblies");
    x.attribute("Name", SavedAssembliesName());
    x.attribute("ModName", QStringLiteral("DAssemblies"));
    x.open("RDA");
    x.attribute("Name", QStringLiteral("ReadDAssemblies"));
    writeEntries(x, "ReadWord", a.ReadWordKey, a.ReadWordValue);
    writeEntries(x, "ReadBit", a.ReadBitKey, a.ReadBitValue);
    x.close();
    x.open("WDA");
    x.attribute("Name", QStringLiteral("WriteDAssemblies"));
    writeEntries(x, "WriteWord", a.WriteWordKey, a.WriteWordValue);
    writeEntries(x, "WriteBit", a.WriteBitKey, a.WriteBitValue);
    x.close();
    x.close();

    const auto& monitor = State().trvReadParams;
    if (!monitor)
        throw Failure::objectRequired();
    x.open("MonitorParameters");
    x.attribute("Name", SavedMonitorListName());
    x.attribute("ModName", QStringLiteral("MonParameters"));
    const auto& nodes = monitor->nodes();
    for (int c = 3; c <= nodes.size(); ++c) {
        const MonitorEntry& node = nodes[c - 1];
        if (IsFreeMonitorKey(node.key))
            continue;
        x.open("MonParams");
        x.numberAttribute("Name", {}, c - 2);
        x.textElement("Key", node.key);
        x.textElement("Value", node.text);
        x.close();
    }
    x.close();

    x.close();
    x.finish();
    if (unsavable)
        *unsavable = x.unsavable();
    out += "\r\n";
    return out;
}

bool SaveRecipe(const QString& path)
{
    QByteArray bytes;
    std::optional<UnsavableCharacter> unsavable;
    try {
        bytes = BuildRecipeDocument(QDate::currentDate(), &unsavable);
    } catch (const Failure& f) {
        showSaveError(path, QStringLiteral("the configuration could not be read (%1)").arg(f.description()));
        return false;
    } catch (const std::exception& e) {
        showSaveError(path,
                      QStringLiteral("the configuration could not be read (%1)").arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (unsavable) {
        showSaveError(
            path,
            QStringLiteral("%1 holds %2").arg(unsavable->place, Xml::unsavableCharacterText(unsavable->character)));
        return false;
    }
    const WholeFile::Outcome written = WholeFile::write(path, bytes);
    if (!written) {
        showSaveError(path, written.reason);
        return false;
    }
    // The file now holds this configuration: a later save over it asks when
    // another program changed it since.
    Documents().OwnFile = FingerprintOf(path, bytes);
    // The file is saved: a missing status text does not make it a failure.
    try {
        CallHook(Documents().host.setStatusText, "setStatusText", LangText(QStringLiteral("SAV3")));
    } catch (const std::exception&) {
    }
    return true;
}
