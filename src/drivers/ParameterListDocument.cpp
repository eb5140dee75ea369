#include "drivers/ParameterListDocument.h"

#include "model/Descriptor.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/KeptParse.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QStringBuilder>

#include <charconv>
#include <cmath>

namespace {

QString variant() { return State().locale.NumberFormatFolder; }

// The number a record query sees in a text (RecordQueryNumber); a text
// whose number lies past the range of a double has none.
std::optional<double> numberIn(const QString& text)
{
    const double v = RecordQueryNumber(text);
    if (!std::isfinite(v))
        return std::nullopt;
    return v == 0 ? 0.0 : v; // -0 and 0 are one key
}

// The same for a number text as the file holds it (UTF-8): plain digits,
// the common case, read in place.
inline std::optional<double> numberIn(const char* stored)
{
    if (qint64 plain = 0; ReadPlainDigits(stored, plain))
        return double(plain);
    return numberIn(QString::fromUtf8(stored));
}

std::optional<QString> childIfPresent(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = Xml::child(record, name);
    if (!child)
        return std::nullopt;
    return Xml::text(child);
}

} // namespace

QString ParameterListFile(const QString& moduleId)
{
    return DriverVariantFile(moduleId, moduleId + QStringLiteral("_pl_") + variant() + QStringLiteral(".xml"));
}

QString ParameterListRecordName(const QString& moduleId)
{
    return moduleId + QStringLiteral("_pl_") + variant().toLower();
}

namespace {

// A parse of the module's parameter-list file with the path it was read
// from.
struct ListParse {
    QString path;
    std::shared_ptr<XmlFileDocument> file;
};

QString listKey(const QString& moduleId) { return moduleId + QLatin1Char('\n') + variant(); }

// The module's parameter-list file parsed (within an open FileScope, the
// operation's one parse, kept for the run while the file stands unchanged:
// every open asks whether it loads); null when it does not load. Whether it
// loads needs no more than this: its records are read only where a view or a
// report names a parameter.
std::shared_ptr<XmlFileDocument> parsedList(const QString& moduleId)
{
    if (!Paths::isPlainName(moduleId))
        return nullptr;
    // Asked for every module of an open: the file's path is resolved once
    // within the operation too.
    const auto parse = FileScope::shared<ListParse>(listKey(moduleId), [&] {
        QString path = ParameterListFile(moduleId);
        auto file = Xml::keptParse(path);
        return std::make_shared<ListParse>(ListParse {std::move(path), std::move(file)});
    });
    return parse->file && parse->file->loaded() ? parse->file : nullptr;
}

} // namespace

QString ParameterListFileRead(const QString& moduleId)
{
    const std::shared_ptr<ListParse> read = FileScope::made<ListParse>(listKey(moduleId));
    return read ? read->path : ParameterListFile(moduleId);
}

QString ModuleFileThatDoesNotLoad(const QString& moduleId)
{
    if (!DriverDocument::open(moduleId, false)->loaded())
        return DriverFile(moduleId);
    if (!ValueListRecords::open(moduleId)->loaded())
        return ValueListFile(moduleId);
    if (!parsedList(moduleId))
        return ParameterListFile(moduleId);
    return {};
}

bool SlotModuleShownAlone(qint16 slot) { return SlotModuleLeftOut(slot) || !parsedList(Slots().SlotModuleType[slot]); }

std::shared_ptr<const ParameterListDocument> ParameterListDocument::open(const QString& moduleId)
{
    return FileScope::shared<ParameterListDocument>(moduleId + QLatin1Char('\n') + variant(), [&] {
        auto made = std::make_shared<ParameterListDocument>();
        made->load(moduleId, false);
        return made;
    });
}

bool ParameterListDocument::load(const QString& moduleId, bool report)
{
    moduleId_ = moduleId;
    loaded_ = false;
    file_ = nullptr;
    root_ = next_ = {};
    records_.clear();
    entries_.clear();
    textsIndexed_ = false;
    byText_ = {};
    valuesIndexed_ = 0;
    byValue_ = {};
    const auto file = parsedList(moduleId);
    if (!file) {
        if (report)
            Xml::reportLoadFailureNaming(ParameterListFile(moduleId));
        return false;
    }
    file_ = file;
    recordName_ = ParameterListRecordName(moduleId).toStdString();
    root_ = file->doc.document_element();
    next_ = root_.first_child();
    records_.reserve(128); // a module's list holds some dozens of records
    loaded_ = true;
    return true;
}

bool ParameterListDocument::walkOn() const
{
    // Records lie at any depth; a record inside another is not one of the
    // list's.
    while (const pugi::xml_node record = Xml::nextElementNamed(root_, next_, recordName_.c_str())) {
        const pugi::xml_node number = Xml::child(record, "CM_Record_Number");
        if (!number)
            continue; // a record without a number is never found
        records_.push_back({record, number, number.child_value()});
        return true;
    }
    return false;
}

const ParameterListDocument::Entry* ParameterListDocument::entry(int i) const
{
    if (entries_.size() <= std::size_t(i))
        entries_.resize(records_.capacity());
    std::unique_ptr<Entry>& e = entries_[std::size_t(i)];
    if (!e) {
        const Listed& listed = records_[std::size_t(i)];
        e = std::make_unique<Entry>(Entry {Xml::text(listed.number), childIfPresent(listed.record, "Param_Screen_Text"),
                                           childIfPresent(listed.record, "Parameter_Units")});
    }
    return e.get();
}

const ParameterListDocument::Entry* ParameterListDocument::byText(const QString& r) const
{
    if (!loaded_)
        return nullptr;
    if (!textsIndexed_) {
        while (walkOn()) {
        }
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (int& first = byText_[records_[i].numberText]; first == 0)
                first = int(i) + 1;
        textsIndexed_ = true;
    }
    const int* first = byText_.find(r);
    return first ? entry(*first - 1) : nullptr;
}

const ParameterListDocument::Entry* ParameterListDocument::byValue(const QString& r) const
{
    const auto v = numberIn(r);
    return v ? byValue(*v) : nullptr;
}

const ParameterListDocument::Entry* ParameterListDocument::byValue(double v) const
{
    const int i = positionByValue(v);
    return i < 0 ? nullptr : entry(i);
}

std::optional<ParameterListDocument::StoredEntry> ParameterListDocument::storedByValue(const char* r) const
{
    const auto v = numberIn(r);
    const int i = v ? positionByValue(*v) : -1;
    if (i < 0)
        return std::nullopt;
    const Listed& listed = records_[std::size_t(i)];
    const pugi::xml_node screen = Xml::child(listed.record, "Param_Screen_Text");
    return StoredEntry {listed.numberText, screen ? screen.child_value() : nullptr, i};
}

const char* ParameterListDocument::screenTextByValue(double v) const
{
    // The text an entry's screen text is made of.
    const int i = positionByValue(v);
    return i < 0 ? "" : Xml::child(records_[std::size_t(i)].record, "Param_Screen_Text").child_value();
}

int ParameterListDocument::positionByValue(double v) const
{
    if (!loaded_ || !std::isfinite(v))
        return -1;
    if (v == 0)
        v = 0; // -0 and 0 are one key
    if (const int* first = byValue_.find(v))
        return *first - 1;
    // Not among the records indexed so far: index on, in document order, up
    // to the first record of that number.
    while (valuesIndexed_ < records_.size() || walkOn()) {
        const int i = int(valuesIndexed_++);
        const auto n = numberIn(records_[std::size_t(i)].numberText);
        if (!n)
            continue;
        if (int& first = byValue_[*n]; first == 0) {
            first = i + 1;
            if (*n == v)
                return i;
        }
    }
    return -1;
}

QString ParameterNames::of(qint16 slot, const clsDescriptor& d)
{
    const QString& type = Slots().SlotModuleType[slot];
    std::shared_ptr<const ParameterListDocument> own;
    auto& list = slot >= 0 && std::size_t(slot) < lists_.size() ? lists_[std::size_t(slot)] : own;
    if (!list)
        list = ParameterListDocument::open(type);
    const char* text = list->screenTextByValue(double(d.Record_number));
    // The numbers are written in place: the name is made in one piece.
    char slotDigits[8], recordDigits[8];
    const auto digits = [](char* out, qint16 n) { return QLatin1String(out, std::to_chars(out, out + 8, n).ptr); };
    return Slots().SlotModuleName[slot] % QLatin1String(" (slot ") % digits(slotDigits, slot)
           % QLatin1String("), record ") % digits(recordDigits, d.Record_number) % QLatin1String(*text ? " " : "")
           % text; // UTF-8
}
