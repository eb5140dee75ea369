#pragma once
// Sending the whole configuration to the connected device (the serial port
// open): the loop-back test; the data-assembly register maps, the module
// header tables, the class list and the instance counts of every module,
// all prepared before the first write; the bus module's identity read and
// compared with the configured one; the start-of-send command word; the bus
// module's header and classes; the word and bit maps in blocks of 64
// registers; every fitted loop module's header and classes instance by
// instance; the end-of-send command word.
//
// Progress, status texts and log lines are those of the send dialog: the
// status line and both bars in the TransferProgress, the lines in the
// session log.
//
// Every request's reply is checked, and the first that is not an answer
// (silence, another slave, a damaged reply, an exception reply) ends the
// send with the text "DIAG4"; after the device took the start of the send,
// that text adds that the device may now hold part of the new configuration,
// which a full send puts right. A send that ends early (a failure, Cancel)
// never writes the end-of-send command. A parameter that cannot be sent, or
// whose value lies outside its limits, is reported by name and skipped; the rest goes out, but the end-of-send
// command is not written and the send ends with a failure status. Only Sent
// shows the text "DIAG43" and disables Cancel. A module kept as the file
// stored it (SlotModuleKept: its driver files did not load, or a bus module
// that is not installed) is named and left out: a loop module with its
// number of stored values and the data-assembly words and bits left free for
// it (counted apart from the parameters); a kept bus module stops the send
// before its first frame (NotPrepared), the loop-back test included.
//
// One transfer at a time: while one runs (TransferRunning) a second is
// refused as Busy, and the monitor poll skips its ticks.
#include "link/Modbus.h"
#include "transfer/TransferProgress.h"

#include <QString>
#include <QStringList>

enum class SendOutcome {
    Sent,              // everything written, the end of the send signalled
    Busy,              // another transfer runs: nothing sent
    LoopBackFailed,    // the device did not echo the loop-back test
    NotPrepared,       // maps, headers, class list or a module's instance
                       // counts could not be worked out: nothing written
    IdentityNoAnswer,  // no answer to the bus module's identity read
    IdentityMismatch,  // another bus module type is connected
    NoAnswer,          // a later request was not answered
    Cancelled,         // the dialog's Cancel, also when it came while a
                       // request waited for an answer that never came
    ParametersSkipped, // sent without the parameters that cannot be sent
                       // (or the modules kept without their driver files);
                       // the end of the send not signalled
    Error,             // a failure trapped inside the send (reported)
};

struct SendResult {
    SendOutcome outcome = SendOutcome::NotPrepared;
    // The reply of the request that failed (NoAnswer, IdentityNoAnswer).
    ModbusReply failedReply;
    // What could not be prepared (NotPrepared).
    QString detail;
    // One line per parameter left out.
    QStringList skipped;
    // One line per module kept as the file stored it and left out: the
    // module, its number of stored values and the data-assembly words and
    // bits that name it, left free.
    QStringList leftOutModules;
    bool ok() const { return outcome == SendOutcome::Sent; }
};

const char* SendOutcomeName(SendOutcome outcome);

SendResult SendDeviceRecipe(TransferProgress& progress);

// The instances of a class that the send writes for a loop module (instance
// numbers 1 to N), from its class number text and its module id: the
// character sixth from the right is the loop count L; class "0", "2", "3",
// "5", "6": L; class "1": 3 when L is 1 and the second character from the
// right is not 0, 2 when it is 0, 6 when L is 3 or 4, 2 × L otherwise; class
// "4": 2 × L; any other: 1. -1 when the loop count cannot be read.
int LoopClassInstances(const QString& moduleId, const QString& classNumber);
