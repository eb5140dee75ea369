#pragma once
// The driver files of a module type: where they lie, how their records are
// named, and a loaded driver document with the record look-ups that value
// expressions make ("the record whose Record_Number text is r").
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <pugixml.hpp>

#include "platform/XmlFile.h"

#include <memory>
#include <vector>

// <app>\data\drivers\<id>\<En|Eu>\<id>_drv_<en|eu>.xml (the value-list file
// is ValueListFile of model/Lookups.h).
QString DriverFile(const QString& moduleId);
// DriverFile(moduleId) as the running operation resolved it to read the
// file: the path its driver document was read from, where the open
// FileScope holds one; else resolved now.
QString DriverFileRead(const QString& moduleId);
// <id>_drv_<en|eu>: the name of the record elements of the driver file.
QString DriverRecordName(const QString& moduleId);

// Every element named `name` at any depth below the document element, in
// document order.
QVector<pugi::xml_node> ElementsNamed(const pugi::xml_document& doc, const std::string& name);

// The number of a driver record as value expressions read it (the leading
// number of its Record_Number text, "." as the decimal mark); a record
// without Record_Number is a failure.
double RecordNumberOf(const pugi::xml_node& record);

class RecordFields; // drivers/DriverRecordFields.h

// Records of a driver document found by number: a run of the document's
// index, valid while the document lives.
class DriverRecords {
public:
    DriverRecords() = default;
    DriverRecords(const pugi::xml_node* first, qsizetype count) : first_(first), count_(count) {}
    const pugi::xml_node* begin() const { return first_; }
    const pugi::xml_node* end() const { return first_ + count_; }
    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    const pugi::xml_node& first() const { return *first_; }

private:
    const pugi::xml_node* first_ = nullptr;
    qsizetype count_ = 0;
};

class DriverDocument {
public:
    DriverDocument();
    ~DriverDocument();

    // The module's driver file for the running operation: parsed once within
    // an open FileScope and shared by every request of the operation (the
    // loader, the limits, the resolvers), parsed afresh outside one. With
    // report, a file that does not load shows "Failed to load xml data from
    // file." at each request, as a fresh load would. Never null; loaded()
    // tells whether the file loaded.
    static std::shared_ptr<const DriverDocument> open(const QString& moduleId, bool report = true);

    // Loads the module's driver file. A module id that names no plain folder
    // name is treated as a file that does not load. With report, a file that
    // does not load shows "Failed to load xml data from file.".
    bool load(const QString& moduleId, bool report = true);
    bool loaded() const { return loaded_; }
    // For a document loaded elsewhere (tests, benchmarks).
    void adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId);

    const QString& moduleId() const { return moduleId_; }
    // The path load read the file from (DriverFile); empty where it names
    // no installed file, and for an adopted document.
    const QString& path() const { return path_; }
    const pugi::xml_document& document() const { return *doc_; }
    // The record elements in document order.
    const QVector<pugi::xml_node>& records() const { return records_; }
    // The fields of each of records(), in the same order (RecordFields), read
    // at the first request (one pass over each record's children) and kept
    // for the document's life: the loader and the parameter walk of one
    // operation read the same records.
    const RecordFields* recordFields() const;
    // The same where recordFields has read them; else null.
    const RecordFields* recordFieldsRead() const;

    // The records whose Record_Number text equals r exactly, in document
    // order (normally one). A record text that could not stand in a record
    // query ("[Record_Number=" r "]": empty, unbalanced, an unknown function)
    // is a failure.
    DriverRecords recordsNumbered(QStringView r) const;

    // The first child of one of the document's records named `name`
    // (Xml::child; null where there is none), found once per record and name
    // for the document's life: the "=" tests of a load's expressions test a
    // few fields of a few records again and again.
    pugi::xml_node childOf(const pugi::xml_node& record, const QByteArray& name) const;

private:
    void index();
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<XmlFileDocument> file_;
    QString moduleId_;
    QString path_;
    bool loaded_ = false;
    QVector<pugi::xml_node> records_;
    void indexNumbers() const;
    // Built at the first look-up by number. The records numbered plainly
    // (digits without a leading zero) in one table ordered by number, in
    // document order within a number, their numbers beside them; those
    // numbered with any other text by text.
    mutable bool indexed_ = false;
    mutable std::vector<qint64> numbers_;
    mutable std::vector<pugi::xml_node> numbered_;
    mutable QHash<QString, QVector<pugi::xml_node>> byText_;
    // recordFields, by position in records_; empty until the first request.
    mutable std::vector<RecordFields> fields_;
    // The children childOf found, by record and name.
    mutable QHash<std::pair<const void*, QByteArray>, pugi::xml_node> children_;
};
