// End to end: each member's Finish on its sample bus interface, then the
// configuration sent to the scripted test device. The device gets the typed
// addresses, the list entries' codes and the IP halves as one register each,
// the first octet in the high byte.
#include "fieldbus/BusWizardModel.h"
#include "fieldbus/support/BusWizardFixture.h"
#include "transfer/support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs six table rows, one per bus module wizard, from typed text to the register values a
// scripted device receives. Each row feeds one test instance, which fits the sample module, enters
// the texts in the wizard's model, finishes it and sends the configuration. The frames the device
// recorded are then decoded into a register map and compared with the row. Finish has to come
// before the send, which is expected to carry what Finish stored.
struct Change {
    const char* control;
    const char* text;
};

struct Case {
    const char* form;
    quint16 code; // the module's identity code
    std::vector<Change> changes;
    // 0xE203, for example, is class 2, instance 0, parameter 3. Watchdog times are expected as ten
    // times the text, so "0.5" gives 5, and "Off" gives 0.
    std::vector<std::pair<quint16, quint16>> registers; // register -> value the device gets
};

const std::vector<Case>& cases()
{
    // Bus module registers: 0xE000 + class * 256 + instance * 32 + parameter address.
    static const std::vector<Case> all = {
        {"WizModbus",
         35,
         {{"modAddress", "005"},
          {"DataRate", "115200"},
          {"DataFormat", "8 data bits, even parity, 1 stop bit"},
          {"WatchDog", "0.5"}},
         {{0xE000, 5}, {0xE001, 4}, {0xE002, 1}, {0xE003, 5}}},
        {"wizCanopen",
         36,
         {{"NodeAddress", "9"}, {"networkNodeID", "3"}, {"DataRate", "500 kbit/s"}, {"Watchdog", "2"}},
         {{0xE203, 9}, {0xE204, 3}, {0xE201, 5}, {0xE202, 20}}},
        {"WizDeviceNet",
         37,
         {{"Macid", "12"}, {"DataRate", "500 kbit/s"}, {"Watchdog", "Off"}},
         {{0xE000, 12}, {0xE001, 2}, {0xE002, 0}}},
        {"wizprofibus",
         38,
         {{"PBAddress", "17"}, {"ByteOrder", "Little-endian (low byte first)"}, {"Watchdog", "10"}},
         {{0xE000, 17}, {0xE003, 1}, {0xE004, 100}}},
        {"WizEthernetIP",
         39,
         {{"IP1", "10"}, {"IP2", "1"}, {"IP3", "2"}, {"IP4", "254"}, {"Watchdog", "5"}},
         {{0xE001, 0x0A01}, {0xE002, 0x02FE}, {0xE006, 50}}},
        {"WizModbusTCP",
         40,
         {{"IP1", "172"}, {"IP2", "16"}, {"IP3", "0"}, {"IP4", "9"}, {"PortAddress", "5020"}, {"Watchdog", "1"}},
         {{0xE001, 0xAC10}, {0xE002, 0x0009}, {0xE007, 5020}, {0xE006, 10}}},
    };
    return all;
}

// Every register value written by function 6 or 16 in the frames the device got.
QHash<quint16, quint16> written(const QList<QByteArray>& requests)
{
    // A register written more than once keeps the value of the last frame.
    QHash<quint16, quint16> out;
    // Without the quint8 casts a byte such as 0xFE could sign-extend and spoil the high byte.
    auto word = [](const QByteArray& f, int at) { return quint16((quint8(f[at]) << 8) | quint8(f[at + 1])); };
    for (const QByteArray& f : requests) {
        if (f.size() < 8)
            continue;
        if (quint8(f[1]) == 0x06) {
            out[word(f, 2)] = word(f, 4);
        } else if (quint8(f[1]) == 0x10) {
            const quint16 first = word(f, 2);
            const quint16 count = word(f, 4);
            // Values start at byte 7, after the byte count; the size check keeps a truncated frame
            // from being read past its end.
            for (quint16 k = 0; k < count && 7 + 2 * k + 1 < f.size(); ++k)
                out[quint16(first + k)] = word(f, 7 + 2 * k);
        }
    }
    return out;
}

class SendAfterFinish : public TransferTest, public ::testing::WithParamInterface<int> {};

TEST_P(SendAfterFinish, TheDeviceGetsWhatFinishStored)
{
    const Case& c = cases()[GetParam()];
    const BusWizardDescription& d = Member(c.form);
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(Fit(SampleModuleOf(d), 9));
    device.setReg(0x60, 0xEF09, c.code);

    BusWizardModel model(d);
    ASSERT_TRUE(model.open());
    for (const Change& ch : c.changes) {
        // For a control with list entries the text must be one of them, so a mistyped row stops
        // here and not as a puzzling register mismatch later.
        ASSERT_TRUE(model.entries(ch.control).isEmpty() || model.entries(ch.control).contains(ch.text)) << ch.text;
        model.setText(ch.control, ch.text);
    }
    while (model.nextEnabled())
        model.next();
    const BusFinishOutcome out = model.finish();
    ASSERT_TRUE(out.done) << out.message.toStdString();
    EXPECT_TRUE(Flags().ConfigurationModified);

    const SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << inst.prompter.boxTexts().join(" | ").toStdString();
    const QHash<quint16, quint16> regs = written(device.requests());
    for (const auto& [reg, value] : c.registers) {
        // value() returns 0 for an absent key, so without this check an expected 0, such as
        // DeviceNet's 0xE002, would pass though never written.
        ASSERT_TRUE(regs.contains(reg)) << std::hex << reg;
        EXPECT_EQ(regs.value(reg), value) << std::hex << "register " << reg;
    }
}

// The range ends before 6 and must match the number of rows: an extra row would not run, a missing
// one would index past the end.
INSTANTIATE_TEST_SUITE_P(Members, SendAfterFinish, ::testing::Range(0, 6),
                         [](const auto& info) { return Member(cases()[info.param].form).form.toStdString(); });

} // namespace
