#include "assemblies/MonitorPoll.h"

#include "assemblies/MonitorParameters.h"
#include "drivers/ControlType.h"
#include "drivers/EntryKey.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <cmath>

namespace {

// What a read needs of the parameter, copied before the request (the
// descriptors may change while the request waits).
struct Target {
    int position = 0;
    QString key;
    MonitorKeyParts parts;
    clsDescriptor descriptor;
    QString moduleId;
};

enum class Found {
    Read,
    Skip,
    End
};

// The filled slot at p, ready to read; Skip when it cannot be read.
Found prepare(int p, Target& t)
{
    MonitorPollState& poll = MonitorPolling();
    const MonitorEntry node = State().trvReadParams->nodes()[p - 1];
    const auto parts = ParseMonitorKey(node.key);
    if (!parts)
        return Found::Skip;
    const int s = parts->parameter.slot;
    const QString id = Slots().SlotModuleType[s];
    // A module left out where it was put into its slot was reported there.
    if (id == QLatin1String("NULL") || id.isEmpty() || SlotModuleLeftOut(qint16(s)))
        return Found::Skip;
    ParameterListDocument texts;
    if (!texts.load(id, false)) {
        if (!poll.unreadableLists.contains(id)) {
            poll.unreadableLists.insert(id);
            Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
        }
        return Found::Skip;
    }
    const DescriptorPtr d =
        texts.byText(parts->parameter.recordNumber) ? LiveRecord(s, parts->parameter.recordNumber) : nullptr;
    if (!d)
        return Found::Skip;
    t.position = p;
    t.key = node.key;
    t.parts = *parts;
    t.descriptor = *d;
    t.moduleId = id;
    return Found::Read;
}

// The slot's text again, with or without a value, when its node still holds
// the parameter that was read.
void showSlot(const Target& t, const std::optional<QString>& value)
{
    MonitorList& l = *State().trvReadParams;
    if (t.position > l.count() || l.nodes()[t.position - 1].key != t.key)
        return;
    if (const std::optional<QString> text = MonitorEntryText(t.key, value))
        l.set(t.position - 1, {t.key, *text});
}

QString withSeparator(QString number) { return number.replace(QLatin1Char('.'), State().locale.DecimalSeparator); }

} // namespace

MonitorPollState& MonitorPolling() { return LayerState<MonitorPollState>(); }

QString MonitorValueText(const clsDescriptor& d, quint16 word, const QString& moduleId)
{
    const qint32 w = word;
    // A number record's word is signed unless its limits make it an
    // unsigned word (a TCP port of 50000); a HEX word is shown signed.
    const qint32 v = IsUnsignedWord(d) ? w : qint16(word);
    const QString& control = d.control_type;
    const bool bit = IsBitDataType(d.data_type);
    auto bitOf = [&](qint32 value) {
        const qint32 unsignedWord = value & 0xFFFF;
        return d.bit_offset >= 0 && d.bit_offset < 16 ? (unsignedWord >> d.bit_offset) & 1 : 0;
    };
    if (IsControlType(control, QLatin1String("HEX")))
        return QString::number(v);
    if (IsControlType(control, QLatin1String("VER")))
        return VersionText(word);
    if (IsNumberControl(control)) {
        if (d.decimal_points > 0) {
            const double scaled = v / std::pow(10.0, d.decimal_points);
            if (bit)
                return QString::number(bitOf(qint32(std::nearbyint(scaled))));
            return withSeparator(QString::number(scaled, 'f', d.decimal_points));
        }
        return QString::number(bit ? bitOf(v) : v);
    }
    if (IsListControl(control))
        return GetComboValue(moduleId, QString::number(d.Record_number), QString::number(bit ? bitOf(w) : w));
    if (IsControlType(control, QLatin1String("CHECK")))
        return QString::number(w);
    return QString();
}

void PollMonitorParameters(MonitorPollHost& host)
{
    MonitorPollState& poll = MonitorPolling();
    if (!host.workOnline()) {
        host.stopTimer();
        host.setLinkStatus(LangText(QStringLiteral("SBAR17")));
        poll.unreadableLists.clear();
        return;
    }
    // One exchange at a time: a tick that meets another, or a transfer
    // between two of its requests, skips.
    if (poll.tickRunning || SerialLink().ExchangeBusy || SerialLink().TransferRunning)
        return;
    poll.tickRunning = true;
    host.stopTimer();
    struct End {
        MonitorPollHost& host;
        MonitorPollState& poll;
        ~End()
        {
            poll.tickRunning = false;
            if (host.workOnline())
                host.startTimer();
        }
    } end {host, poll};

    const bool answered = LoopBackTest();
    // Work Online may have been switched off while the test waited: the
    // switch has said offline and taken the values off, and so it stays.
    if (!host.workOnline())
        return;
    if (answered) {
        host.setLinkStatus(LangText(QStringLiteral("SBAR3")));
    } else {
        host.setLinkStatus(OnlineWithoutAnswerText());
        RelabelMonitorList();
    }
    host.setTimerInterval(host.monitorViewShown() ? MonitorIntervalShownMs : MonitorIntervalHiddenMs);
    if (!host.monitorViewShown() || !State().trvReadParams)
        return;

    const int count = State().trvReadParams->count();
    int p = poll.PollStaticIndex;
    if (p < 3 || p > count) {
        poll.PollStaticIndex = 3;
        return;
    }
    Target t;
    while (true) {
        const QString key = State().trvReadParams->nodes()[p - 1].key;
        if (!IsFreeMonitorKey(key)) {
            if (prepare(p, t) == Found::Read)
                break;
            // A slot that cannot be read is skipped; the next tick goes on after it.
            poll.PollStaticIndex = p + 1;
            return;
        }
        if (++p > count) {
            poll.PollStaticIndex = 3;
            return;
        }
    }
    poll.PollStaticIndex = p;
    const int s = t.parts.parameter.slot;
    const clsDescriptor& d = t.descriptor;
    const qint32 reg = Calc_Address(d.Class, d.Instance, d.parameter_address, s);
    const ModbusReply reply = ModbusRequest(qint16(60 + s), 3, reg, 1);
    if (!reply.ok())
        SerialLink().CommsFailed = false;
    // Switched off while the read waited: neither the link state nor the
    // value is shown; the slot is read first when the mode is on again.
    if (!host.workOnline())
        return;
    host.setLinkStatus(LangText(QStringLiteral("SBAR3")));
    if (!reply.ok()) {
        showSlot(t, std::nullopt);
        poll.PollStaticIndex = p + 1;
        return;
    }
    const bool moved = !State().trvReadParams || t.position > State().trvReadParams->count()
                       || State().trvReadParams->nodes()[t.position - 1].key != t.key;
    if (!host.monitorViewShown() || moved) {
        // The user left the view, or put another parameter here, while the
        // request ran: this slot is read first the next time.
        if (!host.monitorViewShown())
            host.setTimerInterval(MonitorIntervalHiddenMs);
        return;
    }
    const quint16 word = reply.registers.isEmpty() ? quint16(reply.value & 0xFFFF) : reply.registers.first();
    showSlot(t, MonitorValueText(d, word, t.moduleId));
    poll.PollStaticIndex = p + 1;
}
