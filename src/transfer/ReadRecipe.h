#pragma once
// Reading the whole configuration back from the connected device (the read
// dialog's transfer, the serial port open): the loop-back test; the
// start-of-read command word; the module fitted in each slot identified by
// its identity register through the bus module; every fitted module's
// descriptors built anew from its driver files, each readable parameter's
// value read from the device and decoded by its control type, decimal
// places, defaults and limits worked out from the driver's expressions as
// they are read; the data-assembly maps read back into the data-assembly
// tables; the end-of-read command word.
//
// All or nothing: the slot tables, the live descriptors, the data-assembly
// tables and the identities are taken over only when everything was read.
// Any failure (no answer, an exception reply, a module type with no
// installed driver or of the other kind than its slot takes, no bus module,
// a driver file that does not load, Cancel, a failure in a driver
// expression) sets UploadError, shows what went wrong in the status line
// and leaves the configuration exactly as it was before the read. Once the
// start-of-read command is answered, every way out writes the end-of-read
// command; while it goes out the progress says the read is ending, and a
// completed read has turned Cancel off. After a failed read Cancel is on
// (it closes the read dialog). A cancel ends the read at its next request,
// or when the request on the line has its answer or has timed out: no
// request is tried again after it, the end command included. A driver file that does not load is named
// with its path in the status line, in no box of its own.
//
// A completed read sets ConfigurationModified and SystemChanged and
// ReadCompleted, leaves out of the data-assembly tables and names each map
// entry that names no parameter of the modules read (a slot whose module has
// gone, say), as the open leaves out a file's, holds the monitor list (which no device keeps) against the
// modules read, leaving out and naming each entry that names no parameter of
// theirs, relabels the rest and names the bus module read at its top, and
// names the values it kept that lie outside their limits
// or their register and the records that took a default for a value they
// cannot hold; the read dialog then rebuilds the views and brings the
// System Configuration view to the front (TransferScreen.h).
#include "documents/ValuesReport.h"
#include "link/Modbus.h"
#include "transfer/TransferProgress.h"

#include <QString>
#include <QStringList>

enum class ReadOutcome {
    Completed,      // every module and both data assemblies read back
    Busy,           // another transfer runs: nothing sent
    LoopBackFailed, // the device did not echo the loop-back test
    NoAnswer,       // a request was not answered (or refused by the device)
    UnknownModule,  // a slot reports a module type with no installed driver,
                    // or one of the kind the other slots take
    NoBusModule,    // the device reports no bus module (identity 0)
    DriverFailed,   // a module's driver files do not load, or one of its
                    // records cannot be read or worked out
    Cancelled,      // the dialog's Cancel
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::NoAnswer;
    // The reply of the request that failed (NoAnswer).
    ModbusReply failedReply;
    // What went wrong, for the status line and the session log.
    QString detail;
    // A completed read: one line per entry of the device's data-assembly
    // map left out because it names no parameter the module read in its
    // slot has there (or an empty slot); its word or bit is left free.
    QStringList mapEntriesLeftOut;
    // A completed read: one line per value read that would not reach the
    // device as it stands (outside its limits or its register); each is
    // kept as read.
    QStringList named;
    // A completed read: one line per record that cannot hold the value the
    // device gave (a list code no entry of the module's value list names),
    // with the device's code; the record takes the default the driver gives
    // for the values read, which the line names, with what is wrong with
    // that default where something is (it lies outside the limits the values
    // read give): such a record is not named again in `named`. No record is
    // left blank.
    QStringList defaulted;
    // A completed read: one line per monitor entry left out because it
    // names no parameter the module read in its slot has under that record
    // number (or an empty slot); the list keeps the others, relabelled.
    QStringList monitorEntriesLeftOut;
    // All, each line under the heading of its kind: the read's one report.
    ValuesReport report {ValuesReport::Source::Device};
    // The end-of-read command was written and answered.
    bool endAcknowledged = false;
    bool ok() const { return outcome == ReadOutcome::Completed; }
};

const char* ReadOutcomeName(ReadOutcome outcome);

ReadResult ReadDeviceRecipe(TransferProgress& progress);
