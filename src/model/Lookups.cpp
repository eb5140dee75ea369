#include "model/Lookups.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include "platform/Prompt.h"

#include <pugixml.hpp>
#include <cmath>

namespace {

QString folder() { return State().locale.NumberFormatFolder; }

QString requiredChild(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = record.child(name);
    if (!child)
        throw Failure::objectRequired();
    return Xml::text(child);
}

// A whole number from the DatabaseID text; blanks around and leading zeros
// do not matter. Anything else is a conversion failure.
qint64 numberOf(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw Failure::typeMismatch();
    // Checked before the conversion: a number past the 64-bit range cannot
    // be rounded into it.
    if (std::abs(d) >= 9.2e18)
        throw Failure::overflow();
    return qRound64(d);
}

} // namespace

QString DriverLookupFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + folder() + QStringLiteral("\\driver_lookup.xml"));
}

QString ClassLookupFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + folder() + QStringLiteral("\\Class_Lookup.xml"));
}

QString DriverFolder(const QString& moduleId)
{
    return Paths::appFile(QStringLiteral("\\data\\Drivers\\") + moduleId);
}

QString ValueListFile(const QString& moduleId)
{
    // Names match without regard to case; the installed spelling is found
    // without a folder search.
    return Paths::appFile(QStringLiteral("\\data\\Drivers\\") + moduleId + QLatin1Char('\\') + folder()
                          + QLatin1Char('\\') + moduleId + QStringLiteral("_prmv_") + folder()
                          + QStringLiteral(".xml"));
}

QString ValueListRecordName(const QString& moduleId)
{
    return moduleId + QStringLiteral("_prmv_") + folder().toLower();
}

QString GetModuleNameFromLookup(qint16 moduleTypeCode, bool busModule)
{
    pugi::xml_document doc;
    if (!Xml::loadOrReport(doc, DriverLookupFile()))
        return QStringLiteral("NULL");
    const QString role = busModule ? QStringLiteral("Bus Module") : QStringLiteral("Loop Module");
    QString result = QStringLiteral("NULL");
    for (const pugi::xml_node& record : Xml::elementsNamed(doc.document_element(), "driver_lookup")) {
        const QString id = requiredChild(record, "DatabaseID");
        const QString type = requiredChild(record, "Module_Type");
        if (numberOf(id) == moduleTypeCode && type == role)
            return requiredChild(record, "Module_Name");
    }
    return result;
}

QString Load_Driver_Lookup(const QString& moduleId, const QString& elementName)
{
    QString result;
    pugi::xml_document doc;
    if (!Xml::loadOrReport(doc, DriverLookupFile()))
        return QString();
    const std::string element = Xml::utf8(elementName);
    try {
        for (const pugi::xml_node& record : Xml::elementsNamed(doc.document_element(), "driver_lookup"))
            if (requiredChild(record, "Module_Name") == moduleId)
                result = requiredChild(record, element.c_str());
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoad_Driver_Lookup"));
    }
    return result;
}

bool WalkValueList(QString searched, QString returned, const QString& wanted, QString& result)
{
    // Views into the two lists: no entry is copied until the match.
    QStringView s(searched), r(returned);
    for (;;) {
        if (s == u"#")
            return false;
        const qsizetype i = s.indexOf(QLatin1Char(';'));
        const qsizetype j = r.indexOf(QLatin1Char(';'));
        if (i < 0 || j < 0)
            throw Failure::invalidArgument();
        if (s.left(i) == wanted) {
            result = r.left(j).toString();
            return true;
        }
        s = s.mid(i + 1);
        r = r.mid(j + 1);
    }
}

ValueListDocument::ValueListDocument(const QString& moduleId, bool report)
{
    if (Paths::isPlainName(moduleId))
        file_ = Xml::parsedFile(ValueListFile(moduleId));
    loaded_ = file_ && file_->loaded();
    if (!loaded_) {
        if (report)
            Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
        return;
    }
    records_ = Xml::elementsNamed(file_->doc.document_element(), Xml::utf8(ValueListRecordName(moduleId)).c_str());
}

std::shared_ptr<const ValueListDocument> ValueListDocument::open(const QString& moduleId)
{
    auto lists = FileScope::shared<ValueListDocument>(moduleId + QLatin1Char('\n') + folder(), [&] {
        return std::make_shared<ValueListDocument>(moduleId, false);
    });
    if (!lists->loaded())
        Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
    return lists;
}

void ValueListDocument::index() const
{
    indexed_ = true;
    for (qsizetype i = 0; i < records_.size(); ++i) {
        const pugi::xml_node n = records_[i].child("CM_Record_Number");
        if (!n) {
            if (firstWithoutNumber_ < 0)
                firstWithoutNumber_ = i;
            continue;
        }
        const QString text = Xml::text(n);
        if (!byText_.contains(text))
            byText_.insert(text, i);
    }
}

pugi::xml_node ValueListDocument::record(const QString& recordNumber) const
{
    if (!indexed_)
        index();
    // The first record of that number; a record without a number met before
    // it fails, as a walk over the records would meet it.
    const qsizetype i = byText_.value(recordNumber, -1);
    if (firstWithoutNumber_ >= 0 && (i < 0 || firstWithoutNumber_ < i))
        throw Failure::objectRequired();
    return i < 0 ? pugi::xml_node() : records_[i];
}

QString ValueListDocument::lookup(const QString& recordNumber, const QString& wanted, bool byCode,
                                  const QString& location) const
{
    if (!loaded_)
        return QString();
    try {
        const pugi::xml_node found = record(recordNumber);
        if (!found)
            return QString();
        // The record's two lists, read once per record for the operation.
        auto lists = lists_.find(found.internal_object());
        if (lists == lists_.end())
            lists = lists_.insert(found.internal_object(),
                                  {requiredChild(found, "Value_Description"), requiredChild(found, "Value_List")});
        const QString& descriptions = lists->first;
        const QString& codes = lists->second;
        QString result;
        if (byCode ? WalkValueList(codes, descriptions, wanted, result)
                   : WalkValueList(descriptions, codes, wanted, result))
            return result;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, location);
    }
    return QString();
}

QString ValueListDocument::raw(const QString& recordNumber, const QString& shownText) const
{
    return lookup(recordNumber, shownText, false, QStringLiteral("ErrGetComboRawHandler"));
}

QString ValueListDocument::value(const QString& recordNumber, const QString& deviceCode) const
{
    return lookup(recordNumber, deviceCode, true, QStringLiteral("ErrGetComboValueHandler"));
}

QString GetComboValue(const QString& moduleId, const QString& recordNumber, const QString& deviceCode)
{
    return ValueListDocument(moduleId).value(recordNumber, deviceCode);
}

QString GetComboRaw(const QString& moduleId, const QString& recordNumber, const QString& shownText)
{
    return ValueListDocument(moduleId).raw(recordNumber, shownText);
}
