// The data-assembly maps a send writes, read back from the scripted device
// register by register: after a module in the full sample is replaced by
// one of another type or of the same type (by a drop or a clone), and when
// a word names a slot that holds no module.
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorParameters.h"
#include "documents/DocumentCommands.h"
#include "link/LinkState.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString lang(const char* key) { return LangText(QString::fromLatin1(key)); }

// The 256 registers of a map as the device holds them after a send: the
// entries given, 0xFFFF for the rest of 1 to 255, and entry 256.
QVector<quint16> mapRegisters(std::initializer_list<quint16> entries, quint16 last)
{
    QVector<quint16> v(entries);
    while (v.size() < 255)
        v << 0xFFFF;
    v << last;
    return v;
}

QVector<quint16> deviceMap(const ScriptedDevice& device, quint16 first)
{
    QVector<quint16> v;
    for (int k = 0; k < 256; ++k)
        v << device.reg(0x60, quint16(first + k));
    return v;
}

// The full sample, with a module put into slot 2 (Furnace Zone 2, a
// TCMPRO100011) in some way, then sent.
struct Replacement {
    const char* name;
    std::function<void(AssemblyInstallation&)> fit;
    bool otherType;
};

void PrintTo(const Replacement& r, std::ostream* os) { *os << r.name; }

// The drop of a driver onto slot 2's node: the two questions answered Yes.
void dropOnSlotTwo(AssemblyInstallation& inst, const QString& id)
{
    inst.prompter.answer(Prompt::Yes);
    inst.prompter.answer(Prompt::Yes);
    ASSERT_EQ(AskReplace(id, 2, SystemSlots::FittedText(2)), ReplaceAnswer::Fit);
    ASSERT_EQ(inst.prompter.shown.size(), 2);
    ASSERT_TRUE(FitModule(id, 2, DriverLoop));
}

class ReplacedModule : public TransferTest, public ::testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedModule, TheSendMapsOnlyWhatTheNewModuleHas)
{
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    const QString setpoint = "Setpoint<Furnace Zone 2,Control-1>";
    ASSERT_EQ(Assemblies().ReadWordValue[2], setpoint);
    ASSERT_EQ(State().trvReadParams->nodes()[3].key, "1_ReadParam-2-Par-17-Control-0#T-Setpoint-RW");
    GetParam().fit(inst);
    const bool freed = GetParam().otherType;

    // What named the module is freed as a delete frees it, or kept with the
    // name the slot has now.
    const DataAssemblyTables& a = Assemblies();
    const QString name = lang("MAIN44") + " 2";
    EXPECT_EQ(a.ReadWordValue[2], freed ? QString() : "Setpoint<" + name + ",Control-1>");
    EXPECT_EQ(a.ReadWordKey[2].isEmpty(), freed);
    EXPECT_EQ(a.DAWordsUsed, freed ? 5 : 6);
    const MonitorEntry entry = State().trvReadParams->nodes()[3];
    EXPECT_EQ(entry.key, freed ? "1_MonPar" : "1_ReadParam-2-Par-17-Control-0#T-Setpoint-RW");
    EXPECT_EQ(entry.text, freed ? lang("DIAG54") + " 001" : name + " -> Control-1 -> Setpoint " + lang("MOP3"));
    // Other modules' words stay.
    EXPECT_EQ(a.ReadWordValue[1], "Range High<Furnace Zone 1,Input-1>");
    EXPECT_EQ(a.WriteWordValue[2], "Setpoint<Quench Tank,Control-2>");

    const SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
    // Read word 2 was slot 2's Setpoint (class 2, instance 0, address 1):
    // with another module there the word is free, never that module's
    // register 0x2201 (its Proportional Band on the single-loop module is
    // at 0x2203, the record the old key's number leads to).
    const quint16 word2 = freed ? 0xFFFF : 0x2201;
    EXPECT_EQ(deviceMap(device, 0xE400), mapRegisters({0x1002, word2, 0xAA00, 0x4201, 0x1201, 0x4221}, 0x0406));
    EXPECT_EQ(deviceMap(device, 0xE500), mapRegisters({0x1200, 0x4200}, 0x0000));
}

INSTANTIATE_TEST_SUITE_P(
    Slot2, ReplacedModule,
    ::testing::Values(
        Replacement {"DropOfAnotherType", [](auto& inst) { dropOnSlotTwo(inst, Samples::SingleLoop); }, true},
        Replacement {"DropOfTheSameType", [](auto& inst) { dropOnSlotTwo(inst, Samples::ThirdOutput); }, false},
        Replacement {"CloneOfAnotherType", [](auto&) { CloneModule(1, 2); }, true},
        // Slot 2's module cloned into empty slot 3, and back onto slot 2.
        Replacement {"CloneOfTheSameType",
                     [](auto&) {
                         CloneModule(2, 3);
                         CloneModule(3, 2);
                     },
                     false}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

// A word or bit that names a slot without a module is never mapped: the send
// fails before its first write, says which word, and never reports done.
class SendMap : public TransferTest {};

TEST_F(SendMap, AWordThatNamesNoModuleFailsTheSend)
{
    struct Case {
        QString why;
        int bit; // -1: read word 3 holds the key; 1 to 15: that bit of read word 2
        QString key;
        QString says;
    };
    std::vector<Case> cases = {
        // Slot 2 emptied the way a delete leaves it: its range still names
        // the descriptors of the module that was there.
        {"an empty slot", -1, "2_15-Control-0#T-Setpoint-RW_ChangedWord002",
         "read word 3 \"Stray<Zone 2,Control-1>\" names slot 2, which holds no module"},
        {"bit 00 on an empty slot", -1, "002_2_22-Control-0#F-Autotune Request-RW_ChangedBit_00200",
         "read word 3 bit 00 \"Stray<Zone 2,Control-1>\" names slot 2, which holds no module"},
        {"slot 0", -1, "0_15-Control-0#T-Setpoint-RW_ChangedWord002",
         "read word 3 \"Stray<Zone 2,Control-1>\" names no slot from 1 to 9"},
        {"slot 10", -1, "10_15-Control-0#T-Setpoint-RW_ChangedWord002",
         "read word 3 \"Stray<Zone 2,Control-1>\" names no slot from 1 to 9"},
        {"bit 07 on slot 0", 7, "001_0_22-Control-0#F-Autotune Request-RW_ChangedBit_00107",
         "read word 2 bit 07 \"Stray<Zone 2,Control-1>\" names no slot from 1 to 9"},
        // Neither a word's nor a bit-populated word's key: no place in the
        // trees, so it would go out as a free word.
        {"a key that names no parameter", -1, "2_15-Control-0#T-Setpoint-RW_Word002",
         "read word 3 \"Stray<Zone 2,Control-1>\" names no parameter (\"2_15-Control-0#T-Setpoint-RW_Word002\")"},
    };
    // Bits 01 to 15 of the bit-populated read word 2 (its bit 00 is slot 1's).
    for (int b = 1; b <= 15; ++b) {
        const QString bb = QString::number(b).rightJustified(2, '0');
        cases.push_back({"bit " + bb + " on an empty slot", b,
                         "001_2_22-Control-0#F-Autotune Request-RW_ChangedBit_001" + bb,
                         "read word 2 bit " + bb + " \"Stray<Zone 2,Control-1>\" names slot 2, which holds no module"});
    }
    smallConfiguration();
    ASSERT_TRUE(Fit(Samples::SingleLoop, 2));
    Slots().SlotModuleType[2] = Slots().SlotModuleName[2] = "NULL";
    DataAssemblyTables& a = Assemblies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        device.clearRequests();
        statuses.clear();
        QString& key = c.bit < 0 ? a.ReadWordKey[3] : a.ReadBitKey[200 + c.bit];
        QString& value = c.bit < 0 ? a.ReadWordValue[3] : a.ReadBitValue[200 + c.bit];
        key = c.key;
        if (c.bit < 0)
            a.ReadWordSource[3] = c.key;
        value = "Stray<Zone 2,Control-1>";
        const SendResult r = send();
        EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
        EXPECT_TRUE(r.detail.contains(c.says)) << r.detail.toStdString();
        EXPECT_TRUE(progress.status.startsWith("The configuration was not sent: ")) << progress.status.toStdString();
        EXPECT_TRUE(progress.status.contains(c.says));
        EXPECT_FALSE(statuses.contains(lang("DIAG43")));
        EXPECT_EQ(framesWithoutCrc(), QStringList {Request(0x08, 0, 0)}) << "the loop-back test only";
        EXPECT_EQ(device.phases().sendsStarted, 0);
        EXPECT_FALSE(SerialLink().TransferRunning);
        // The send changes no table: what names the empty slot is still there.
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, "Stray<Zone 2,Control-1>");
        key = value = a.ReadWordSource[3] = QString();
    }

    // The same configuration without the stray word maps every word.
    const SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
    EXPECT_EQ(deviceMap(device, 0xE400), mapRegisters({0x1201, 0xAA00, 0x1002}, 0x0203));
    EXPECT_EQ(deviceMap(device, 0xE500), mapRegisters({0x1200}, 0x0000));
}

// The sample of every module type with every data-assembly and monitor key
// in capitals ("5_45-CONTROL-0#T-SETPOINT-RW_CHANGEDWORD000",
// "0_READPARAM-5-PAR-45-..."), in both locales: the send maps what the
// sample as it is maps, and says it was sent only then.
TEST_F(SendMap, KeysInCapitalsMapAsTheSamplesOwnSpellingDoes)
{
    const QString every = inst.install.path("data/every-module.qrv");
    QFile file(every);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression key("<Key>[^<]*</Key>");
    for (auto it = key.globalMatch(QString(text)); it.hasNext();) {
        const QString k = it.next().captured();
        text.replace(k, "<Key>" + k.mid(5, k.size() - 11).toUpper() + "</Key>");
    }
    const QString capitals = inst.install.write("data/capitals.qrv", text.toUtf8());
    ASSERT_TRUE(text.contains("<Key>5_45-CONTROL-0#T-SETPOINT-RW_CHANGEDWORD000</Key>"));
    // The sample as it is on the line in memory, the capitals over the pty.
    const auto sent = [&](const QString& path, bool overPty) -> std::pair<QVector<quint16>, QVector<quint16>> {
        const DocumentCommands::OpenResult opened =
            DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
        EXPECT_TRUE(opened.opened());
        EXPECT_FALSE(Flags().ConfigurationModified);
        device.setReg(0x60, 0xEF09, LiveRecord(BusSlot, "1")->default_value.toUShort());
        for (quint16 r = 0xE400; r < 0xE600; ++r)
            device.setReg(0x60, r, 0);
        const SendResult r = overPty ? send() : fillDevice();
        EXPECT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
        return {deviceMap(device, 0xE400), deviceMap(device, 0xE500)};
    };
    for (const char* separator : {".", ","}) {
        SCOPED_TRACE(separator);
        SetDecimalSeparator(QString::fromLatin1(separator));
        const auto original = sent(every, false);
        // Nine read words (the third bit-populated) and three write words.
        EXPECT_EQ(original.first[255], 0x070A);
        EXPECT_EQ(original.first.count(0xFFFF), 255 - 10);
        EXPECT_EQ(sent(capitals, true), original);
    }
}

// A bit-populated word's free bit 00 whose key is spelled in another letter
// case is the free bit 00, on every path to the send: from the tables (a
// read-back, an edit) and from an opened file, where a bit 00 without a key
// that names a parameter is left out alone. The word goes out as a
// bit-populated word with bit 00 free and its other bits mapped.
TEST_F(SendMap, AFreeOrUnreadableBitZeroSendsTheWordWithItsOtherBits)
{
    smallConfiguration();
    DataAssemblyTables& a = Assemblies();
    a.ReadWordKey[2] = a.ReadWordSource[2] = "001_0_FRESHBIT_CHANGEDBIT_00100";
    a.ReadWordValue[2] = "BitParameter 00";
    a.ReadBitKey[203] = "001_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00103";
    a.ReadBitValue[203] = "Autotune Request<Zone 1,Control-1>";
    SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
    EXPECT_EQ(deviceMap(device, 0xE400), mapRegisters({0x1201, 0xAA00, 0x1002}, 0x0203));
    EXPECT_EQ(deviceMap(device, 0xE500), mapRegisters({0xFFFF, 0xFFFF, 0xFFFF, 0x1200}, 0x0000));

    // Read word 3 of the sample of every module type, its bit 00 free, and
    // without a key.
    QFile file(inst.install.path("data/every-module.qrv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray every = file.readAll();
    const QByteArray bit00 = "<Key>002_5_72-Control-1#F-Autotune Request-RW_ChangedBit_00200</Key>";
    ASSERT_TRUE(every.contains(bit00));
    const QString free = inst.install.write(
        "data/free.qrv", QByteArray(every).replace(bit00, "<Key>002_0_FreshBit_ChangedBit_00200</Key>"));
    const QString noKey = inst.install.write("data/no key.qrv", QByteArray(every).replace(bit00, "<Key></Key>"));
    const auto sent = [&](const QString& path, bool overPty) -> std::pair<QVector<quint16>, QVector<quint16>> {
        EXPECT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).opened());
        device.setReg(0x60, 0xEF09, LiveRecord(BusSlot, "1")->default_value.toUShort());
        for (quint16 reg = 0xE400; reg < 0xE600; ++reg)
            device.setReg(0x60, reg, 0);
        const SendResult result = overPty ? send() : fillDevice();
        EXPECT_EQ(result.outcome, SendOutcome::Sent) << progress.status.toStdString();
        return {deviceMap(device, 0xE400), deviceMap(device, 0xE500)};
    };
    const auto original = sent(free, false);
    EXPECT_EQ(original.first[2], 0xAA00);
    EXPECT_EQ(original.second[0], 0xFFFF);
    EXPECT_NE(original.second[1], 0xFFFF);
    EXPECT_NE(original.second[2], 0xFFFF);
    EXPECT_EQ(sent(noKey, true), original);
}

// A bit the tables hold where no view shows it (in a word that holds no
// bits, or in no bit 00 to 15 of a word) stops the send before its first
// write, named, rather than go out as a map without it.
TEST_F(SendMap, ABitNoViewShowsFailsTheSend)
{
    smallConfiguration();
    struct Case {
        int e;
        QString says;
    } cases[] = {
        {105, "read word 1 bit 05 \"Stray\" stands in a word that holds no bits"},
        {305, "read word 3 bit 05 \"Stray\" stands in a word that holds no bits"},
        {299, "read bit entry 299 \"Stray\" is no bit from 00 to 15 of a word from 1 to 255"},
        {216, "read bit entry 216 \"Stray\" is no bit from 00 to 15 of a word from 1 to 255"},
    };
    DataAssemblyTables& a = Assemblies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        device.clearRequests();
        a.ReadBitKey[c.e] = "001_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00105";
        a.ReadBitValue[c.e] = "Stray";
        const SendResult r = send();
        EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
        EXPECT_TRUE(r.detail.contains(c.says)) << r.detail.toStdString();
        EXPECT_EQ(framesWithoutCrc(), QStringList {Request(0x08, 0, 0)}) << "the loop-back test only";
        a.ReadBitKey[c.e].clear();
        a.ReadBitValue[c.e].clear();
    }
}

} // namespace
