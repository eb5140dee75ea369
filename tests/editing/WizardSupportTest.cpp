// The routines every wizard shares: the address buffer and its file, the
// WizardItem rule, the value-list walks, the bit strings, the keystroke
// filters and the number-box check.
#include "editing/WizardSupport.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/MadeUpModule.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/Descriptors.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Both kinds of load failure start with this text. A value list that can't be read gives it alone,
// and the address lookup adds the path and the consequences after it. The tests compare whole box
// texts, so a change of one character in the program's message shows up here.
const QString LoadFailure = "Failed to load xml data from file.";

// SetUp puts back the separator, the message flag and the live descriptors before each test,
// because these are reached through program-wide accessors and would otherwise carry over. It
// doesn't itself fill the address buffer or the slot ranges, so a test that needs them sets them
// first.
class WizardSupport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // folder that could not be made.
        ASSERT_TRUE(install.ok());
        // The separator also picks the language folder. The point goes with "En", which is where
        // writeLookup puts its file.
        SetDecimalSeparator(".");
        Flags().ShowErrorMessages = 1;
        // A new, empty collection lets a test count on positions starting at 1.
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    }

    // The path is fixed to the "En" folder, so this helper only suits tests that load under the
    // point separator. The body goes in unescaped and must be well-formed by itself, except where
    // a test wants broken XML and writes the file directly.
    void writeLookup(const QString& body)
    {
        install.write("data/core/En/wizard_address_lookup.xml",
                      ("<?xml version=\"1.0\"?>\n<dataroot>" + body + "</dataroot>\n").toUtf8());
    }

    // Id and address are inserted as they are. Blanks around an id therefore reach the loader,
    // which the duplicate test relies on, but a bare "&" or "<" would break the document.
    static QString pair(const QString& id, const QString& address)
    {
        return "<wizard_address_lookup><WizItemID>" + id + "</WizItemID><Address>" + address
               + "</Address></wizard_address_lookup>";
    }

    // One value-list file for module "TESTMOD000011" with the given records.
    void writeValueLists(const QString& records) { MadeUpModule::write(install, "TESTMOD000011", "", records); }

    TempInstallation install;
    ScriptedPrompter prompter;
};

// A pair is stored once an id and a non-empty address are both at hand, whichever came first. For
// WizHC3 the empty address and the unknown element are passed over and the id waits for 6.0.3. For
// "Lost" a second id arrives before any address and takes its place.
TEST_F(WizardSupport, LookupFilePairsInEitherOrderAndSkipsEmptyAddresses)
{
    writeLookup("<wizard_address_lookup>"
                "<WizItemID>WizHC1</WizItemID><Address>6.0.6</Address>"
                "<Address>6.0.7</Address><WizItemID>WizHC2</WizItemID>" // address first
                "<WizItemID>WizHC3</WizItemID><Address></Address><Other>x</Other><Address>6.0.3</Address>"
                "<WizItemID>Lost</WizItemID><WizItemID>WizHC4</WizItemID><Address>6.0.4</Address>" // second id wins
                "</wizard_address_lookup>"
                + pair("WizLC5", "0.0.2.3") // one container per pair works too
                + "<wizard_address_lookup><WizItemID>Dangling</WizItemID></wizard_address_lookup>");
    ASSERT_TRUE(LoadWizardAddressBuffer());
    const WizardAddressMap& b = WizardAddressBuffer();
    // The five are WizHC1 to WizHC4 from the shared container and WizLC5 from its own. "Lost" and
    // "Dangling" never got an address.
    EXPECT_EQ(b.count(), 5);
    EXPECT_EQ(b.address("WizHC1"), "6.0.6");
    EXPECT_EQ(b.address("WizHC2"), "6.0.7");
    EXPECT_EQ(b.address("WizHC3"), "6.0.3");
    EXPECT_EQ(b.address("WizHC4"), "6.0.4");
    EXPECT_EQ(b.address("wizlc5"), "0.0.2.3"); // letter case ignored
    EXPECT_FALSE(b.contains("Lost"));
    EXPECT_FALSE(b.contains("Dangling"));
    // Ids left without an address are dropped silently, with no message box.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(WizardSupport, DuplicateIdFailsAfterTheEarlierPairsAndBlanksAreKept)
{
    // The order matters here: one good pair, one with blanks, the duplicate, then a pair that must
    // not be reached. "WIZHC1" collides with "WizHC1" because ids compare without regard to letter
    // case.
    writeLookup(pair("WizHC1", "6.0.6") + pair(" WizHC2 ", "6.0.7") + pair("WIZHC1", "9.9.9")
                + pair("WizHC3", "6.0.3"));
    // A duplicate throws, unlike a missing or cut file, for which the same call shows a box and
    // returns false.
    EXPECT_THROW(LoadWizardAddressBuffer(), Failure);
    const WizardAddressMap& b = WizardAddressBuffer();
    EXPECT_EQ(b.address("wizhc1"), "6.0.6");   // the first pair stays, by either spelling
    EXPECT_EQ(b.address(" WizHC2 "), "6.0.7"); // stored with its blanks
    // Lookup doesn't trim either, so the id without its blanks is a different key.
    EXPECT_FALSE(b.contains("WizHC2"));
    EXPECT_FALSE(b.contains("WizHC3")); // after the failure nothing more
}

// A lookup file that is missing or cut short is named with its path and what
// the program does without it, and leaves the buffer empty.
TEST_F(WizardSupport, MissingOrCutLookupFileIsNamedWithItsPathAndLeavesTheBufferEmpty)
{
    // The null entry stands for a missing file. The other is a document whose elements are never
    // closed.
    const char* const files[] = {nullptr, "<dataroot><wizard_address_lookup>"};
    for (const char* file : files) {
        SCOPED_TRACE(file ? "cut" : "missing");
        // A good file is loaded first, so that the count of 0 further down proves the failed load
        // emptied the buffer and not merely that nothing was ever in it.
        writeLookup(pair("WizHC1", "6.0.6"));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        const QString path = install.path("data/core/En/wizard_address_lookup.xml");
        if (file)
            install.write("data/core/En/wizard_address_lookup.xml", file);
        else
            ASSERT_TRUE(QFile::remove(path));
        // Clearing here ties the single expected box to the failing load, and keeps the first
        // round's box out of the second.
        prompter.clear();
        EXPECT_FALSE(LoadWizardAddressBuffer());
        EXPECT_EQ(WizardAddressBuffer().count(), 0);
        EXPECT_EQ(prompter.boxTexts(), QStringList {LoadFailure + "\r\n" + path
                                                    + "\r\nWithout it the configuration wizards do not work "
                                                      "and no value is written to the device online."});
        // With the buffer empty, asking for an address throws instead of giving back an empty text
        // that a caller might take for an address.
        EXPECT_THROW(WizardItemAddress("WizHC1"), Failure);
    }
}

TEST_F(WizardSupport, AddressTexts)
{
    struct Row {
        QString text;
        bool ok;
        int cls, instance, parameter, bit; // bit -1: none
    } rows[] = {
        {"6.0.6", true, 6, 0, 6, -1},     {"0.2.25.3", true, 0, 2, 25, 3},  // a loop-wizard item with its bit offset
        {"14.0.24", true, 14, 0, 24, -1}, {"6.0", false, 0, 0, 0, 0},       // one "." only
        {"6..6", false, 0, 0, 0, 0},                                        // an empty part
        {"6.a.6", false, 0, 0, 0, 0},     {"6.0.99999", false, 0, 0, 0, 0}, // beyond a 16-bit field
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // The zeros in the rejected rows are only filler, since those rows leave the loop before
        // any field is compared.
        if (!r.ok) {
            EXPECT_THROW(ParseWizardAddress(r.text), Failure);
            continue;
        }
        const WizardAddress a = ParseWizardAddress(r.text);
        EXPECT_EQ(a.Class, r.cls);
        EXPECT_EQ(a.Instance, r.instance);
        EXPECT_EQ(a.parameter_address, r.parameter);
        // An absent offset is turned into -1 because 0 would be a real bit position.
        EXPECT_EQ(a.bitOffset.value_or(-1), r.bit);
    }
}

TEST_F(WizardSupport, WizardItemTakesTheFirstMatchWithinTheSlotOnly)
{
    // Two ids have records below and "Nowhere" has none, which separates an id that is unknown
    // from one that is known but matches no record.
    writeLookup(pair("WizHC3", "6.1.3") + pair("WizLC2", "0.0.2") + pair("Nowhere", "7.0.0"));
    ASSERT_TRUE(LoadWizardAddressBuffer());
    auto& live = LiveDescriptors();
    // The text v becomes the default value and serves as a label, so that the checks can tell
    // records with the same address apart.
    auto add = [&](qint16 slot, qint16 rec, qint16 cls, qint16 inst, qint16 par, const QString& v) {
        return AddDescriptor(live, {.Module = slot,
                                    .Record_number = rec,
                                    .Class = cls,
                                    .Instance = inst,
                                    .parameter_address = par,
                                    .module_name = "M",
                                    .version_major = 1,
                                    .version_minor = 2,
                                    .module_type = "LCM",
                                    .data_type = "WORD",
                                    .number_of_bits = 16,
                                    .attrib = "RW",
                                    .maximum_value = "100",
                                    .minimum_value = "0",
                                    .default_value = v,
                                    .control_type = "TEXT",
                                    .raw_Value = v});
    };
    // This record has the same address as the one wanted in slot 2. A walk that ignored the slot
    // range would stop here and return "slot 1".
    add(1, 1, 6, 1, 3, "slot 1"); // position 1: slot 1
    add(2, 1, 0, 0, 2, "first");  // positions 2-4: slot 2
    add(2, 2, 6, 1, 3, "slot 2");
    add(2, 3, 0, 0, 2, "second");
    // Slot ranges are 1-based and include both ends. Slot 1 covers position 1 alone, and slot 2
    // covers positions 2 to 4.
    Slots().SlotFirstDescriptor[1] = 1;
    Slots().SlotLastDescriptor[1] = 1;
    Slots().SlotFirstDescriptor[2] = 2;
    Slots().SlotLastDescriptor[2] = 4;

    WizardItemMatch m = FindWizardItem("WizHC3", 2);
    ASSERT_TRUE(m);
    EXPECT_EQ(m.descriptor->default_value, "slot 2");
    // The position counts through the whole live collection. The match is the second record of
    // slot 2 but has position 3.
    EXPECT_EQ(m.position, 3);
    m = FindWizardItem("WizLC2", 2);
    ASSERT_TRUE(m);
    EXPECT_EQ(m.descriptor->default_value, "first");
    // The third argument takes the place of the instance in the looked-up address, so 0.0.2 is
    // searched as 0.1.2.
    EXPECT_FALSE(FindWizardItem("WizLC2", 2, qint16(1))); // instance replaced: loop 2 has none
    EXPECT_FALSE(FindWizardItem("Nowhere", 2));
    EXPECT_FALSE(FindWizardItem("WizLC2", 3)); // an empty slot: no range
    // An id that isn't in the buffer throws, while a known id without a matching record gives an
    // empty match that tests false.
    EXPECT_THROW(FindWizardItem("NotInTheFile", 2), Failure);

    // A working set walks itself.
    coll_Descriptor set;
    // The copies go in back to front, live position 4 before 2. The first match in the set is
    // therefore "second", which shows that the set's own order counts.
    set.AddCopy(*live.Item(qint32(4)));
    set.AddCopy(*live.Item(qint32(2)));
    m = FindWizardItemIn(set, "WizLC2");
    EXPECT_EQ(m.descriptor->default_value, "second");
    // Here the position refers to the working set, not to the live collection the record was
    // copied from, where it is 4.
    EXPECT_EQ(m.position, 1);
}

TEST_F(WizardSupport, LoadComboFillsInFileOrderAndPutsASecondCallInFront)
{
    // Record 4 appears twice. The walk ends at the first record with the wanted number, so
    // "Ignored" must not turn up in the list.
    writeValueLists(MadeUpModule::valueList("TESTMOD000011", 4, "Low;High;#", "0;1;#")
                    + MadeUpModule::valueList("TESTMOD000011", 5, "#", "#")
                    + MadeUpModule::valueList("TESTMOD000011", 6, "A;B;#", "7;8;#")
                    + MadeUpModule::valueList("TESTMOD000011", 4, "Ignored;#", "9;#"));
    QStringList list;
    WizLoadCombo(list, "TESTMOD000011", "4");
    EXPECT_EQ(list, (QStringList {"Low", "High"}));
    // The list isn't cleared between calls. The new texts go in from the front and keep their own
    // order, so A and B stand before Low and High.
    WizLoadCombo(list, "TESTMOD000011", "6");
    EXPECT_EQ(list, (QStringList {"A", "B", "Low", "High"}));
    WizLoadCombo(list, "TESTMOD000011", "5");  // "#" alone fills nothing
    WizLoadCombo(list, "TESTMOD000011", "99"); // no such record: unchanged, silent
    WizLoadCombo(list, "TESTMOD000011", "04"); // record numbers compare as texts
    EXPECT_EQ(list.size(), 4);
    EXPECT_TRUE(prompter.shown.isEmpty());

    // A module whose file can't be loaded gives a message box and no exception, so the caller
    // simply keeps its list.
    WizLoadCombo(list, "NOSUCHMODULE", "4"); // no file: the load message, list unchanged
    WizLoadCombo(list, "../escape", "4");    // never read outside the drivers
    EXPECT_EQ(prompter.boxTexts(), (QStringList {LoadFailure, LoadFailure}));
    EXPECT_EQ(list.size(), 4);
}

TEST_F(WizardSupport, MalformedValueListKeepsWhatWasInsertedAndFails)
{
    // In record 4 "One" is closed by its ";" but "Two" runs straight into the "#". The first text
    // is therefore inserted before the walk fails. Record 9 is sound itself, but the walk must
    // pass the record without a number to reach it.
    writeValueLists(MadeUpModule::valueList("TESTMOD000011", 4, "One;Two#", "1;2;#")
                    + "<TESTMOD000011_prmv_en><Value_Description>X;#</Value_Description></TESTMOD000011_prmv_en>"
                    + MadeUpModule::valueList("TESTMOD000011", 9, "Nine;#", "9;#"));
    // The old entry shows that a failed load undoes nothing: "One" stays in front of it.
    QStringList list {"old"};
    EXPECT_THROW(WizLoadCombo(list, "TESTMOD000011", "4"), Failure);
    EXPECT_EQ(list, (QStringList {"One", "old"}));
    // A record without CM_Record_Number before the wanted one is a failure too.
    EXPECT_THROW(WizLoadCombo(list, "TESTMOD000011", "9"), Failure);
}

// The filter looks up the record in the working set and lets a text through only if its code lies
// between that record's minimum and maximum, both included.
TEST_F(WizardSupport, OutputWizardFilterOffersCodesWithinTheWorkingSetLimits)
{
    // This is a lambda because the files have to be written again after the separator changes,
    // when a different language folder is read.
    const auto lists = [this] {
        writeValueLists(MadeUpModule::valueList("TESTMOD000011", 12, "Off;Heat;Cool;Alarm;Bus;#", "0;1;2;3;4;#")
                        + MadeUpModule::valueList("TESTMOD000011", 13, "Bad;#", "x;#"));
    };
    lists();
    coll_Descriptor set;
    // Records 10 to 13 land at positions 1 to 4, so record 12 is Item(3) further down. Its limits
    // are 1 and 3, the others have 0 and 9.
    for (qint16 r = 10; r <= 13; ++r)
        AddDescriptor(set, {.Module = 1,
                            .Record_number = r,
                            .Class = 1,
                            .parameter_address = r,
                            .module_name = "M",
                            .version_major = 1,
                            .version_minor = 2,
                            .module_type = "LCM",
                            .data_type = "WORD",
                            .number_of_bits = 16,
                            .attrib = "RW",
                            .maximum_value = r == 12 ? "3" : "9",
                            .minimum_value = r == 12 ? "1" : "0",
                            .control_type = "COMBO"});
    QStringList list;
    // Of the codes 0 to 4, only 1, 2 and 3 lie within the limits, which leaves Heat, Cool and
    // Alarm.
    WizLoadCombo(list, "TESTMOD000011", "12", WorkingSetLimitFilter(set, 12));
    EXPECT_EQ(list, (QStringList {"Heat", "Cool", "Alarm"})); // both limits offered, one beyond either not

    SetDecimalSeparator(",");
    lists();                                    // the "Eu" files
    // With the maximum read as two and a half, code 3 falls out and Alarm goes with it.
    set.Item(qint32(3))->maximum_value = "2,5"; // limits read in the locale
    list.clear();
    WizLoadCombo(list, "TESTMOD000011", "12", WorkingSetLimitFilter(set, 12));
    EXPECT_EQ(list, (QStringList {"Heat", "Cool"}));
    SetDecimalSeparator(".");

    list.clear();
    EXPECT_THROW(WizLoadCombo(list, "TESTMOD000011", "13", WorkingSetLimitFilter(set, 13)), Failure); // code no number
    EXPECT_THROW(WizLoadCombo(list, "TESTMOD000011", "12", WorkingSetLimitFilter(set, 20)),
                 Failure); // record not in set
}

TEST_F(WizardSupport, GetComboTakesTheLastEqualTextAndComparesCase)
{
    // "Zero" has the codes 1 and 3 in record 4. The expected "3" shows that the walk goes on after
    // a match and the later one wins.
    writeValueLists(MadeUpModule::valueList("TESTMOD000011", 4, "Zero;Span;Zero;#", "1;2;3;#")
                    + MadeUpModule::valueList("TESTMOD000011", 5, "Zero;Span#", "1;2;#"));
    EXPECT_EQ(WizGetCombo("TESTMOD000011", "4", "Zero"), "3");
    EXPECT_EQ(WizGetCombo("TESTMOD000011", "4", "Span"), "2");
    EXPECT_EQ(WizGetCombo("TESTMOD000011", "4", "zero"), "");
    // A record that doesn't exist gives an empty code and no box, the same as a text that isn't in
    // the list.
    EXPECT_EQ(WizGetCombo("TESTMOD000011", "7", "Zero"), "");
    EXPECT_TRUE(prompter.shown.isEmpty());
    // A malformed list: reported under its location, the code found so far.
    EXPECT_EQ(WizGetCombo("TESTMOD000011", "5", "Zero"), "1");
    // Unlike WizLoadCombo, this routine doesn't let the failure out. "Zero" had matched before the
    // unclosed "Span" was reached, so its code 1 is still returned along with the box.
    EXPECT_EQ(prompter.boxTexts(), QStringList {"Error In ErrLoopCalibWizGetComboHandler"});
    EXPECT_EQ(WizGetCombo("MISSING00011", "4", "Zero"), "");
    EXPECT_EQ(prompter.boxTexts().last(), LoadFailure);
}

TEST_F(WizardSupport, BitStrings)
{
    // WordToBin writes the lowest bit first and fills up to six digits with zeros. 5 is 101 and
    // becomes "101000", and 40 becomes "000101". Larger numbers take as many digits as they need,
    // seven for 64 and 100, and -1 gives all 32 bits.
    const std::pair<QString, QString> toBin[] = {
        {"5", "101000"},
        {"0", "000000"},
        {"100", "0010011"},
        {"40", "000101"},
        {"63", "111111"},
        {"64", "0000001"},
        {"-1", "11111111111111111111111111111111"},
    };
    for (const auto& [n, bits] : toBin)
        EXPECT_EQ(WordToBin(n), bits) << n.toStdString();
    EXPECT_THROW(WordToBin("1.5"), Failure);
    EXPECT_THROW(WordToBin("x"), Failure);

    // BinToWord reads the highest bit first, so "000101" is 5 here although WordToBin writes 40
    // that way. An empty text counts as 0, and thirty ones give 2^30 - 1, the longest input these
    // rows accept.
    const std::pair<QString, QString> toWord[] = {
        {"101000", "40"}, {"000101", "5"}, {"0000000000000011", "3"},
        {"2", "2"},       {"", "0"},       {QString(30, '1'), "1073741823"},
    };
    for (const auto& [bits, n] : toWord)
        EXPECT_EQ(BinToWord(bits), n) << bits.toStdString();
    // The mirror image: reversing what WordToBin wrote gives the number back.
    QString bits = WordToBin("37");
    // 37 is 32 + 4 + 1, which WordToBin writes as "101001". Reversed it is "100101", which
    // BinToWord reads as 37 again.
    std::reverse(bits.begin(), bits.end());
    EXPECT_EQ(BinToWord(bits), "37");
    EXPECT_THROW(BinToWord("10a1"), Failure);
    EXPECT_THROW(BinToWord(QString(31, '0')), Failure); // the weight overflows
}

TEST_F(WizardSupport, KeyFilters)
{
    const QChar bs(BackspaceKey);
    for (const QString sep : {".", ","}) {
        const QChar other = sep == "." ? QChar(',') : QChar('.');
        EXPECT_TRUE(NumericKeyFilter(sep[0], sep));
        EXPECT_FALSE(NumericKeyFilter(other, sep));
        EXPECT_TRUE(NumericKeyFilter(bs, sep));
        // The filter sees one character and not the text, so it accepts a sign wherever it is
        // typed. Whether the whole is a number is decided later by the range check.
        for (const QChar c : QString("0123456789+-"))
            EXPECT_TRUE(NumericKeyFilter(c, sep)) << int(c.unicode());
        // "/" comes directly before "0" in the character table and so tests the lower edge of the
        // digits. "E" is refused too, so no exponent can be typed.
        for (const QChar c : QString("/aE \r"))
            EXPECT_FALSE(NumericKeyFilter(c, sep)) << int(c.unicode());
    }
    EXPECT_TRUE(NumericKeyFilter('x', "'")); // any other separator: unfiltered
    for (const QChar c : QString("0123456789+-"))
        EXPECT_TRUE(OctetKeyFilter(c));
    EXPECT_TRUE(OctetKeyFilter(bs));
    // The octet filter takes digits, signs and backspace like the numeric one, but neither
    // separator.
    EXPECT_FALSE(OctetKeyFilter('.'));
    EXPECT_FALSE(OctetKeyFilter(','));
}

// What a key enters into a number box: the "." key gives the comma
// locale's separator, and a second separator is dropped unless the first is
// being replaced.
TEST_F(WizardSupport, NumberBoxKeyEntersTheLocalesSeparatorOnce)
{
    struct Row {
        const char* sep;
        char typed;
        const char* text;
        // A start of -1 with length 0 means nothing is selected. In "3,5" a start of 1 with length
        // 2 covers ",5", so the old comma is about to disappear and a new one may be entered.
        int selectionStart, selectionLength;
        QChar entered; // null: dropped
        const char* why;
    } rows[] = {
        {",", '.', "3", -1, 0, ',', "the point key enters the comma"},
        {",", ',', "3", -1, 0, ',', "the comma key too"},
        {",", '.', "3,5", -1, 0, QChar(), "a second separator is dropped"},
        {",", ',', "3,5", -1, 0, QChar(), "a second comma too"},
        {",", '.', "3,5", 1, 2, ',', "the separator being replaced does not count"},
        {",", '7', "3,5", -1, 0, '7', "digits pass"},
        {",", 'a', "", -1, 0, QChar(), "letters are dropped"},
        {".", '.', "3", -1, 0, '.', "the point locale: the point enters"},
        {".", ',', "3", -1, 0, QChar(), "the point locale drops the comma"},
        {".", '.', "3.5", -1, 0, QChar(), "a second point is dropped"},
        {".", '.', "3.5", 0, 3, '.', "the whole text chosen is replaced"},
        {".", '-', "3.5", -1, 0, '-', "signs pass"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(NumberBoxKey(QChar(r.typed), r.sep, r.text, r.selectionStart, r.selectionLength), r.entered);
    }
    // Backspace passes unchanged even though the text already has its separator.
    EXPECT_EQ(NumberBoxKey(QChar(BackspaceKey), ",", "3,5", -1, 0), QChar(BackspaceKey));
}

// The check returns the text the box should show: what was typed if it is a number within the
// limits, otherwise the stored default.
TEST_F(WizardSupport, NumberBoxCheckReadsTheWholeTextInTheLocale)
{
    clsDescriptor d;
    d.minimum_value = "0";
    d.maximum_value = "2";
    // The trailing zero shows that the stored text is put back as it stands. A reformatted number
    // would read "1.5", and in the comma rows the point would have changed.
    d.default_value = "1.50";
    struct Row {
        const char* sep;
        QString typed;
        QString shown;
        const char* why;
    } rows[] = {
        {".", "2", "2", "the maximum stays"},
        {".", "0", "0", "the minimum stays"},
        {".", "2.01", "1.50", "above the maximum: the stored text, unchanged"},
        {".", "-0.5", "1.50", "below the minimum"},
        {".", "", "1.50", "an empty box is no number"},
        {".", "-", "1.50", "a sign alone is no number"},
        {".", "1abc", "1.50", "a partial number is put back"},
        {".", " 1.5 ", " 1.5 ", "blanks around are allowed and kept"},
        {",", "2,9", "1.50", "a comma locale reads 2,9 whole"},
        {",", "1,5", "1,5", "and keeps it when in range"},
        {",", "1.5", "1.50", "a point is no decimal mark there"},
    };
    for (const Row& r : rows) {
        // The separator has to be set before each check, because the routine takes it from the
        // program state and not from an argument.
        SetDecimalSeparator(r.sep);
        EXPECT_EQ(ValueFieldRangeCheck(r.typed, d), r.shown) << r.why;
    }
    SetDecimalSeparator(",");
    d.maximum_value = "2,5"; // the limits too are read in the locale
    EXPECT_EQ(ValueFieldRangeCheck("2,4", d), "2,4");
    SetDecimalSeparator(".");
    // The limits as the value-edit path reads them.
    d.minimum_value = "5"; // swapped limits are put right
    // The limits are put in order before use, so -3 is tested against -5 to 5 and passes.
    d.maximum_value = "-5";
    EXPECT_EQ(ValueFieldRangeCheck("-3", d), "-3");
    d.maximum_value = ""; // an empty limit sets no bound but the register's
    // With the maximum empty, 6000 passes although it is far above anything allowed so far, while
    // the minimum goes on working by itself.
    EXPECT_EQ(ValueFieldRangeCheck("6000", d), "6000");
    EXPECT_EQ(ValueFieldRangeCheck("3", d), "1.50") << "the minimum 5 still holds";
    d.maximum_value = "x"; // a limit that is no number lets nothing pass
    EXPECT_EQ(ValueFieldRangeCheck("3", d), "1.50");
}

} // namespace
