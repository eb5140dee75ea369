#pragma once
// A test that sends to the scripted test device over a pseudo-terminal: the
// sample installation (its language texts included), short link timings,
// port 3 open on the device, the device routing modules like the controller
// and fitted with the sample EtherNet/IP bus module. Helpers build the small
// configuration the frame test types by hand, and the request frames from
// their fields.
#include "assemblies/support/AssemblyFixture.h"
#include "link/support/ScriptedDevice.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"

#include <QStringList>
#include <QVector>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

inline void PrintTo(SendOutcome o, std::ostream* os) { *os << SendOutcomeName(o); }

// The identity code of the sample EtherNet/IP bus module and of the sample
// single-loop module (driver_lookup.xml).
constexpr quint16 EtherNetIPCode = 33;
constexpr quint16 SingleLoopCode = 17;

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Slot 1 the single-loop module "Zone 1", slot 9 the EtherNet/IP bus
    // module; read word 1 Setpoint (record 15), read word 2 a bit-populated
    // word with Autotune Request (record 22) as bit 00, write word 1 Range
    // High (record 6).
    void smallConfiguration();

    // Sends with a progress record that keeps every status text shown.
    SendResult send();
    // The same send on a line in memory (OverLineInMemory): the device
    // holds what the send over the pty leaves, its frames among the
    // requests, in milliseconds. For a test of what comes after a send.
    SendResult fillDevice();

    // The frames the device got, each as upper-case hex without its CRC.
    QStringList framesWithoutCrc() const;

    // Runs work on a line in memory, on a clock that never waits: the
    // device answers every frame until `silentFrom` (upper-case hex without
    // its CRC) comes and none from then on, and `cancel` runs in the wait
    // for that frame's answer, as the dialog's Cancel would. Every frame
    // written, in order; the port is closed afterwards.
    QVector<QByteArray> cancelWhenSilent(const QString& silentFrom, const std::function<void()>& cancel,
                                         const std::function<void()>& work);

    AssemblyInstallation inst;
    ScriptedDevice device;
    TransferProgress progress;
    QStringList statuses;
};

// The frames a device got, each as upper-case hex without its CRC.
QStringList FramesWithoutCrc(const ScriptedDevice& device);

// A frame's bytes as its sent line in the session log shows them:
// upper-case hex, comma-separated.
QString LoggedBytes(const QByteArray& frame);

// The session log's lines from the last one that holds `text` on, blank
// lines left out and each without the time of day it starts with.
QStringList LogLinesFrom(const QString& text);

// Request frames by their fields, as hex without the CRC: an 8-byte request
// (functions 3, 5, 6, 8) and a write of registers (function 16).
QString Request(quint8 function, quint16 address, quint16 value);
QString WriteRegisters(quint16 first, std::initializer_list<quint16> values);
QString WriteRegisters(quint16 first, const QVector<quint16>& values);
