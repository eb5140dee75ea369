#pragma once
// The wizards' tests work on the sample installation: a throw-away copy of
// data/, its language texts, and the full sample configuration opened and
// applied as the start dialog does.
#include "model/Descriptor.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QString>

class SampleConfiguration {
public:
    // The installation in the variant of `separator` ("." -> En, "," -> Eu),
    // its language texts loaded, error display on.
    explicit SampleConfiguration(const QString& separator = QStringLiteral("."));

    // Opens and applies a configuration file below data/ ("full-system.qrv");
    // false when it did not open. Afterwards the configuration counts as
    // saved (not modified).
    bool open(const QString& file);

    // The descriptor of record r of a slot; null when none.
    static DescriptorPtr record(int slot, int r);
    // The descriptor at a wizard item's address in a slot (the address
    // buffer loaded from the installation); null when none.
    static DescriptorPtr item(int slot, const QString& itemId);

    TempInstallation install;
    ScriptedPrompter prompter;
};

// The program's port 3 opened on a scripted device's pty, with the link's
// and the calibration's waits short (polling gives up after a few seconds).
// False when the port does not open. CloseDeviceLink undoes it.
bool OpenDeviceLink(const QString& portPath);
void CloseDeviceLink();

// Readable failure messages for texts and lists of texts.
#include <QStringList>
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{\n";
    for (const QString& s : l)
        *os << "  \"" << s.toStdString() << "\"\n";
    *os << "}";
}
