#include "drivers/DriverDocument.h"

#include "drivers/DriverRecordFields.h"
#include "drivers/NumberText.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/KeptParse.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <algorithm>

namespace {

QString variant() { return State().locale.NumberFormatFolder; }

// The value of a record number written as plain digits without a leading
// zero (so that equal values mean equal texts); -1 for any other text.
qint64 plainValue(QStringView r)
{
    qint64 v = 0;
    return ReadPlainRecordNumber(r, v) ? v : -1;
}

} // namespace

QString DriverFile(const QString& moduleId)
{
    // Names are matched without regard to case; this spelling is the one
    // the installed files use, which finds them without a folder search. An
    // id that is no plain folder name names no installed file: its path is
    // never resolved.
    return DriverVariantFile(moduleId, moduleId + QStringLiteral("_drv_") + variant() + QStringLiteral(".xml"));
}

QString DriverFileRead(const QString& moduleId)
{
    const std::shared_ptr<DriverDocument> read =
        FileScope::made<DriverDocument>(moduleId + QLatin1Char('\n') + variant());
    return read && !read->path().isEmpty() ? read->path() : DriverFile(moduleId);
}

QString DriverRecordName(const QString& moduleId) { return moduleId + QStringLiteral("_drv_") + variant().toLower(); }

double RecordNumberOf(const pugi::xml_node& record)
{
    // Plain digits are read without making a text of them.
    if (const pugi::xml_node n = Xml::child(record, "Record_Number")) {
        qint64 v = 0;
        if (ReadPlainDigits(n.child_value(), v))
            return double(v);
    }
    return ReadAsNumber(RequiredChild(record, "Record_Number"));
}

QVector<pugi::xml_node> ElementsNamed(const pugi::xml_document& doc, const std::string& name)
{
    // The fields of a record are not searched for further records.
    return Xml::elementsNamed(doc.document_element(), name.c_str(), false);
}

DriverDocument::DriverDocument() = default;
DriverDocument::~DriverDocument() = default;

std::shared_ptr<const DriverDocument> DriverDocument::open(const QString& moduleId, bool report)
{
    auto driver = FileScope::shared<DriverDocument>(moduleId + QLatin1Char('\n') + variant(), [&] {
        auto made = std::make_shared<DriverDocument>();
        made->load(moduleId, false);
        return made;
    });
    if (!driver->loaded() && report)
        Xml::reportLoadFailure(DriverFile(moduleId));
    return driver;
}

bool DriverDocument::load(const QString& moduleId, bool report)
{
    moduleId_ = moduleId;
    loaded_ = false;
    // Within an operation, the operation's parse of the file, kept for the
    // run while the file stands unchanged (every open reads it).
    path_ = Paths::isPlainName(moduleId) ? DriverFile(moduleId) : QString();
    file_ = path_.isEmpty() ? std::make_shared<XmlFileDocument>() : Xml::keptParse(path_);
    // The document lives inside the file holder.
    doc_ = std::shared_ptr<pugi::xml_document>(file_, &file_->doc);
    records_.clear();
    numbers_.clear();
    numbered_.clear();
    byText_.clear();
    fields_.clear();
    children_.clear();
    indexed_ = false;
    if (!file_->loaded()) {
        if (report)
            Xml::reportLoadFailure(DriverFile(moduleId));
        return false;
    }
    index();
    loaded_ = true;
    return true;
}

void DriverDocument::adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId)
{
    moduleId_ = moduleId;
    path_.clear();
    doc_ = std::move(doc);
    loaded_ = doc_ != nullptr;
    index();
}

void DriverDocument::index()
{
    records_ = ElementsNamed(*doc_, DriverRecordName(moduleId_).toStdString());
    numbers_.clear();
    numbered_.clear();
    byText_.clear();
    fields_.clear();
    children_.clear();
    indexed_ = false;
}

void DriverDocument::indexNumbers() const
{
    std::vector<std::pair<qint64, pugi::xml_node>> plain;
    plain.reserve(size_t(records_.size()));
    for (const pugi::xml_node& rec : records_) {
        const pugi::xml_node n = Xml::child(rec, "Record_Number");
        if (!n)
            continue;
        // Plain ASCII digits are read where they lie; any other text as text.
        qint64 v = 0;
        if (ReadPlainRecordNumber(n.child_value(), v))
            plain.emplace_back(v, rec);
        else
            byText_[Xml::text(n)].push_back(rec);
    }
    // Files mostly number their records in order; the sort is stable, so
    // the records of one number stay in document order.
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(plain.begin(), plain.end(), byNumber))
        std::stable_sort(plain.begin(), plain.end(), byNumber);
    numbers_.reserve(plain.size());
    numbered_.reserve(plain.size());
    for (const auto& [v, rec] : plain) {
        numbers_.push_back(v);
        numbered_.push_back(rec);
    }
    indexed_ = true;
}

DriverRecords DriverDocument::recordsNumbered(QStringView r) const
{
    CheckQueryOperand(QStringLiteral("Record_Number"), r);
    if (!indexed_)
        indexNumbers();
    const qint64 v = plainValue(r);
    if (v >= 0) {
        const auto [from, to] = std::equal_range(numbers_.cbegin(), numbers_.cend(), v);
        return DriverRecords(numbered_.data() + (from - numbers_.cbegin()), to - from);
    }
    const auto it = byText_.constFind(r.toString());
    return it == byText_.cend() ? DriverRecords() : DriverRecords(it->constData(), it->size());
}

const RecordFields* DriverDocument::recordFields() const
{
    if (fields_.empty()) {
        fields_.reserve(size_t(records_.size()));
        for (const pugi::xml_node& record : records_)
            fields_.emplace_back(record);
    }
    return fields_.data();
}

const RecordFields* DriverDocument::recordFieldsRead() const { return fields_.empty() ? nullptr : fields_.data(); }

pugi::xml_node DriverDocument::childOf(const pugi::xml_node& record, const QByteArray& name) const
{
    const std::pair<const void*, QByteArray> key(record.internal_object(), name);
    if (const auto it = children_.constFind(key); it != children_.cend())
        return it.value();
    const pugi::xml_node child = Xml::child(record, name.constData());
    if (child)
        children_.insert(key, child);
    return child;
}
