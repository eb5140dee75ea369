#pragma once
// Sending one class instance of one fitted module: every word parameter as a
// one-register write (function 16), every bit parameter as a coil (function
// 5), a run of bit parameters opened by a register write of 0 at the first
// coil's number (function 6). Parameters whose configuration wizard access
// is "RO" or "NA", or whose storage location holds "VOLATILE", are left out;
// they neither open nor close a run of bits. Every request goes to the bus
// module's address 0x60; register numbers carry the slot.
//
// Every request's reply is checked: the first one that is not an answer
// ends the instance as Failed. A parameter that cannot be sent (a value that
// is not a number, a bit other than 0 or 1, an address half beyond its
// bytes, fields that do not fit a register number, a number outside its
// record's limits as StoredValueProblem reads them) is reported by name
// through the session and skipped; the instance goes on. A skipped value
// stays stored as it is.
#include "drivers/ParameterListDocument.h"
#include "link/Modbus.h"
#include "model/Descriptor.h"
#include "transfer/TransferProgress.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One send's running state, shared by the sequence and the instance writer:
// where progress shows, the cancel flag, and the parameters left out.
class SendSession {
public:
    explicit SendSession(TransferProgress& progress);
    ~SendSession();

    TransferProgress& progress;
    // One line per parameter left out: who it is and why.
    QStringList skipped;

    // The send dialog's Cancel (TransferState::SendCancelled).
    bool cancelled() const;
    // Reports a parameter left out: a line in the session log and in skipped.
    void skip(qint16 slot, const clsDescriptor& d, const QString& why);
    // The descriptors of one class instance of a slot, in LiveDescriptors
    // order (found through an index built once per slot).
    const QVector<DescriptorPtr>& instanceDescriptors(qint16 slot, qint16 classNumber, qint16 instance);

private:
    ParameterNames names_;
    QHash<qint16, QHash<quint32, QVector<DescriptorPtr>>> byInstance_;
};

struct StepResult {
    enum class End {
        Done,
        Failed,
        Cancelled
    };
    End end = End::Done;
    // The reply of the request that failed.
    ModbusReply reply;
    bool done() const { return end == End::Done; }
};

// Writes the parameters of instance number instanceNumber (counted from 1:
// descriptors whose Instance is instanceNumber - 1) of the class of the
// slot. Logs "Sending: Module -> ..." first; adds 1 to the step bar per
// descriptor of the instance, sent or not. Returns at once, without a
// request, when the send was cancelled (before each request as well).
StepResult SendCurrentInstance(SendSession& session, qint16 slot, qint16 classNumber, qint16 instanceNumber);
