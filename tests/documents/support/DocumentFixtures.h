#pragma once
// Helpers for the configuration-file tests: language texts, descriptors made
// by hand, the empty state of a new configuration, and file reading.
#include "model/Descriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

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

// The account an ordinary user's child runs as.
constexpr uid_t Nobody = 65534;

struct ChildEnd {
    int exitCode = -1; // when it exited; 90: it could not become an ordinary user
    int signal = 0;    // when a signal ended it
    QByteArray output; // what body returned
};

// Runs body in a forked child and returns what it returned. With
// ordinaryUser a child of root gives up root for good first (to the
// "nobody" account), so that file protection holds for it as for any user.
// fileSizeLimit > 0 kills the child (SIGXFSZ) when it writes past that many
// bytes into one file.
ChildEnd inChild(bool ordinaryUser, const std::function<QByteArray()>& body, rlim_t fileSizeLimit = 0);

} // namespace DocumentFixtures
