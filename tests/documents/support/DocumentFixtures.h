#pragma once
// Helpers for the configuration-file tests: language texts, descriptors made
// by hand, the empty state of a new configuration, and file reading.
#include "model/Descriptor.h"

#include <QByteArray>
#include <QString>

namespace DocumentFixtures {

// The language texts the configuration-file code looks up, and error display on.
void setLanguage();

// A fresh configuration: every slot "NULL", an empty LiveDescriptors, the
// data-assembly tables and monitor list emptied.
void newConfiguration();

// Appends a descriptor to LiveDescriptors; returns it.
DescriptorPtr addDescriptor(qint16 slot, qint16 record, qint16 cls, qint16 instance, qint16 address,
                            const QString& attrib, const QString& value, const QString& controlType = "TEXT");

// Sets a slot's module and descriptor range.
void fitSlot(int slot, const QString& id, const QString& name, qint16 first, qint16 last);

// The 130-node monitor list of a new configuration.
void buildMonitorList(const QString& busId);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// A golden file below tests/documents/golden.
QByteArray golden(const QString& name);

} // namespace DocumentFixtures
