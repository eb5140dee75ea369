#pragma once
// The write of one edited value to the device while working online: the
// loop-back test, the identity of the module that answers at the slot's
// address (0x60 plus the loop slot, 0x60 for the bus module) compared with
// the identity record the configuration holds for the slot, then one write
// request (function 6, or 5 for a coil). Only Written means the device took
// the value; LinkClosedDuringWrite means nobody knows (the write went out,
// and the port was closed - Work Online switched off - before its answer
// came); every other outcome (an exception reply, a reply from another
// slave, a trapped error among them) means it did not.
//
// One online write runs at a time: a second one started while the first
// waits on the line (from a handler run during the wait) is refused as Busy
// and sends nothing. A write typed while the background poll's exchange is
// on the line waits for that exchange's reply and then goes out (LineTurn);
// during a transfer it is refused as Busy.
//
// ProgressBarCounter (SerialLink()) carries the progress: 25 before the
// loop-back test, 50 after it, 75 before the write, 100 at the end; the
// loop-back test and each request add to it while they try. It is left at 0
// after a success and at 100 after a failure.
#include "editing/ValueEdit.h"

#include <QString>
#include <functional>

enum class OnlineWriteOutcome {
    Written,
    Busy,                  // another online write is running
    LoopBackFailed,        // the device did not echo the loop-back test
    NoIdentityAnswer,      // no (intact) answer to the identity read
    IdentityMismatch,      // another module answers, or the slot has no identity record
    AddressLookupMissing,  // the wizards' address lookup file does not load (named in a
                           // box): the identity record cannot be found, nothing was sent
    NoWriteAnswer,         // no answer to the write (or an exception reply)
    LinkClosedDuringWrite, // the port closed while the write waited for its answer:
                           // the device may have taken the value
    Error,                 // a trapped error (reported): nothing was written
};

// The host's status bar panels (1 general, 2 link state), for "SBAR3" once
// the loop-back test passed and "MOP2" on an identity mismatch.
using StatusText = std::function<void(int panel, const QString& text)>;

OnlineWriteOutcome SendExpertValue(qint16 slot, const DeviceWrite& write, const StatusText& status = {});

// The language key of the progress window's text after a failed outcome
// ("WOLABLE4" when the device did not echo, "WOLABLE3" otherwise).
QString OnlineWriteFailureKey(OnlineWriteOutcome outcome);

// What the user is told after IdentityMismatch: the module in the slot is
// not the one the configuration holds there.
QString ModuleNotConfiguredText(qint16 slot);

// What the user is told after AddressLookupMissing: the lookup file, with
// its path, does not load, so the module cannot be identified.
QString AddressLookupMissingText();

// What the user is told after LinkClosedDuringWrite: the write's outcome is
// unknown, the device may hold `typed`, the parameter keeps `stored`.
QString WriteOutcomeUnknownText(const QString& typed, const QString& stored);

// The slave address of a slot in digit form (60 + the loop slot; 60 for the
// bus module, slot 9), and the module field of its identity register.
qint16 DirectModuleAddress(qint16 slot);
qint16 IdentityModuleField(qint16 slot);

// True while an online write runs.
bool OnlineWriteRunning();
