#include "documents/RecipeWriter.h"
#include "documents/DocumentState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace {

// A small streaming XML writer: no declaration, no indentation, UTF-8,
// attributes in the order given, empty elements as <Name/>.
class XmlOut {
public:
    explicit XmlOut(QByteArray& out) : out_(out) {}

    void open(const char* name)
    {
        closeStartTag();
        out_ += '<';
        out_ += name;
        stack_.push_back(name);
        startOpen_ = true;
    }
    void attribute(const char* name, const QString& value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escape(value, true);
        out_ += '"';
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
        const char* name = stack_.back();
        stack_.pop_back();
        if (startOpen_) {
            out_ += "/>";
            startOpen_ = false;
            return;
        }
        out_ += "</";
        out_ += name;
        out_ += '>';
    }
    // An element holding only text.
    void textElement(const char* name, const QString& value)
    {
        open(name);
        text(value);
        close();
    }

private:
    void closeStartTag()
    {
        if (startOpen_) {
            out_ += '>';
            startOpen_ = false;
        }
    }
    void escape(const QString& value, bool attribute)
    {
        const QByteArray utf8 = value.toUtf8();
        // Most texts hold nothing to escape or leave out: they go out whole.
        // (The library's scan also stops at a NUL byte, which is left out.)
        static const char special[] = "&<>\"\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10"
                                      "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f";
        const qsizetype plain = qsizetype(std::strcspn(utf8.constData(), special));
        out_.append(utf8.constData(), plain);
        for (const char c : QByteArrayView(utf8).sliced(plain)) {
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            case '"':
                if (attribute)
                    out_ += "&quot;";
                else
                    out_ += c;
                break;
            case '\r': out_ += "&#13;"; break;
            case '\n':
            case '\t':
                // Kept as characters in text; in attributes a reader would
                // turn them into blanks.
                if (attribute)
                    out_ += c == '\n' ? "&#10;" : "&#9;";
                else
                    out_ += c;
                break;
            default:
                // Other control characters cannot stand in an XML file, not
                // even as references: a file holding one would not open again.
                if (static_cast<unsigned char>(c) >= 0x20)
                    out_ += c;
            }
        }
    }

    QByteArray& out_;
    std::vector<const char*> stack_;
    bool startOpen_ = false;
};

} // namespace

bool IsSavedRecord(const clsDescriptor& d)
{
    if (d.attrib != QLatin1String("RO"))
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
        const QString prefix = QString::number(slot - 1) + QLatin1Char('-');
        for (qint32 n = first; n <= last; ++n) {
            const DescriptorPtr d = live.Item(n);
            if (!IsSavedRecord(*d))
                continue;
            x.open("Parameter");
            x.attribute("Name", prefix + QString::number(n));
            x.textElement("Record_Number", QString::number(d->Record_number));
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
        x.attribute("Name", QString::number(n));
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

QByteArray BuildRecipeDocument(const QDate& date)
{
    QByteArray out;
    out.reserve(64 * 1024);
    out += "<!--";
    out += RecipeProductName;
    out += "\r\nVer: " + QByteArray::number(RecipeMajorVersion) + ".0." + QByteArray::number(RecipeMinorVersion);
    out += "\r\nDate:" + date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n";
    out += "-->\r\n";

    XmlOut x(out);
    x.open("QRV6827");
    for (int s = FirstSlot; s <= BusSlot; ++s)
        writeSlot(x, s);

    const QString busType = Slots().SlotModuleType[BusSlot];
    const DataAssemblyTables& a = Assemblies();
    x.open("DataAssemblies");
    x.attribute("Name", busType);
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
    x.attribute("Name", busType);
    x.attribute("ModName", QStringLiteral("MonParameters"));
    const auto& nodes = monitor->nodes();
    for (int c = 3; c <= nodes.size(); ++c) {
        const MonitorEntry& node = nodes[c - 1];
        if (node.key.contains(QLatin1String("MonPar")))
            continue;
        x.open("MonParams");
        x.attribute("Name", QString::number(c - 2));
        x.textElement("Key", node.key);
        x.textElement("Value", node.text);
        x.close();
    }
    x.close();

    x.close();
    out += "\r\n";
    return out;
}

bool SaveRecipe(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = BuildRecipeDocument(QDate::currentDate());
    } catch (const Failure& f) {
        showSaveError(path, QStringLiteral("the configuration could not be read (%1)").arg(f.description()));
        return false;
    } catch (const std::exception& e) {
        showSaveError(path,
                      QStringLiteral("the configuration could not be read (%1)").arg(QString::fromUtf8(e.what())));
        return false;
    }
    const WholeFile::Outcome written = WholeFile::write(path, bytes);
    if (!written) {
        showSaveError(path, written.reason);
        return false;
    }
    // The file is saved: a missing status text does not make it a failure.
    try {
        CallHook(Documents().host.setStatusText, "setStatusText", LangText(QStringLiteral("SAV3")));
    } catch (const std::exception&) {
    }
    return true;
}
