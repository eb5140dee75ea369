#include "drivers/ParameterListDocument.h"

#include "model/Descriptor.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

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

// The same for a number text as the file holds it (UTF-8).
std::optional<double> numberIn(const char* stored)
{
    if (qint64 plain = 0; ReadPlainDigits(stored, plain))
        return double(plain);
    return numberIn(QString::fromUtf8(stored));
}

std::optional<QString> childIfPresent(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = record.child(name);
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

// The module's parameter-list file parsed (within an open FileScope, the
// operation's one parse); null when it does not load. Whether it loads needs
// no more than this: its records are read only where a view or a report
// names a parameter.
std::shared_ptr<XmlFileDocument> parsedList(const QString& moduleId)
{
    if (!Paths::isPlainName(moduleId))
        return nullptr;
    // Asked for every module of an open: the file's path is resolved once
    // within the operation too.
    struct Parse {
        std::shared_ptr<XmlFileDocument> file;
    };
    const auto parse = FileScope::shared<Parse>(moduleId + QLatin1Char('\n') + variant(), [&] {
        return std::make_shared<Parse>(Parse {Xml::parsedFile(ParameterListFile(moduleId))});
    });
    return parse->file && parse->file->loaded() ? parse->file : nullptr;
}

} // namespace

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
    records_.clear();
    entries_.clear();
    byText_ = {};
    byValue_ = {};
    const auto file = parsedList(moduleId);
    if (!file) {
        if (report)
            Xml::reportLoadFailureNaming(ParameterListFile(moduleId));
        return false;
    }
    file_ = file;
    const std::string name = ParameterListRecordName(moduleId).toStdString();
    const QVector<pugi::xml_node> records = Xml::elementsNamed(file->doc.document_element(), name.c_str(), false);
    records_.reserve(std::size_t(records.size()));
    for (const pugi::xml_node& record : records) {
        const pugi::xml_node number = record.child("CM_Record_Number");
        if (!number)
            continue; // a record without a number is never found
        const int i = int(records_.size());
        records_.emplace_back(record, number);
        const char* text = number.child_value();
        if (int& first = byText_[text]; first == 0)
            first = i + 1;
        if (const auto v = numberIn(text))
            if (int& first = byValue_[*v]; first == 0)
                first = i + 1;
    }
    entries_.resize(records_.size());
    loaded_ = true;
    return true;
}

const ParameterListDocument::Entry* ParameterListDocument::entry(int i) const
{
    std::optional<Entry>& e = entries_[std::size_t(i)];
    if (!e) {
        const auto& [record, number] = records_[std::size_t(i)];
        e = Entry {Xml::text(number), childIfPresent(record, "Param_Screen_Text"),
                   childIfPresent(record, "Parameter_Units")};
    }
    return &*e;
}

const ParameterListDocument::Entry* ParameterListDocument::byText(const QString& r) const
{
    const int* first = byText_.find(r);
    return first ? entry(*first - 1) : nullptr;
}

const ParameterListDocument::Entry* ParameterListDocument::byValue(const QString& r) const
{
    const auto v = numberIn(r);
    if (!v)
        return nullptr;
    const int* first = byValue_.find(*v);
    return first ? entry(*first - 1) : nullptr;
}

QString ParameterNames::of(qint16 slot, const clsDescriptor& d)
{
    auto& list = lists_[slot];
    if (!list)
        list = ParameterListDocument::open(Slots().SlotModuleType[slot]);
    const QString record = QString::number(d.Record_number);
    const ParameterListDocument::Entry* e = list->loaded() ? list->byValue(record) : nullptr;
    const QString text = e && e->screenText ? *e->screenText : QString();
    QString name = Slots().SlotModuleName[slot] + QStringLiteral(" (slot %1), record %2").arg(slot).arg(record);
    if (!text.isEmpty())
        name += QLatin1Char(' ') + text;
    return name;
}
