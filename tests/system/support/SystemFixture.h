#pragma once
// A throw-away installation with the sample drivers, its language texts and
// settings, the driver inventory and an empty system, in the "En" or "Eu"
// variant; helpers for made-up modules and for reading a slot back.
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include "model/ProgramState.h"

#include <QStringList>

namespace Samples {
inline const QString SingleLoop = QStringLiteral("TCMSGL100000");
inline const QString ThreeLoop = QStringLiteral("TCMTRI300000");
inline const QString ThirdOutput = QStringLiteral("TCMPRO100011");
inline const QString SelectableUnits = QStringLiteral("TCMUNT100001");
inline const QString FourLoop = QStringLiteral("TCMWQD400000");
inline const QString EtherNetIP = QStringLiteral("GWENETIP");
inline const QString Profibus = QStringLiteral("GWPROFIB");
// The 5793 bus interfaces, in the inventory's (folder name) order.
inline const QStringList Interfaces5793 = {"c5793-co", "c5793-dn", "c5793-ei", "c5793-mb", "c5793-mt", "c5793-pb"};
} // namespace Samples

class SystemInstallation {
public:
    // "." gives the "En" variant, "," the "Eu" variant.
    explicit SystemInstallation(const QString& separator = QStringLiteral("."));

    TempInstallation install;
    ScriptedPrompter prompter;

    // Writes a made-up module's driver and value-list files.
    void writeModule(const QString& moduleId, const QString& records, const QString& valueLists = QString()) const;
    // One driver record: the value fields given, the rest filled in; `extra`
    // replaces a child: {"Class", "x"}.
    static QString record(const QString& moduleId, int number, const QString& decimalPoints,
                          const QString& defaultValue, const QString& maximum = QStringLiteral("100"),
                          const QString& minimum = QStringLiteral("0"),
                          const QString& controlType = QStringLiteral("TEXT"),
                          const QString& classText = QStringLiteral("0"));
    static QString valueList(const QString& moduleId, int number, const QString& descriptions, const QString& codes);
};

// Every property of each descriptor of a slot's range, one line each.
QStringList SlotDescriptors(int slot);
// One descriptor's 25 properties, "|"-joined.
QString DescriptorLine(const clsDescriptor& d);
// The descriptor of record r of a slot.
DescriptorPtr SlotRecord(int slot, int r);
// Fits a bus or loop module without a window (the kind follows the id).
bool Fit(const QString& moduleId, int slot);
