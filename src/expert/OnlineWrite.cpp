/*
 * Sends one edited value to the device and supplies the messages for what became of it.
 * SendExpertValue takes the running flag first, then the serial line, and passes the loop-back
 * test before it reads the module's identity. Only when that identity matches the configuration's
 * record does the write go out. A step that fails ends the run with an outcome, from which the
 * caller picks its message.
 */
#include "expert/OnlineWrite.h"

#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/Conversions.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "editing/WizardSupport.h"

#include <QDir>

namespace {

bool running = false;

// Holds the flag for one scope, so an early return or an exception clears it too. A copy would
// clear the flag when it died, while the write still ran.
class RunningGuard {
public:
    RunningGuard() { running = true; }
    ~RunningGuard() { running = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;
};

void setProgress(qint16 value) { SerialLink().ProgressBarCounter = value; }

QString text(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        // A failed lookup gives an empty text; let out, the exception would end the whole write as
        // Error over a status line.
        return QString();
    }
}

} // namespace

// Slot 3 gives field 3 and so address 63; the bus slot gives field 0 and address 60.
qint16 IdentityModuleField(qint16 slot) { return slot == BusSlot ? 0 : slot; }

qint16 DirectModuleAddress(qint16 slot) { return static_cast<qint16>(60 + IdentityModuleField(slot)); }

bool OnlineWriteRunning() { return running; }

QString OnlineWriteFailureKey(OnlineWriteOutcome outcome)
{
    return outcome == OnlineWriteOutcome::LoopBackFailed ? QStringLiteral("WOLABLE4") : QStringLiteral("WOLABLE3");
}

QString ModuleNotConfiguredText(qint16 slot)
{
    if (slot == BusSlot)
        return QStringLiteral("The bus module connected is not the one in the configuration. Nothing was changed.");
    return QStringLiteral("The module in slot %1 is not the one in the configuration. Nothing was changed.").arg(slot);
}

QString AddressLookupMissingText()
{
    return QStringLiteral("The wizards' address lookup file %1 does not load, so the module in the slot cannot be "
                          "identified. Nothing was changed.")
        .arg(QDir::toNativeSeparators(WizardAddressLookupFile()));
}

QString WriteOutcomeUnknownText(const QString& typed, const QString& stored)
{
    // Both values go in with one arg call, so a typed "%2" stays as typed and is not replaced by
    // the stored value.
    return QStringLiteral("The link was closed before the device answered the write: whether the device took the "
                          "value is unknown, and it may now hold %1. The parameter keeps its stored value %2.")
        .arg(typed, stored);
}

OnlineWriteOutcome SendExpertValue(qint16 slot, const DeviceWrite& write, const StatusText& status)
{
    using O = OnlineWriteOutcome;
    if (running)
        return O::Busy;
    // Set before the wait for the line, so that a second write started during that wait is already
    // refused.
    RunningGuard guard;
    // Typed while the background poll's exchange is on the line: the write
    // waits for that exchange's reply and then goes out.
    const LineTurn turn;
    // Busy returns skip fail(), so the progress counter keeps the value it had.
    if (!turn.granted())
        return O::Busy;
    auto show = [&](int panel, const char* key) {
        if (status)
            status(panel, text(key));
    };
    auto fail = [](O outcome) {
        setProgress(100);
        return outcome;
    };
    try {
        // Throws into the handler below: a bad slot or an invalid write is reported and ends as
        // Error before the loop-back test.
        if (slot < FirstSlot || slot > BusSlot || !write.valid)
            throw Failure::invalidArgument();
        setProgress(25);
        if (!LoopBackTest())
            return fail(O::LoopBackFailed);
        show(2, "SBAR3");
        setProgress(50);

        // The identity record of the slot, found by the wizard address of
        // the module-identity item.
        // A lookup file that does not load is named in its own box.
        if (!LoadWizardAddressBuffer())
            return fail(O::AddressLookupMissing);
        const WizardAddress id = WizardItemAddress(QStringLiteral("DBID"));
        const WizardItemMatch record = FindWizardItem(QStringLiteral("DBID"), slot);
        // Without a record this stays empty, and the check after the read then ends in
        // IdentityMismatch.
        const QString expected = record ? record.descriptor->default_value : QString();
        const qint16 address = DirectModuleAddress(slot);
        const qint32 identityRegister =
            Calc_Address(id.Class, id.Instance, id.parameter_address, IdentityModuleField(slot));

        const ModbusReply identity = ModbusRequest(address, 3, identityRegister, 1);
        if (!identity.ok())
            return fail(O::NoIdentityAnswer);
        // The word read as an unsigned decimal number.
        const quint16 word =
            identity.registers.isEmpty() ? static_cast<quint16>(identity.value) : identity.registers[0];
        const QString read = QString::number(word);
        // The comparison is of text, not numbers: a word of 100 matches a stored "100" but not
        // "0100".
        if (!record || read != expected) {
            show(1, "MOP2");
            return fail(O::IdentityMismatch);
        }

        setProgress(75);
        const ModbusReply written =
            ModbusRequest(address, static_cast<qint16>(write.functionCode), write.registerAddress, write.value);
        // The port closed under the wait (Work Online switched off): the
        // request may have reached the device, its answer cannot come.
        if (!written.ok() && written.kind == ModbusReply::Kind::NoAnswer && !PortKeptOpen())
            return fail(O::LinkClosedDuringWrite);
        if (!written.ok())
            return fail(O::NoWriteAnswer);
        setProgress(100);
        setProgress(0);
        return O::Written;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSendExpertValueHandler"));
        return fail(O::Error);
    }
}
