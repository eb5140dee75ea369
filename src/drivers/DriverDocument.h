#pragma once
// The driver files of a module type: where they lie, how their records are
// named, and a loaded driver document with the record look-ups that value
// expressions make ("the record whose Record_Number text is r").
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <pugixml.hpp>

#include <memory>

// <app>\data\drivers\<id>\<En|Eu>\<id>_drv_<en|eu>.xml (the value-list file
// is ValueListFile of model/Lookups.h).
QString DriverFile(const QString& moduleId);
// <id>_drv_<en|eu>: the name of the record elements of the driver file.
QString DriverRecordName(const QString& moduleId);

// Every element named `name` at any depth below the document element, in
// document order.
QVector<pugi::xml_node> ElementsNamed(const pugi::xml_document& doc, const std::string& name);

// The text of a required child element; a missing child is a failure.
QString RequiredChild(const pugi::xml_node& record, const char* name);
QString RequiredChild(const pugi::xml_node& record, const QString& name);

// An XML document parsed in place from the bytes of its file, which it keeps.
// Loaded with the program's options (Xml::LoadOptions); a file that is
// missing, unreadable or not well formed does not load.
struct XmlFileDocument {
    QByteArray bytes;
    pugi::xml_document doc;
    bool load(const QString& path);
};

class DriverDocument {
public:
    // Loads the module's driver file. A module id that names no plain folder
    // name is treated as a file that does not load. With report, a file that
    // does not load shows "Failed to load xml data from file.".
    bool load(const QString& moduleId, bool report = true);
    // For a document loaded elsewhere (tests, benchmarks).
    void adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId);

    const QString& moduleId() const { return moduleId_; }
    const pugi::xml_document& document() const { return *doc_; }
    // The record elements in document order.
    const QVector<pugi::xml_node>& records() const { return records_; }

    // The records whose Record_Number text equals r exactly, in document
    // order (normally one). A record text that could not stand in a record
    // query ("[Record_Number=" r "]": empty, unbalanced, an unknown function)
    // is a failure.
    const QVector<pugi::xml_node>& recordsNumbered(QStringView r) const;

private:
    void index();
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<XmlFileDocument> file_;
    QString moduleId_;
    QVector<pugi::xml_node> records_;
    // Built at the first look-up by number.
    mutable bool indexed_ = false;
    // Plain numbers without leading zeros by value, every other text as text.
    mutable QHash<qint64, QVector<pugi::xml_node>> byValue_;
    mutable QHash<QString, QVector<pugi::xml_node>> byText_;
};

// Fails unless `r` can stand as the right-hand side of a query predicate
// ("[" field "=" r "]").
void CheckQueryOperand(const QString& field, QStringView r);
