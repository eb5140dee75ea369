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
    for (;;) {
        if (searched == QLatin1String("#"))
            return false;
        const int s = searched.indexOf(QLatin1Char(';'));
        const int r = returned.indexOf(QLatin1Char(';'));
        if (s < 0 || r < 0)
            throw Failure::invalidArgument();
        if (searched.left(s) == wanted) {
            result = returned.left(r);
            return true;
        }
        searched.remove(0, s + 1);
        returned.remove(0, r + 1);
    }
}

ValueListDocument::ValueListDocument(const QString& moduleId, bool report)
{
    loaded_ = Paths::isPlainName(moduleId) && file_.load(ValueListFile(moduleId));
    if (!loaded_) {
        if (report)
            Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
        return;
    }
    records_ = Xml::elementsNamed(file_.doc.document_element(), Xml::utf8(ValueListRecordName(moduleId)).c_str());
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

void ValueListDocument::indexByText() const
{
    byTextBuilt_ = true;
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

QString ValueListDocument::lookup(const QString& recordNumber, const QString& wanted, bool byCode,
                                  const QString& location) const
{
    if (!loaded_)
        return QString();
    try {
        if (!byTextBuilt_)
            indexByText();
        // The first record of that number; a record without a number met
        // before it is a failure, as a walk over the records would meet it.
        const qsizetype i = byText_.value(recordNumber, -1);
        if (firstWithoutNumber_ >= 0 && (i < 0 || firstWithoutNumber_ < i))
            throw Failure::objectRequired();
        if (i < 0)
            return QString();
        const QString descriptions = requiredChild(records_[i], "Value_Description");
        const QString codes = requiredChild(records_[i], "Value_List");
        QString found;
        if (byCode ? WalkValueList(codes, descriptions, wanted, found)
                   : WalkValueList(descriptions, codes, wanted, found))
            return found;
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

namespace {

// The number a record query's comparison reads from a text: blanks around,
// an optional minus, digits with an optional "." fraction; NaN for anything
// else.
double queryNumber(const QString& text)
{
    // The common case: a plain record number.
    if (!text.isEmpty() && text.size() <= 9) {
        qint32 v = 0;
        bool digits = true;
        for (const QChar c : text) {
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits)
            return v;
    }
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nan("");
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            return std::nan("");
    }
    return digits ? t.toDouble() : std::nan("");
}

} // namespace

void ValueListDocument::indexByNumber() const
{
    byNumberBuilt_ = true;
    // A record answers a query for the number of any of its
    // CM_Record_Number elements.
    for (qsizetype i = 0; i < records_.size(); ++i) {
        for (pugi::xml_node n = records_[i].child("CM_Record_Number"); n; n = n.next_sibling("CM_Record_Number")) {
            const double key = queryNumber(Xml::text(n));
            if (std::isnan(key))
                continue;
            QVector<qsizetype>& at = byNumber_[key];
            if (at.isEmpty() || at.back() != i)
                at.push_back(i);
        }
    }
}

QString ValueListDocument::code(const QString& recordNumber, const QString& shown) const
{
    const double key = queryNumber(recordNumber);
    if (std::isnan(key)) {
        CheckQueryOperand(QStringLiteral("CM_Record_Number"), recordNumber);
        return QString();
    }
    if (!loaded_)
        return QString();
    if (!byNumberBuilt_)
        indexByNumber();
    const auto it = byNumber_.constFind(key);
    if (it == byNumber_.cend())
        return QString();
    for (const qsizetype i : it.value()) {
        QString found;
        if (WalkValueList(RequiredChild(records_[i], "Value_Description"), RequiredChild(records_[i], "Value_List"),
                          shown, found))
            return found;
    }
    return QString();
}

QString GetComboValue(const QString& moduleId, const QString& recordNumber, const QString& deviceCode)
{
    return ValueListDocument(moduleId).value(recordNumber, deviceCode);
}

QString GetComboRaw(const QString& moduleId, const QString& recordNumber, const QString& shownText)
{
    return ValueListDocument(moduleId).raw(recordNumber, shownText);
}
