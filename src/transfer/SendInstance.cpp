/*
 * Writes the parameters of one class instance to the device, one request per word or coil, and
 * keeps the session that a whole send shares. The session finds the instance's descriptors through
 * an index per slot and collects the parameters left out. Each descriptor is converted and checked
 * first; a bad value is skipped and the loop goes on, while a failed reply or a cancel ends the
 * instance at once. What was written before that stays written.
 */
#include "transfer/SendInstance.h"

#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/StoredValues.h"
#include "link/DeviceCommands.h"
#include "link/SerialPort.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "transfer/DeviceRegisters.h"
#include "transfer/ParameterValue.h"
#include "transfer/TransferState.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr qint16 BusAddress = 60; // 0x60 in digit form

// Class in the high half, instance in the low: class 4, instance 1 gives 0x00040001. The 16-bit
// casts keep a negative number from spilling into the other half.
quint32 instanceKey(int cls, int instance) { return (quint32(quint16(cls)) << 16) | quint16(instance); }

StepResult ended(StepResult::End end, const ModbusReply& reply = {})
{
    StepResult r;
    r.end = end;
    r.reply = reply;
    return r;
}

} // namespace

SendSession::SendSession(TransferProgress& p) : progress(p) {}
SendSession::~SendSession() = default;

bool SendSession::cancelled() const { return Transfer().SendCancelled; }

void SendSession::skip(qint16 slot, const clsDescriptor& d, const QString& why)
{
    const QString line = names_.of(slot, d) + QStringLiteral(": ") + why;
    skipped << line;
    State().diagnosticsLog.write(CrLf + CrLf + QStringLiteral("Not sent: ") + line);
}

const QVector<DescriptorPtr>& SendSession::instanceDescriptors(qint16 slot, qint16 classNumber, qint16 instance)
{
    // The index is built at the first request for a slot and kept for the session, so descriptors
    // added or moved later are not seen. Appending in position order keeps the order of the live
    // list.
    auto found = byInstance_.find(slot);
    if (found == byInstance_.end()) {
        QHash<quint32, QVector<DescriptorPtr>> index;
        const int first = Slots().SlotFirstDescriptor[slot];
        const int last = Slots().SlotLastDescriptor[slot];
        for (int position = first; position >= 1 && position <= last; ++position) {
            DescriptorPtr d = LiveDescriptors().Item(position);
            index[instanceKey(d->Class, d->Instance)] << d;
        }
        found = byInstance_.insert(slot, index);
    }
    // The function returns a reference, so the empty answer has to outlive the call.
    static const QVector<DescriptorPtr> none;
    const auto it = found->constFind(instanceKey(classNumber, instance));
    return it == found->constEnd() ? none : *it;
}

StepResult SendCurrentInstance(SendSession& session, qint16 slot, qint16 classNumber, qint16 instanceNumber)
{
    using End = StepResult::End;
    // Flushes the port whenever it finds the send cancelled, so each early return below leaves
    // through the same cleanup.
    auto cancelled = [&] {
        if (!session.cancelled())
            return false;
        FlushPort();
        return true;
    };
    if (cancelled())
        return ended(End::Cancelled);
    // Callers count instances from 1, descriptors from 0: instance number 1 selects Instance 0.
    const qint16 instance = static_cast<qint16>(instanceNumber - 1);
    State().diagnosticsLog.write(
        CrLf + CrLf
        + QStringLiteral("Sending: Module -> %1 Class -> %2 Instance -> %3").arg(slot).arg(classNumber).arg(instance));
    const QString& separator = LocaleSeparator();
    // Only a write that goes out changes this flag. A descriptor that is left out or skipped, word
    // or bit, leaves the run as it is.
    bool bitRunOpen = false;
    for (const DescriptorPtr& p : session.instanceDescriptors(slot, classNumber, instance)) {
        const clsDescriptor& d = *p;
        if (IsSentParameter(d)) {
            const bool bit = IsBitParameter(d);
            const int field = bit ? CoilBitNumber(d) : d.parameter_address;
            const SendValue v = bit ? CoilValue(d, separator) : WordValue(d, separator);
            // A value with more places than its record goes out rounded, as
            // the open said when it named it.
            bool sentRounded = false;
            // Limits are checked for words only. A problem reported together with sentRounded does
            // not hold the value back.
            const QString withheld = bit ? QString() : StoredValueProblem(d, &sentRounded);
            // The fields are checked before Calc_Address is called, so no request goes out under a
            // number that cannot hold them.
            if (!RegisterFieldsFit(classNumber, instance, field)) {
                session.skip(slot, d,
                             QStringLiteral("class %1, instance %2, %3 %4 do not fit a register number")
                                 .arg(classNumber)
                                 .arg(instance)
                                 .arg(bit ? QStringLiteral("bit") : QStringLiteral("parameter address"))
                                 .arg(field));
            } else if (!v.ok) {
                session.skip(slot, d, v.problem);
            } else if (!withheld.isEmpty() && !sentRounded) {
                // A value the device would take, but outside the record's
                // limits: the device gets nothing, the value stays stored.
                session.skip(slot, d, withheld);
            } else {
                const qint32 number = Calc_Address(classNumber, instance, field, slot);
                if (cancelled())
                    return ended(End::Cancelled);
                if (!bit) {
                    // A word write ends the run, so the next coil is again preceded by a register
                    // write of 0. For bit, bit, word, bit the zero goes out twice.
                    bitRunOpen = false;
                    // The block buffer has to be filled before the call; a one-register write uses
                    // entry 1.
                    SerialLink().BlockWriteValues[1] = static_cast<qint32>(v.value);
                    const ModbusReply r = SendModBusString11(10, BusAddress, number, 1, QString::number(v.value));
                    if (!r.ok())
                        return ended(End::Failed, r);
                } else {
                    if (!bitRunOpen) {
                        const ModbusReply zero = ModbusRequest(BusAddress, 6, number, 0);
                        if (!zero.ok())
                            return ended(End::Failed, zero);
                        // Set only once the zero is answered, and before the cancel check, so the
                        // coils that follow do not repeat it and clear those already set.
                        bitRunOpen = true;
                        if (cancelled())
                            return ended(End::Cancelled);
                    }
                    const ModbusReply r = ModbusRequest(BusAddress, 5, number, static_cast<qint32>(v.value));
                    if (!r.ok())
                        return ended(End::Failed, r);
                }
            }
        }
        // Checked for descriptors that sent nothing as well, so a long stretch of read-only
        // parameters does not delay a cancel.
        if (cancelled())
            return ended(End::Cancelled);
        session.progress.addStep(1);
    }
    return ended(End::Done);
}
