#pragma once
// The device-file tests work on a throw-away copy of the sample
// installation, its language texts loaded and trapped errors shown, with a
// fixed moment of generation. Its driver lookup knows the four fieldbus
// modules, "C5793-DN" (as a file may name it) and two made-up bus ids: "c5793-zz" has a device description file
// type but no writer, "c5793-nf" has none.
#include "model/Descriptor.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDateTime>
#include <QString>
#include <optional>

class DeviceFileInstallation {
public:
    static const QDateTime Moment; // 2024-03-07 14:07:09

    explicit DeviceFileInstallation(const QString& separator = QStringLiteral("."));

    // Fits bus module `id` in slot 9 (and nothing else) with data-assembly
    // lengths of `read` and `write` words; its descriptors hold a node
    // address (class 2, instance 0, parameter 3) when `node` is given.
    static void fitBus(const QString& id, qint16 read, qint16 write,
                       const std::optional<QString>& node = QStringLiteral("5"));

    // Opens and applies a sample configuration below data/ as the start
    // dialog does ("full-system-co.qrv"); false when it did not open.
    bool openSample(const QString& file);

    // Replaces the vendor file of the current variant.
    void writeVendorFile(const QByteArray& xml) const;
    QString vendorFile() const;

    TempInstallation install;
    ScriptedPrompter prompter;
};

// Readable failure messages for texts.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
