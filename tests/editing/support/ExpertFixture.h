#pragma once
// Made-up modules for the expert-view tests: driver, value-list and
// parameter-list files with every field settable, written into a throw-away
// installation in the "En" or "Eu" variant and fitted into slots of the live
// set by the program's own loader.
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include "model/Descriptor.h"

#include <QString>
#include <QVector>

// One driver record. Texts may hold {S} for the record/field separator and
// {D} for the decimal mark of the variant.
struct FixtureRecord {
    int number = 1;
    int cls = 0;
    int instance = 0;
    int address = -1; // -1: the record number
    QString dp = QStringLiteral("0");
    QString def = QStringLiteral("0");
    QString max = QStringLiteral("100");
    QString min = QStringLiteral("0");
    QString control = QStringLiteral("TEXT");
    QString relations = QStringLiteral("#");
    QString dataType = QStringLiteral("WORD");
    int bitOffset = 0;
    QString access = QStringLiteral("RW");
    QString screenText; // empty: "Parameter <n>"
    QString units = QStringLiteral("NULL");
    QString moduleName; // empty: the module id
};

struct FixtureList {
    int number;
    QString descriptions; // "Off;On;#"
    QString codes;        // "0;1;#"
};

class ExpertInstallation {
public:
    // "." gives the "En" variant, "," the "Eu" variant. copyData copies the
    // sample installation (core files, sample drivers) first.
    explicit ExpertInstallation(const QString& separator = QStringLiteral("."), bool copyData = false);

    TempInstallation install;
    ScriptedPrompter prompter;

    // {S} and {D} replaced by the variant's separator.
    static QString filled(QString text);

    void writeModule(const QString& moduleId, const QVector<FixtureRecord>& records,
                     const QVector<FixtureList>& lists = {}) const;
    void removeFile(const QString& moduleId, const QString& infix) const; // "_prmv_", "_drv_", "_pl_"
    // Fits the module into the slot (after the slots fitted before).
    bool fit(qint16 slot, const QString& moduleId, const QString& name = QString()) const;
    // Adds descriptors for the records to the live set as the slot's range
    // without evaluating anything (the texts are taken as the values).
    static void place(qint16 slot, const QString& moduleId, const QVector<FixtureRecord>& records);
    // Writes Class_Lookup.xml: (module type "BCM"/"LCM", class number text, name).
    struct ClassRow {
        const char* type;
        const char* number;
        const char* name;
    };
    void writeClassLookup(const QVector<ClassRow>& rows) const;
    // Writes wizard_address_lookup.xml with the module-identity item "DBID".
    void writeAddressLookup(const QString& dbidAddress = QStringLiteral("15.0.9")) const;
};

// The descriptor of record r of a slot, by the position rule.
DescriptorPtr SlotRecord(qint16 slot, int r);
