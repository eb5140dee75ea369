#include "drivers/DriverDocument.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

namespace {

QString variant() { return State().locale.NumberFormatFolder; }

bool plainDigits(const QString& r)
{
    if (r.isEmpty())
        return false;
    for (QChar c : r)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString DriverFile(const QString& moduleId)
{
    return Paths::appFile(QStringLiteral("\\data\\drivers\\") + moduleId + QLatin1Char('/') + variant()
                          + QLatin1Char('/') + moduleId + QStringLiteral("_drv_") + variant().toLower()
                          + QStringLiteral(".xml"));
}

QString DriverValueListFile(const QString& moduleId)
{
    return Paths::appFile(QStringLiteral("\\data\\Drivers\\") + moduleId + QLatin1Char('\\') + variant()
                          + QLatin1Char('\\') + moduleId + QStringLiteral("_prmv_") + variant()
                          + QStringLiteral(".xml"));
}

QString DriverRecordName(const QString& moduleId) { return moduleId + QStringLiteral("_drv_") + variant().toLower(); }

QVector<pugi::xml_node> ElementsNamed(const pugi::xml_document& doc, const std::string& name)
{
    QVector<pugi::xml_node> out;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return out;
    // Iterative pre-order walk below the root element.
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_element && name == n.name())
            out.push_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling() && n != root)
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.next_sibling();
    }
    return out;
}

QString RequiredChild(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = record.child(name);
    if (!child)
        throw Failure(Failure::ObjectRequired,
                      QStringLiteral("Record without element %1").arg(QString::fromUtf8(name)));
    return Xml::text(child);
}

QString RequiredChild(const pugi::xml_node& record, const QString& name)
{
    const std::string n = name.toStdString();
    return RequiredChild(record, n.c_str());
}

void CheckQueryOperand(const QString& field, const QString& r)
{
    if (plainDigits(r))
        return;
    try {
        pugi::xpath_query q((field + QLatin1Char('=') + r).toStdString().c_str());
        (void)q;
    } catch (const pugi::xpath_exception&) {
        throw Failure(Failure::InvalidProcedureCall,
                      QStringLiteral("The record number \"%1\" cannot be looked up").arg(r));
    }
}

bool DriverDocument::load(const QString& moduleId, bool report)
{
    moduleId_ = moduleId;
    doc_ = std::make_shared<pugi::xml_document>();
    records_.clear();
    byNumber_.clear();
    const bool ok = Paths::isPlainName(moduleId) && Xml::load(*doc_, DriverFile(moduleId));
    if (!ok) {
        if (report)
            Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
        return false;
    }
    index();
    return true;
}

void DriverDocument::adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId)
{
    moduleId_ = moduleId;
    doc_ = std::move(doc);
    index();
}

void DriverDocument::index()
{
    records_ = ElementsNamed(*doc_, DriverRecordName(moduleId_).toStdString());
    byNumber_.clear();
    for (const pugi::xml_node& r : records_) {
        const pugi::xml_node n = r.child("Record_Number");
        if (n)
            byNumber_[Xml::text(n)].push_back(r);
    }
}

const QVector<pugi::xml_node>& DriverDocument::recordsNumbered(const QString& r) const
{
    static const QVector<pugi::xml_node> none;
    CheckQueryOperand(QStringLiteral("Record_Number"), r);
    const auto it = byNumber_.constFind(r);
    return it == byNumber_.cend() ? none : it.value();
}
