// The one value-edit path, without a window: every control type, in range and
// out, in both locale variants; then what a store does (modified flag,
// related records), online and offline, on the live set and a working set.
#include "editing/ValueEdit.h"

#include "model/ProgramState.h"
#include "support/ExpertFixture.h"
#include "transfer/ParameterValue.h"

#include <gtest/gtest.h>

namespace {

const QString Module = QStringLiteral("EDITMD");
constexpr qint16 Slot = 2;
// A register address is the module field times 4096 plus the register: record 1 of slot 2 is at
// 8192 + 1 = 8193.
constexpr qint32 SlotBase = 2 * 4096; // class 0, instance 0

// The records the tables below refer to, numbered 1 to 14 without gaps, so record n is out[n - 1].
// Several are odd on purpose: record 4 has its limits swapped and its control type in lower case,
// record 5 has a maximum of 1 although its list goes up to code 2, and record 11 has a maximum
// that is no number.
QVector<FixtureRecord> records()
{
    auto rec = [](int n, const char* control, const char* dp, const char* max, const char* min) {
        FixtureRecord r;
        r.number = n;
        r.control = control;
        r.dp = dp;
        r.max = max;
        r.min = min;
        return r;
    };
    QVector<FixtureRecord> out = {
        rec(1, "TEXT", "0", "100", "0"), rec(2, "TEXT", "2", "50", "-50"), rec(3, "TEXT", "0", "", ""),
        rec(4, "text", "0", "0", "10"),  rec(5, "COMBO", "0", "1", "0"),   rec(6, "CHECK", "0", "63", "0"),
        rec(7, "IP", "0", "", ""),       rec(8, "HEX", "0", "", ""),       rec(9, "TEXT", "0", "1", "0"),
        rec(10, "COMBO", "0", "1", "0"), rec(11, "TEXT", "0", "A#B", "0"), rec(12, "TEXT", "0", "100", "0"),
    };
    // One decimal place and none, both signs allowed.
    out << rec(13, "TEXT", "1", "100", "-100") << rec(14, "TEXT", "0", "100", "-100");
    // Record 1 lists record 12, whose driver value is that of record 1 plus 1.
    out[0].relations = "12;#";
    // Record 9 becomes bit 3 of address 17. Addresses of 16 or more add 16 to the bit, which gives
    // coil 3 + 16 = 19.
    out[8].dataType = "BIT";
    out[8].bitOffset = 3;
    out[8].address = 17;
    out[9].dataType = "BIT";
    out[11].def = "#1{S}Default_Value+1";
    return out;
}

class ValueEdit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Only the list records 5 and 10 have entries. The "Cool" entry with code 2 is there so
        // that an entry can be in the list and still lie above the record's maximum.
        fixture.writeModule(Module, records(), {{5, "Off;Heat;Cool;#", "0;1;2;#"}, {10, "No;Yes;#", "0;1;#"}});
        // Slot 1 holds the same module, so an edit that ignored the slot would show up there.
        ExpertInstallation::place(1, Module, records());
        ExpertInstallation::place(Slot, Module, records());
        // Cleared after the setup, so a set flag in a test comes from an edit.
        Flags().ConfigurationModified = false;
    }
    ExpertInstallation fixture {QString::fromUtf8(GetParam())};
};

using S = ValueEditStatus;

struct Row {
    int record;
    const char* text; // {D}: the locale's decimal mark
    S status;
    // The stored text. This and the fields after it are compared only for rows that expect Stored;
    // a refused row leaves them empty or 0.
    const char* value;
    // The same as the value, except for list records, where it is the entry's code: "Heat" has 1.
    const char* raw;
    // 6 writes a register, 5 a coil.
    int function;
    // Added to SlotBase. For a bit record it is the coil number and not the record's address.
    qint32 registerOffset;
    // The number scaled by the decimal places: 25 at two places goes out as 2500. An IP half packs
    // two octets, so 192.168 is 192 x 256 + 168 = 49320. A coil gets 65280 when set and 0 when
    // cleared.
    qint32 deviceValue;
    const char* why;
};

// Rounding sends halves to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. It works on
// the scaled number, so 12.345 at two places is 1234.5 and gives 1234. Without limits the 16-bit
// register still sets the range, which is why -32768 passes and 32768 does not. An alarm word has
// six bits, so 63 is its highest value.
const Row rows[] = {
    {1, "42", S::Stored, "42", "42", 6, 1, 42, "a whole number in range"},
    {1, "100", S::Stored, "100", "100", 6, 1, 100, "the maximum itself"},
    {1, "0", S::Stored, "0", "0", 6, 1, 0, "the minimum itself"},
    {1, " 7 ", S::Stored, "7", "7", 6, 1, 7, "blanks around are dropped"},
    {1, "101", S::OutOfRange, "", "", 0, 0, 0, "above the maximum"},
    {1, "-1", S::OutOfRange, "", "", 0, 0, 0, "below the minimum"},
    {1, "abc", S::NotANumber, "", "", 0, 0, 0, "letters"},
    {1, "", S::NotANumber, "", "", 0, 0, 0, "nothing typed"},
    {1, "1e1", S::NotANumber, "", "", 0, 0, 0, "an exponent: the device's numbers are plain decimals"},
    {2, "25e-1", S::NotANumber, "", "", 0, 0, 0, "... a negative exponent too"},
    {1, "12{D}5", S::Stored, "12", "12", 6, 1, 12, "no decimal places: a half goes to the even neighbour"},
    {1, "13{D}5", S::Stored, "14", "14", 6, 1, 14, "... up"},
    {1, "12{D}6", S::Stored, "13", "13", 6, 1, 13, "... and the nearest"},
    {2, "25", S::Stored, "25{D}0", "25{D}0", 6, 2, 2500, "two places: one zero added, the device gets 25 x 100"},
    {2, "-12{D}35", S::Stored, "-12{D}35", "-12{D}35", 6, 2, -1235, "negative, scaled"},
    {2, "12{D}345", S::Stored, "12{D}34", "12{D}34", 6, 2, 1234,
     "more decimals than places: rounded as the send rounds 1234.5, to 1234"},
    {2, "50{D}01", S::OutOfRange, "", "", 0, 0, 0, "just above"},
    {3, "0", S::Stored, "0", "0", 6, 3, 0, "empty limits set no bound"},
    {3, "1", S::Stored, "1", "1", 6, 3, 1, "... so any value is taken"},
    {3, "-32768", S::Stored, "-32768", "-32768", 6, 3, -32768, "... down to the register's lowest"},
    {3, "32768", S::OutOfRange, "", "", 0, 0, 0, "... but the register still bounds it"},
    {4, "5", S::Stored, "5", "5", 6, 4, 5, "limits 0 and 10 given the wrong way round; \"text\" in any case"},
    {5, "Heat", S::Stored, "Heat", "1", 6, 5, 1, "a list entry: the code goes to the device"},
    {5, "Cool", S::OutOfRange, "", "", 0, 0, 0, "its code 2 lies above the maximum 1"},
    {5, "heat", S::NotInList, "", "", 0, 0, 0, "entries match with their letter case"},
    {6, "45", S::Stored, "45", "45", 6, 6, 45, "an alarm word"},
    {6, "64", S::OutOfRange, "", "", 0, 0, 0, "bits above the sixth"},
    {6, "2{D}5", S::NotANumber, "", "", 0, 0, 0, "a word is whole"},
    {7, "192{D}168", S::Stored, "192.168", "192.168", 6, 7, 49320, "IP halves are stored with \".\" in every locale"},
    {7, "10.1", S::Stored, "10.1", "10.1", 6, 7, 2561, "\".\" is understood in every locale"},
    {7, "+7{D}007", S::Stored, "+7.007", "+7.007", 6, 7, 1799, "octets as typed; the device gets their numbers"},
    {7, "256{D}1", S::OutOfRange, "", "", 0, 0, 0, "an octet above 255"},
    {7, "1{D}x", S::NotANumber, "", "", 0, 0, 0, "an octet that is no number"},
    {7, "17", S::NotANumber, "", "", 0, 0, 0, "one octet only"},
    {8, "1", S::NotEditable, "", "", 0, 0, 0, "HEX records are not edited"},
    {9, "1", S::Stored, "1", "1", 5, 19, 65280, "a bit: its coil (bit 3 + 16 for an address of 16 or more) set"},
    {9, "0", S::Stored, "0", "0", 5, 19, 0, "... cleared"},
    {10, "Yes", S::Stored, "Yes", "1", 5, 0, 65280, "a bit list: code 1 sets the coil"},
    {11, "5", S::BadLimits, "", "", 0, 0, 0, "limits that are not numbers cannot be checked"},
    {99, "5", S::NoSuchRecord, "", "", 0, 0, 0, "a record the slot does not hold"},
};

TEST_P(ValueEdit, EveryControlTypeInRangeAndOut)
{
    for (const Row& row : rows) {
        const QString text = ExpertInstallation::filled(row.text);
        SCOPED_TRACE(QStringLiteral("record %1, \"%2\": %3").arg(row.record).arg(text, row.why).toStdString());
        ValueEditContext context = ValueEditContext::live(Slot);
        // Preparing checks the text and works out the device write but stores nothing, so the rows
        // do not influence each other.
        const ValueEditResult r = PrepareValueEdit(context, row.record, text);
        // Ends the whole test at the first wrong status, since the later fields mean nothing then.
        ASSERT_EQ(r.status, row.status);
        if (row.status != S::Stored)
            continue;
        EXPECT_EQ(r.value, ExpertInstallation::filled(row.value));
        EXPECT_EQ(r.raw, ExpertInstallation::filled(row.raw));
        EXPECT_TRUE(r.write.valid);
        EXPECT_EQ(r.write.functionCode, row.function);
        EXPECT_EQ(r.write.registerAddress, SlotBase + row.registerOffset);
        EXPECT_EQ(r.write.value, row.deviceValue);
    }
    EXPECT_FALSE(Flags().ConfigurationModified) << "preparing changes nothing";
    EXPECT_EQ(SlotRecord(Slot, 1)->default_value, "0");
}

// A typed number with more decimals than its record holds is stored rounded
// to the record's places, on its decimal digits and a half to the even
// neighbour, as the send rounds it: the stored text, the online write and
// what a send reads from the stored text all give the same device value.
TEST_P(ValueEdit, ATypedNumberIsStoredRoundedToTheRecordsDecimalPlaces)
{
    struct Case {
        int record; // 14: no places, 13: one, 2: two
        const char* text;
        const char* stored;
        qint32 device;
        const char* why;
    };
    // In each row the device value is the stored text at the record's places without its mark: 2.6
    // at one place is 26, and 100.0 is 1000. That is why "12.0" on a record without places has to
    // be stored as "12": its digits alone would read as 120.
    const Case cases[] = {
        {13, "2{D}57", "2{D}6", 26, "one place: 25.7 tenths go out as 26"},
        {13, "2{D}55", "2{D}6", 26, "a half: 25.5 to the even 26"},
        {13, "2{D}45", "2{D}4", 24, "... 24.5 to the even 24"},
        {13, "2{D}4501", "2{D}5", 25, "past the half: up"},
        {13, "-2{D}57", "-2{D}6", -26, "negative"},
        {13, "-2{D}45", "-2{D}4", -24, "a negative half to the even neighbour"},
        {13, "-0{D}04", "0{D}0", 0, "a negative that rounds to nothing has no sign"},
        {13, "99{D}96", "100{D}0", 1000, "the rounding carries into the whole part"},
        {13, "1{D}15", "1{D}2", 12, "decimal digits, not a double's 11.499..."},
        {13, "2{D}5", "2{D}5", 25, "as many decimals as places: as typed"},
        {13, "+2{D}5", "+2{D}5", 25, "... sign and all"},
        {13, "7", "7{D}0", 70, "no separator: one zero added"},
        {13, "2{D}", "2{D}0", 20, "a separator with no digit after it: written at the record's places"},
        {2, "-3{D}", "-3{D}00", -300, "... at two places"},
        {2, "1{D}005", "1{D}00", 100, "two places: 100.5 hundredths to the even 100"},
        {2, "1{D}015", "1{D}02", 102, "... 101.5 to the even 102"},
        {2, "-0{D}129", "-0{D}13", -13, "a negative below one"},
        {2, "1{D}2", "1{D}2", 120, "fewer decimals than places: as typed"},
        {14, "2{D}5", "2", 2, "no places: a half to the even neighbour"},
        {14, "-3{D}5", "-4", -4, "... negative"},
        {14, "12{D}0", "12", 12, "no places: the separator goes, or the send would read 120"},
    };
    const QString sep = ExpertInstallation::filled("{D}");
    for (const Case& c : cases) {
        const QString text = ExpertInstallation::filled(c.text);
        SCOPED_TRACE(QStringLiteral("record %1, \"%2\": %3").arg(c.record).arg(text, c.why).toStdString());
        QVector<qint32> written;
        // Stands in for the device: it notes each value and accepts it, so the edit goes on to
        // store.
        ValueEditContext context = ValueEditContext::live(Slot, [&](const DeviceWrite& w) {
            written << w.value;
            return true;
        });
        const ValueEditResult r = EditParameterValue(context, c.record, text);
        ASSERT_TRUE(r.ok()) << ValueEditMessage(r).toStdString();
        const clsDescriptor& d = *SlotRecord(Slot, c.record);
        EXPECT_EQ(d.default_value, ExpertInstallation::filled(c.stored));
        EXPECT_EQ(d.raw_Value, d.default_value);
        // Comparing the whole list also shows that one edit makes exactly one write.
        EXPECT_EQ(written, QVector<qint32> {c.device}) << "the online write";
        // Reads the stored text again as a later send does. Online write and send must agree, or
        // the device would change its value when an unchanged configuration is sent.
        const SendValue sent = WordValue(d, sep);
        EXPECT_TRUE(sent.ok) << sent.problem.toStdString();
        EXPECT_EQ(sent.value, c.device) << "what a send of the stored value puts on the device";
    }
}

TEST_P(ValueEdit, BusModuleRegistersCarryModuleField14)
{
    // Slot 9 holds the bus module. Its registers do not use the slot number as module field, so
    // record 1 is at 14 x 4096 + 1 = 57345 and not at 9 x 4096 + 1.
    ExpertInstallation::place(9, Module, records());
    ValueEditContext context = ValueEditContext::live(9);
    const ValueEditResult r = PrepareValueEdit(context, 1, "42");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.write.registerAddress, 14 * 4096 + 1);
}

TEST_P(ValueEdit, AStoreMarksTheConfigurationAndRecomputesRelatedRecords)
{
    ValueEditContext context = ValueEditContext::live(Slot);
    // Unlike PrepareValueEdit, this also stores the value, marks the configuration and recomputes
    // the listed records: with 42 in record 1, record 12 becomes 42 + 1 = 43.
    const ValueEditResult r = EditParameterValue(context, 1, "42");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(SlotRecord(Slot, 1)->default_value, "42");
    EXPECT_EQ(SlotRecord(Slot, 1)->raw_Value, "42");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(SlotRecord(Slot, 12)->default_value, "43") << "record 1 lists record 12";
    EXPECT_EQ(SlotRecord(1, 1)->default_value, "0") << "the same module in another slot is untouched";

    // The alarm and IP editors store through the same path: every accepted edit marks the configuration modified.
    for (const auto& [record, text] : {std::pair {6, "5"}, std::pair {7, "1.2"}}) {
        // Cleared before each edit, because the edit of record 1 and the round before have already
        // set it.
        Flags().ConfigurationModified = false;
        ValueEditContext c = ValueEditContext::live(Slot);
        EXPECT_TRUE(EditParameterValue(c, record, text).ok());
        EXPECT_TRUE(Flags().ConfigurationModified) << record;
    }
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

TEST_P(ValueEdit, OnlineNothingIsStoredUnlessTheDeviceTookIt)
{
    QVector<DeviceWrite> sent;
    bool deviceTakes = false;
    // Captures the answer by reference, so the same context can first refuse and later accept. The
    // write comes before the store: with a false return the edit ends as NotWritten and both the
    // record and the modified flag stay as they were.
    ValueEditContext context = ValueEditContext::live(Slot, [&](const DeviceWrite& w) {
        sent << w;
        return deviceTakes;
    });
    ValueEditResult r = EditParameterValue(context, 2, "25");
    EXPECT_EQ(r.status, S::NotWritten);
    // A refused write is tried once and not repeated.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value, 2500);
    EXPECT_EQ(SlotRecord(Slot, 2)->default_value, "0");
    EXPECT_FALSE(Flags().ConfigurationModified);

    deviceTakes = true;
    r = EditParameterValue(context, 2, "25");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(SlotRecord(Slot, 2)->default_value, ExpertInstallation::filled("25{D}0"));
    EXPECT_TRUE(Flags().ConfigurationModified);

    // A refused value never reaches the device.
    sent.clear();
    EXPECT_EQ(EditParameterValue(context, 1, "101").status, S::OutOfRange);
    EXPECT_EQ(EditParameterValue(context, 8, "1").status, S::NotEditable);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_P(ValueEdit, AWorkingSetIsEditedApartFromTheLiveSet)
{
    // Holds copies of records 1 to 12 in order, so position and record number agree and Item(5) is
    // record 5. Records 13 and 14 are left out on purpose.
    coll_Descriptor copy;
    for (int r = 1; r <= 12; ++r)
        copy.AddCopy(*SlotRecord(Slot, r));
    QVector<qint16> updated;
    ValueEditContext context;
    context.slot = Slot;
    // The context keeps only the address, so the set has to outlive it.
    context.workingSet = &copy;
    // Called with the stored descriptor in place of the walk over the live set. The test notes the
    // record numbers and expects a single call, for record 5.
    context.updateRelations = [&](const clsDescriptor& d) { updated << d.Record_number; };
    const ValueEditResult r = EditParameterValue(context, 5, "Heat");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(copy.Item(5)->default_value, "Heat");
    EXPECT_EQ(copy.Item(5)->raw_Value, "1");
    EXPECT_EQ(SlotRecord(Slot, 5)->default_value, "0");
    EXPECT_FALSE(Flags().ConfigurationModified) << "the wizard's Finish marks it, not its edits";
    EXPECT_EQ(updated, QVector<qint16> {5});
    // The live slot does hold record 13, so this shows that records are looked up in the working
    // set alone.
    EXPECT_EQ(PrepareValueEdit(context, 13, "1").status, S::NoSuchRecord);
}

TEST_P(ValueEdit, AMissingValueListRefusesAListEdit)
{
    // The setup has already written the file, so the record exists but its entries can no longer
    // be read.
    fixture.removeFile(Module, "_prmv_");
    ValueEditContext context = ValueEditContext::live(Slot);
    EXPECT_EQ(PrepareValueEdit(context, 5, "Heat").status, S::NoValueList);
    // The failed load shows one box, and the edit adds none of its own.
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
}

// A character no configuration file can hold, pasted into any editor or
// wizard box, is refused on the one path before the control type reads the
// text: nothing reaches the device, nothing is stored, and the message names
// the character and the value the parameter keeps. A vertical tab and a form
// feed are refused too, though a number's reader would take them as blanks.
TEST_P(ValueEdit, ATextHoldingACharacterNoFileCanHoldIsRefusedWhateverTheControlType)
{
    // The character stands at the start, in the middle and at the end, where dropping blanks could
    // hide it. Record 8 would be refused as HEX anyway; that it reports Unsavable proves that the
    // character check comes before the control type.
    const struct {
        int record;
        const char* text; // {C}: the character
        const char* control;
    } edits[] = {
        {1, "4{C}2", "TEXT"},  {1, "42{C}", "TEXT"},       {13, "{C}5{D}5", "TEXT"}, {5, "Heat{C}", "COMBO"},
        {6, "4{C}5", "CHECK"}, {7, "1.2{C}", "IP"},        {7, "{C}10.1", "IP"},     {8, "0{C}", "HEX"},
        {9, "1{C}", "BIT"},    {10, "Yes{C}", "BIT list"},
    };
    // The surrogates are the first and the last of their range, so both ends are covered.
    const struct {
        char32_t character;
        const char* named;
    } characters[] = {
        {0x01, "a control character (U+0001)"}, {0x0B, "a control character (U+000B)"},
        {0x0C, "a control character (U+000C)"}, {0x1F, "a control character (U+001F)"},
        {0xD800, "a surrogate (U+D800)"},       {0xDFFF, "a surrogate (U+DFFF)"},
        {0xFFFE, "a noncharacter (U+FFFE)"},    {0xFFFF, "a noncharacter (U+FFFF)"},
    };
    QVector<DeviceWrite> sent;
    for (const auto& c : characters) {
        for (const auto& e : edits) {
            QString text = ExpertInstallation::filled(e.text);
            // Put in as a single UTF-16 unit after the text is built. A lone surrogate has no
            // valid UTF-8 form, so it could not come through the const char texts of the table.
            text.replace(QLatin1String("{C}"), QString(QChar(char16_t(c.character))));
            // Shows the text with {C} still in it, which keeps the character itself out of the
            // test output.
            SCOPED_TRACE(QStringLiteral("%1 record %2 \"%3\" with %4")
                             .arg(QString::fromUtf8(e.control))
                             .arg(e.record)
                             .arg(QString(e.text), QString::fromUtf8(c.named))
                             .toStdString());
            // Read anew for each pair, because the message has to quote the value the record
            // keeps.
            const QString before = SlotRecord(Slot, e.record)->default_value;
            // This device would accept anything, so a text that got past the check would be both
            // written and stored.
            ValueEditContext context = ValueEditContext::live(Slot, [&](const DeviceWrite& w) {
                sent << w;
                return true;
            });
            const ValueEditResult r = EditParameterValue(context, e.record, text);
            ASSERT_EQ(r.status, S::Unsavable);
            EXPECT_EQ(r.character, c.character);
            EXPECT_EQ(ValueEditMessage(r), QStringLiteral("The value holds %1, which a configuration file cannot "
                                                          "hold; the parameter keeps its value \"%2\".")
                                               .arg(QString::fromUtf8(c.named), before));
            EXPECT_EQ(SlotRecord(Slot, e.record)->default_value, before);
        }
    }
    // Checked once for all 80 pairs of character and edit.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(Flags().ConfigurationModified);

    // A wizard's working set is refused the same way; a tab and a line end
    // are characters a file holds, left to the control type (no number).
    coll_Descriptor copy;
    for (int r = 1; r <= 12; ++r)
        copy.AddCopy(*SlotRecord(Slot, r));
    ValueEditContext wizard;
    wizard.slot = Slot;
    wizard.workingSet = &copy;
    EXPECT_EQ(EditParameterValue(wizard, 1, QStringLiteral("4\u00012")).status, S::Unsavable);
    EXPECT_EQ(copy.Item(1)->default_value, "0");
    // Blanks around a number are dropped, as " 7 " shows in the table above, but a tab or a line
    // end is not, so the text is no number.
    EXPECT_EQ(EditParameterValue(wizard, 1, QStringLiteral("\t42\r\n")).status, S::NotANumber);
    // The refusals before leave the working set usable: the same number without the extra
    // characters is stored.
    EXPECT_EQ(EditParameterValue(wizard, 1, QStringLiteral("42")).status, S::Stored);
}

INSTANTIATE_TEST_SUITE_P(Locales, ValueEdit, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

} // namespace
