#pragma once
// The sample installation with the data-assembly language texts, made-up
// modules with parameter-list files, sample configurations opened the
// program's way, and a readable dump of the assembly trees.
#include "assemblies/AssemblyTree.h"
#include "system/support/SystemFixture.h"

#include <QStringList>
#include <ostream>
#include <utility>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }

class AssemblyInstallation : public SystemInstallation {
public:
    explicit AssemblyInstallation(const QString& separator = QStringLiteral("."));

    // Writes a made-up module: driver records, parameter-list records
    // (record number, screen text) and value lists.
    void writeModule(const QString& moduleId, const QString& records, const QVector<std::pair<QString, QString>>& texts,
                     const QString& valueLists = QString()) const;
    void writeParameterList(const QString& moduleId, const QVector<std::pair<QString, QString>>& texts) const;

    // Opens and applies a configuration file (the start dialog's way), then
    // loads the data-assembly trees as the view does. False when it did not open.
    bool open(const QString& path);
};

// One driver record of a made-up loop module; fields not given take the
// made-up defaults (class 0, instance 0, parameter address = number, WORD,
// access "RW", TEXT).
struct RecordFields {
    int number = 1;
    QString cls = QStringLiteral("0");
    QString instance = QStringLiteral("0");
    int address = -1;
    QString dataType = QStringLiteral("WORD");
    QString access = QStringLiteral("RW");
    int bitOffset = 0;
    QString control = QStringLiteral("TEXT");
    int decimals = 0;
};
QString DriverRecord(const QString& moduleId, const RecordFields& f);

// A fitted slot made by hand: module id, name and descriptors of records
// 1..n appended to LiveDescriptors with the given class, instance, address.
struct HandRecord {
    int record;
    int cls;
    int instance;
    int address;
    int bitOffset = 0;
    QString dataType = QStringLiteral("WORD");
};
void FitByHand(int slot, const QString& id, const QString& name, const QVector<HandRecord>& records);

// "key|text|image" of a word slot (and its bits, indented), for messages.
QString WordDump(Area area, int word);

// A parameter key for the drop tests.
QString WordParameter(int slot, int record, const QString& access = QStringLiteral("RW"),
                      const QString& text = QStringLiteral("Setpoint"), const QString& cls = QStringLiteral("Control"),
                      int instance = 0);
QString BitParameter(int slot, int record, const QString& access = QStringLiteral("RW"),
                     const QString& text = QStringLiteral("Autotune"), const QString& cls = QStringLiteral("Control"),
                     int instance = 0);
