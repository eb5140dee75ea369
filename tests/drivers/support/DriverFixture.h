#pragma once
// A throw-away installation with the sample drivers, a live set and a
// scripted prompter, in the "En" or "Eu" variant.
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include "model/ProgramState.h"

#include <QStringList>
#include <memory>

namespace DriverSamples {
inline const QString SingleLoop = QStringLiteral("TCMSGL100000");
inline const QString ThreeLoop = QStringLiteral("TCMTRI300000");
inline const QString ThirdOutput = QStringLiteral("TCMPRO100011");
inline const QString SelectableUnits = QStringLiteral("TCMUNT100001");
inline const QString FourLoop = QStringLiteral("TCMWQD400000");
inline const QString EtherNetIP = QStringLiteral("GWENETIP");
inline const QString Profibus = QStringLiteral("GWPROFIB");
inline QStringList loopModules() { return {SingleLoop, ThreeLoop, ThirdOutput, SelectableUnits, FourLoop}; }
inline QStringList busModules()
{
    return {EtherNetIP, Profibus, "c5793-co", "c5793-dn", "c5793-ei", "c5793-mb", "c5793-mt", "c5793-pb"};
}
} // namespace DriverSamples

class DriverInstallation {
public:
    // separator "." gives the "En" variant, "," the "Eu" variant.
    explicit DriverInstallation(const QString& separator = QStringLiteral("."));

    TempInstallation install;
    ScriptedPrompter prompter;

    // Writes a driver file (records given as XML text inside a root element)
    // and a value-list file for a made-up module id, in the current variant.
    void writeModule(const QString& moduleId, const QString& records, const QString& valueLists = QString()) const;
    // One driver record: the value fields given, the rest filled in.
    static QString record(const QString& moduleId, int number, const QString& decimalPoints,
                          const QString& defaultValue, const QString& maximum = QStringLiteral("100"),
                          const QString& minimum = QStringLiteral("0"),
                          const QString& controlType = QStringLiteral("TEXT"), const QString& extra = QString());
    static QString valueList(const QString& moduleId, int number, const QString& descriptions, const QString& codes);
};

// The descriptors of a slot, by record number (for checks).
struct SlotView {
    qint16 slot;
    qint32 first() const { return Slots().SlotFirstDescriptor[slot]; }
    qint32 last() const { return Slots().SlotLastDescriptor[slot]; }
    qint32 count() const { return last() - first() + 1; }
    DescriptorPtr record(int r) const;
};
