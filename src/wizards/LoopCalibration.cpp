/*
 * Calibrates one loop of a module over the serial link and keeps the state of the three-screen
 * wizard around that run. The model gathers loop, phase and access code on the first two screens;
 * moving to screen 3 only prepares it, and a separate runCalibration call packs the choices into a
 * CalibrationRun. RunCalibration takes the line, lets sequence talk to the module and logs the
 * outcome. Whatever happens is reduced to one CalibrationEnding, which endWith turns into buttons
 * and a status text. open has to come first, since it sets the slot, the module id and the loop
 * count that the later steps use.
 */
#include "wizards/LoopCalibration.h"

#include "drivers/NumberText.h"
#include "link/LinkHold.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "model/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Failure.h"
#include "wizards/WizardState.h"
#include "editing/WizardSupport.h"
#include "wizards/WizardsTree.h"

#include <algorithm>

CalibrationTiming& CalibrationTimes() { return LayerState<CalibrationTiming>(); }

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr quint16 StatusDone = 0xFFFF;
constexpr quint16 StatusFailed = 0x0000;
constexpr quint16 StatusRunning = 0xCAFE;

// The line break goes in front, so each entry starts on a new line and leaves none behind it.
void log(const QString& text) { State().diagnosticsLog.write(CrLf + text); }

// Waits on the program's clock, the window staying responsive; false as
// soon as the user cancels.
bool wait(int ms, const std::function<bool()>& cancelled)
{
    Clock& clock = programClock();
    const quint32 start = clock.nowMs();
    for (;;) {
        // Asked before the time is checked, so even a wait of 0 ms notices a cancel.
        if (cancelled && cancelled())
            return false;
        const quint32 elapsed = elapsedMs(start, clock.nowMs());
        // A negative wait counts as 0 and ends here, so the subtraction below cannot wrap.
        if (elapsed >= quint32(std::max(ms, 0)))
            return true;
        // Slices of at most 20 ms bound how long a cancel goes unnoticed; with 990 of 1000 ms
        // gone, only 10 are waited.
        clock.waitMs(static_cast<int>(std::min<quint32>(quint32(ms) - elapsed, 20)));
    }
}

// The slave address in the link's digit form: 60 + s reads as 0x60 + s.
qint16 moduleAddress(int slot) { return static_cast<qint16>(60 + slot); }

// Only the low byte counts, so callers pass a whole word for its low half and shift by 8 for its
// high half: 0x0E18 gives "0E" and "18".
QString hexByte(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// True when the last reply echoes a single-register write of value to reg.
bool echoes(const ModbusReply& reply, qint32 reg, quint16 value)
{
    // These bytes belong to the link's latest reply, so the check must come before another request
    // goes out.
    const auto& bytes = SerialLink().ResponseBytes;
    return reply.ok() && bytes[2] == QLatin1String("06") && bytes[3] == hexByte(reg >> 8) && bytes[4] == hexByte(reg)
           && bytes[5] == hexByte(value >> 8) && bytes[6] == hexByte(value) && quint16(reply.value) == value;
}

// The value the module must report: the "DBID" parameter's value as a
// number; false when the slot has none or it is no whole number.
bool expectedIdentity(int slot, qint64& identity)
{
    const WizardItemMatch m = FindWizardItem(QStringLiteral("DBID"), slot);
    if (!m || !IsNumber(m.descriptor->default_value))
        return false;
    const double v = ReadAsNumber(m.descriptor->default_value.trimmed(), LocaleSeparator());
    identity = qint64(v);
    // Converting back exposes a lost fraction: 12.5 becomes 12, which differs, so the answer is
    // false.
    return double(identity) == v;
}

// Each step returns at its first failure, so no later write follows a failed one. Exceptions are
// left to RunCalibration.
CalibrationEnding sequence(const CalibrationRun& run, const std::function<bool()>& cancelled)
{
    using E = CalibrationEnding;
    const CalibrationTiming& t = CalibrationTimes();
    const qint16 address = moduleAddress(run.slot);
    // Only Work Online opens the port; a closed port is no silent device.
    if (!SerialLink().PortOpen)
        return E::Offline;
    if (!wait(t.startPauseMs, cancelled))
        return E::Cancelled;
    log(LangText(QStringLiteral("DIAG26")));
    if (!LoopBackTest())
        return E::LinkDown;
    if (cancelled && cancelled())
        return E::Cancelled;

    // Nothing is written before the module has shown who it is.
    qint64 identity = 0;
    if (!expectedIdentity(run.slot, identity))
        return E::Failure;
    // Function 3 reads registers; for slot 2 this asks address 62 for register 0x2F09.
    const ModbusReply id = ModbusRequest(address, 3, IdentityRegister(run.slot), 1);
    if (!id.ok() || id.registers.isEmpty() || qint64(id.registers.first()) != identity)
        return E::Failure;
    const QString started = LangText(QStringLiteral("LCBWZ1")) + QStringLiteral("  STARTED ");
    log(started + TimeOfDayText());

    const WizardItemMatch phaseItem = FindWizardItem(QStringLiteral("WizLCB1"), run.slot);
    quint16 phase = 0;
    // The run carries the phase as shown text; the module's value list turns it into the code to
    // write, which must itself be a hexadecimal word.
    if (!phaseItem
        || !HexWord(WizGetCombo(run.moduleId, QString::number(phaseItem.descriptor->Record_number), run.phaseText),
                    phase))
        return E::Failure;
    const int loop = LoopOfText(run.loopText);
    // Loop 0 must stop here: the register formula would give 0x0DF8, which belongs to none of the
    // loops.
    if (loop == 0)
        return E::Failure;
    // The last chance to cancel before the module is changed; the next one comes in the settle
    // wait, after both writes.
    if (cancelled && cancelled())
        return E::Cancelled;

    // Function 6 writes a single register; loop 3 has its phase at 0x0E58.
    const ModbusReply written = ModbusRequest(address, 6, PhaseRegister(loop), phase);
    if (!written.ok())
        return E::Failure;
    // Kept apart from the check above so that a wrong echo is told from a request that failed.
    if (!echoes(written, PhaseRegister(loop), phase))
        return E::EchoMismatch;
    log(started + TimeOfDayText());

    quint16 code = 0;
    if (!HexWord(run.accessCode, code))
        return E::Failure;
    if (!ModbusRequest(address, 6, CodeRegister(loop), code).ok())
        return E::Failure;
    if (!wait(t.settleMs, cancelled))
        return E::Cancelled;

    Clock& clock = programClock();
    // The bound counts from here, so the settle time is not part of it.
    const quint32 pollStart = clock.nowMs();
    for (;;) {
        const ModbusReply status = ModbusRequest(address, 3, CodeRegister(loop), 1);
        // One failed poll ends the run; there is no retry.
        if (!status.ok() || status.registers.isEmpty())
            return E::Failure;
        switch (status.registers.first()) {
        case StatusDone: return E::Success;
        case StatusFailed: return E::DeviceFailure;
        case StatusRunning: log(LangText(QStringLiteral("LCBWZ37")) + QLatin1Char(' ') + TimeOfDayText()); break;
        // Any other status counts as not finished and is polled again without a log line.
        default: break;
        }
        // Tested after the poll, so at least one status is read even with a bound of 0, and a
        // final status that arrives late still counts.
        if (elapsedMs(pollStart, clock.nowMs()) >= quint32(std::max(t.pollBoundMs, 0)))
            return E::TimedOut;
        if (!wait(t.pollGapMs, cancelled))
            return E::Cancelled;
    }
}

} // namespace

// The match is exact and must agree with the texts fillScreen1 builds: "Loop 2" gives 2, "loop 2"
// gives 0.
int LoopOfText(const QString& text)
{
    for (int k = 1; k <= CalibrationLoops; ++k)
        if (text == QStringLiteral("Loop %1").arg(k))
            return k;
    return 0;
}

bool HexWord(const QString& text, quint16& value)
{
    // Four digits are the most that fit 16 bits, so the cast below loses nothing. A refused text
    // leaves value untouched.
    if (text.isEmpty() || text.size() > 4)
        return false;
    // toUInt alone would also take a "0x" prefix or surrounding spaces; checking each character
    // rules these out.
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    value = static_cast<quint16>(text.toUInt(nullptr, 16));
    return true;
}

CalibrationEnding RunCalibration(const CalibrationRun& run, const std::function<bool()>& cancelled)
{
    // Started while the background poll's request is on the line: the
    // calibration waits for that request's reply and then goes out.
    const LineTurn turn;
    // Both guards last until the return, so the closing log line is written before either is
    // released; the hold goes first, then the turn.
    const LinkHold hold;
    CalibrationEnding ending = CalibrationEnding::Failure;
    try {
        // Without the turn the sequence never starts, and the run counts as link down.
        ending = turn.granted() ? sequence(run, cancelled) : CalibrationEnding::LinkDown;
    } catch (const std::exception&) {
        ending = CalibrationEnding::Failure;
    }
    // Falls back to the key itself, so a failed text lookup still leaves a log line and does not
    // hide the ending.
    const auto text = [](const char* key) {
        try {
            return LangText(QString::fromLatin1(key));
        } catch (const std::exception&) {
            return QString::fromLatin1(key);
        }
    };
    const QString time = TimeOfDayText();
    switch (ending) {
    case CalibrationEnding::Success: log(text("LCBWZ10") + QLatin1Char(' ') + time); break;
    case CalibrationEnding::DeviceFailure:
    case CalibrationEnding::EchoMismatch: log(text("LCBWZ11") + QLatin1Char(' ') + time); break;
    case CalibrationEnding::TimedOut: log(text("LCBWZ38") + QLatin1Char(' ') + time); break;
    case CalibrationEnding::Cancelled: log(text("LCBWZ39") + QLatin1Char(' ') + time); break;
    case CalibrationEnding::Offline: log(text("LCBWZ40") + QLatin1Char(' ') + time); break;
    // Link down and general failure share this line, with the time in front.
    default: log(time + QLatin1Char(' ') + text("DIAG4")); break;
    }
    return ending;
}

// ---------------------------------------------------------------------------
// The wizard's screens

void LoopCalibrationModel::open(const QString& nodeKey, int slot)
{
    slot_ = slot;
    LoadWizardAddressBuffer();
    moduleId_ = ModuleIdOfKey(nodeKey);
    // Checked before the seventh character is read as the loop count.
    if (nodeKey.size() < 7)
        throw Failure::invalidArgument();
    loopCountChar_ = nodeKey[6];
    counter_ = 1;
    filled_ = 0;
    screenChange();
}

void LoopCalibrationModel::fillScreen1()
{
    // Coming back to screen 1 keeps its lists and choices; open resets filled_ and so forces a new
    // fill.
    if (filled_ >= counter_)
        return;
    loops.clear();
    phases.clear();
    loop.clear();
    phase.clear();
    if (loopCountChar_ < QLatin1Char('0') || loopCountChar_ > QLatin1Char('9'))
        throw Failure::typeMismatch();
    // The digit's distance from '0' is the count: '2' lists Loop 1 and Loop 2, '0' leaves the list
    // empty.
    for (int k = 1; k <= loopCountChar_.unicode() - '0'; ++k)
        loops << QStringLiteral("Loop %1").arg(k);
    if (!loops.isEmpty())
        loop = loops.first();
    const WizardItemMatch item = FindWizardItem(QStringLiteral("WizLCB1"), slot_);
    if (item) {
        WizLoadCombo(phases, moduleId_, QString::number(item.descriptor->Record_number));
        // A stored phase the list does not offer leaves the list without a
        // choice.
        phase = phases.contains(item.descriptor->default_value) ? item.descriptor->default_value : QString();
    }
    // Counted only at the end, so a fill that throws is tried again at the next showing.
    ++filled_;
}

// Sets buttons and status only; the screen counter stays, and backScreen later reads the stored
// ending to choose its target.
void LoopCalibrationModel::endWith(CalibrationEnding e)
{
    using E = CalibrationEnding;
    ending = e;
    next = false;
    switch (e) {
    case E::Success:
        statusKey = QStringLiteral("LCBWZ10");
        back = false, finish = true, cancel = false;
        break;
    case E::DeviceFailure:
        statusKey = QStringLiteral("LCBWZ11");
        back = true, finish = true, cancel = false;
        break;
    case E::LinkDown:
        statusKey = QStringLiteral("DIAG4");
        back = true, finish = false, cancel = true;
        break;
    case E::Offline:
        statusKey = QStringLiteral("LCBWZ40");
        back = true, finish = false, cancel = true;
        break;
    case E::TimedOut:
        statusKey = QStringLiteral("LCBWZ38");
        back = true, finish = false, cancel = true;
        break;
    default: // echo mismatch, failure, cancelled
        statusKey = QStringLiteral("LCBWZ11");
        back = true, finish = false, cancel = true;
        break;
    }
}

void LoopCalibrationModel::screenChange()
{
    try {
        if (counter_ == 1) {
            back = false, finish = false, next = true;
            fillScreen1();
        } else if (counter_ == 2) {
            back = true, next = true, finish = false;
        }
    } catch (const std::exception&) {
        // The failure ending; its text lies on screen 3, which is not shown.
        const QString time = TimeOfDayText();
        // The text lookup may be what failed in the first place; a second failure is swallowed so
        // that the ending below is still set.
        try {
            log(time + QLatin1Char(' ') + LangText(QStringLiteral("DIAG4")));
        } catch (const std::exception&) {
        }
        // Back is on after this, and from screen 1 it stays on screen 1 and tries the fill again.
        endWith(CalibrationEnding::Failure);
    }
}

bool LoopCalibrationModel::nextScreen()
{
    // True also when nothing moved; false is kept for the empty access code.
    if (running_ || !next)
        return true;
    if (counter_ == 2 && accessCode.isEmpty())
        return false;
    ++counter_;
    if (counter_ == 3) {
        statusKey = QStringLiteral("LCBWZ9");
        ending = CalibrationEnding::None;
        back = next = finish = false; // nothing moves while the calibration runs
        cancel = true;                // but it can be cancelled
        return true;
    }
    screenChange();
    return true;
}

void LoopCalibrationModel::runCalibration(const std::function<bool()>& cancelled)
{
    // The window stays responsive during the waits, so a second call can arrive mid-run and is
    // turned away here.
    if (counter_ != 3 || running_)
        return;
    running_ = true;
    // Filled by position, so the order must follow the fields of CalibrationRun. The texts are
    // copies, which later edits of the model do not reach.
    CalibrationRun run {slot_, moduleId_, loop, phase, accessCode};
    const CalibrationEnding e = RunCalibration(run, cancelled);
    // Reached after a failed run too, since RunCalibration turns standard exceptions into an
    // ending.
    running_ = false;
    endWith(e);
}

void LoopCalibrationModel::backScreen()
{
    if (running_ || !back)
        return;
    if (counter_ == 3)
        counter_ = ending == CalibrationEnding::LinkDown || ending == CalibrationEnding::Offline ? 2 : 1;
    else
        counter_ = std::max(1, counter_ - 1);
    // screenChange touches Cancel only when it fails; the saved value is put back even then.
    const bool keepCancel = cancel;
    screenChange();
    cancel = keepCancel; // screens 1 and 2 leave Cancel as the last ending set it
}
