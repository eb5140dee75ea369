#include "platform/XmlFile.h"

#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QFile>

#include <cstring>

namespace Xml {

QString loadFailureText() { return QStringLiteral("Failed to load xml data from file."); }

bool withinDepth(const pugi::xml_document& doc)
{
    // pugixml's own walk (no recursion, one call per node); it counts the
    // document's children as depth 0, this check as depth 1.
    struct Walker : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node&) override { return depth() + 1 <= MaxDepth; }
    } walker;
    return const_cast<pugi::xml_document&>(doc).traverse(walker);
}

bool load(pugi::xml_document& doc, const QString& path, unsigned options)
{
    doc.reset();
    QFile file(Paths::resolve(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options);
    if (!result || !doc.document_element() || !withinDepth(doc)) {
        doc.reset();
        return false;
    }
    return true;
}

bool loadOrReport(pugi::xml_document& doc, const QString& path, unsigned options)
{
    if (load(doc, path, options))
        return true;
    Prompt::msgBox(loadFailureText(), Prompt::OKOnly);
    return false;
}

QString text(const pugi::xml_node& node) { return QString::fromUtf8(node.child_value()); }

QString childText(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.child(name).child_value());
}

QString innerText(const pugi::xml_node& node)
{
    auto isText = [](const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; };
    if (isText(node))
        return QString::fromUtf8(node.value());
    // Iterative pre-order walk below node: the texts of node's elements and
    // of theirs, in document order (comments and instructions hold none).
    QString out;
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (isText(cur))
            out += QString::fromUtf8(cur.value());
        else if (cur.type() == pugi::node_element && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (cur == node)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

QVector<pugi::xml_node> elementsNamed(const pugi::xml_node& node, const char* name, bool searchInsideMatches)
{
    QVector<pugi::xml_node> out;
    if (!node)
        return out;
    if (searchInsideMatches) {
        // pugixml's own walk: no recursion, and cheaper per node than a walk
        // through the node accessors.
        struct Collector : pugi::xml_tree_walker {
            const char* name;
            QVector<pugi::xml_node>& out;
            Collector(const char* n, QVector<pugi::xml_node>& o) : name(n), out(o) {}
            bool for_each(pugi::xml_node& n) override
            {
                if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0)
                    out.push_back(n);
                return true;
            }
        } collector(name, out);
        pugi::xml_node(node).traverse(collector);
        return out;
    }
    // Iterative pre-order walk below node.
    pugi::xml_node cur = node.first_child();
    while (cur) {
        const bool match = cur.type() == pugi::node_element && std::strcmp(cur.name(), name) == 0;
        if (match)
            out.push_back(cur);
        if (cur.first_child() && (searchInsideMatches || !match)) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == node)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

} // namespace Xml

namespace {

bool plainDigits(QStringView r)
{
    if (r.isEmpty())
        return false;
    for (QChar c : r)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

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

void CheckQueryOperand(const QString& field, QStringView r)
{
    if (plainDigits(r))
        return;
    try {
        pugi::xpath_query q((field + QLatin1Char('=') + r.toString()).toStdString().c_str());
        (void)q;
    } catch (const pugi::xpath_exception&) {
        throw Failure(Failure::InvalidProcedureCall,
                      QStringLiteral("The record number \"%1\" cannot be looked up").arg(r.toString()));
    }
}

bool XmlFileDocument::load(const QString& path)
{
    doc.reset();
    bytes.clear();
    QFile file(Paths::resolve(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(bytes.data(), static_cast<size_t>(bytes.size()), Xml::LoadOptions);
    if (!result || !doc.document_element() || !Xml::withinDepth(doc)) {
        doc.reset();
        return false;
    }
    return true;
}

std::shared_ptr<XmlFileDocument> Xml::parsedFile(const QString& path)
{
    return FileScope::shared<XmlFileDocument>(Paths::resolve(path), [&] {
        auto file = std::make_shared<XmlFileDocument>();
        file->load(path);
        return file;
    });
}
