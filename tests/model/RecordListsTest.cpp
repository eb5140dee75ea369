// The record-list pattern, the record classes' numbered errors and the
// program-wide lists with their key ranges.
#include "model/ErrorReporting.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "model/RecordsBitWise.h"
#include "model/RecordsKnockOn.h"
#include "model/RecordsRecipe.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

// The number that a trapped property raises whatever went wrong inside it; the source text tells
// which property it was.
constexpr qint32 PropertyErrorNumber = RecordPropertyError + ObjectErrorBase;

// Fixes the record key, parameter and value, so that records differ only in their text and list
// key. An empty sKey adds the record without a list key. The returned reference is good for as
// long as the list holds the record.
cls_DAT_BaseParameter_Call& addCall(coll_DAT_BaseParameter_Call& list, const QString& text, const QString& sKey)
{
    return *list.Add(QStringLiteral("k"), QStringLiteral("P1"), text, 1, sKey);
}

// ---- the program-wide lists ----

TEST(ProgramRecordLists, HoldNoListBeforeStartUpAndEmptyListsAfterIt)
{
    // A reference into the state, not a copy, so the same name shows the lists once
    // CreateRecordLists has made them.
    const auto& l = State().recordLists;
    EXPECT_FALSE(l.RecipeList);
    EXPECT_FALSE(l.BaseParameterList);
    EXPECT_FALSE(l.WizardMenuList);
    CreateRecordLists();
    // Must stop the test on failure, because the next lines dereference these pointers.
    ASSERT_TRUE(l.RecipeList && l.BaseParameterList && l.WizardMenuList);
    EXPECT_EQ(l.RecipeList->Count(), 0);
    EXPECT_EQ(l.BaseParameterList->Count(), 0);
    EXPECT_EQ(l.WizardMenuList->Count(), 0);
    EXPECT_FALSE(l.BitWiseList); // never given a list
    // The two key tables differ in length: 13 entries for recipes, 9 for base parameters.
    for (int s = 1; s <= 13; ++s)
        EXPECT_EQ(l.SlotLastRecipeKey[s], 0);
    for (int s = 1; s <= 9; ++s)
        EXPECT_EQ(l.SlotLastBaseParameterKey[s], 0);
}

TEST(ProgramRecordLists, RenewReplacesRecipeAndBaseParameterListsAndReleasesTheOldOnes)
{
    CreateRecordLists();
    auto& l = State().recordLists;
    // Gives the old list a record, so that a count of zero after the renewal proves a fresh list.
    l.RecipeList->AddParameter("a", "P", 1, 2, "n", false, "SETUP", false, "5", 0, 0, "1");
    // Weak pointers watch the old lists without keeping them alive. They expire only if the
    // renewal leaves no other owner behind; a shared pointer here would make that check fail.
    const std::weak_ptr<collRecipe> oldRecipe = l.RecipeList;
    const std::weak_ptr<coll_DAT_BaseParameter> oldBase = l.BaseParameterList;
    const auto wizard = l.WizardMenuList;

    RenewRecipeLists();
    EXPECT_TRUE(oldRecipe.expired());
    EXPECT_TRUE(oldBase.expired());
    EXPECT_EQ(l.RecipeList->Count(), 0);
    EXPECT_EQ(l.BaseParameterList->Count(), 0);
    EXPECT_EQ(l.WizardMenuList, wizard); // never replaced

    const auto base = l.BaseParameterList;
    // The narrower call leaves the base parameter list in place, which is why its pointer is
    // compared and not just its count.
    RenewRecipeList();
    EXPECT_EQ(l.BaseParameterList, base);
    EXPECT_EQ(l.RecipeList->Count(), 0);
}

// Start-up, a new system, an open and drops onto every slot (the second one
// onto an occupied slot): the lists stay empty and no walk visits a key.
TEST(ProgramRecordLists, StayEmptyThroughNewOpenAndDropAndTheWalksVisitNothing)
{
    CreateRecordLists();
    ReDeclareVars();    // new system
    ReDeclareVars();    // open ...
    RenewRecipeLists(); // ... replaces the lists
    auto& l = State().recordLists;

    // Counts the visits of the walks over both lists and all nine slots; it must still be zero at
    // the end.
    int visits = 0;
    auto walkAll = [&] {
        for (int s = 1; s <= 9; ++s) {
            // A range is empty when its last key lies below its first. Before a drop, slot 2 would
            // start at 501 while its last key is 0.
            EXPECT_TRUE(RecipeKeyRange(s).empty()) << s;
            EXPECT_TRUE(BaseParameterKeyRange(s).empty()) << s;
            WalkRecipeKeys(s, [&](const auto&) { ++visits; });
            WalkBaseParameterKeys(s, [&](const auto&) { ++visits; });
        }
    };
    walkAll();
    for (int round = 0; round < 2; ++round) {
        for (int s = 1; s <= 9; ++s) {
            // In the second round the slots already have their keys set, so the old ones are
            // removed first. That must not throw although the list has no records, because the
            // range is empty.
            if (round == 1) {
                EXPECT_NO_THROW(RemoveRecipeKeys(s)); // the slot is occupied now
            }
            // Sets the last key to the one just before the slot's own range: 0 for slot 1, 500 for
            // slot 2, (9 - 1) * 500 = 4000 for slot 9. The range therefore starts out empty.
            SetRecipeKeysAfterDrop(s);
        }
        walkAll();
    }
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(l.SlotLastRecipeKey[1], 0);
    EXPECT_EQ(l.SlotLastRecipeKey[2], 500);
    EXPECT_EQ(l.SlotLastRecipeKey[9], 4000);
    // One above the last key, so the range is empty. Recipe keys are spaced 500 to a slot and base
    // parameter keys 1000, hence 8 * 500 + 1 here and 8 * 1000 + 1 below.
    EXPECT_EQ(RecipeKeyRange(9).first, 4001);
    EXPECT_EQ(BaseParameterKeyRange(9).first, 8001);
    EXPECT_EQ(l.RecipeList->Count(), 0);
    EXPECT_EQ(l.BaseParameterList->Count(), 0);
    EXPECT_EQ(l.WizardMenuList->Count(), 0);

    ReDeclareVars(); // leaves the lists and the key table alone
    EXPECT_EQ(l.SlotLastRecipeKey[9], 4000);
}

// A range that holds keys (never the case in the program) is walked key by
// key under the decimal texts, and a missing key fails.
TEST(ProgramRecordLists, AWalkOverAFilledRangeTakesEachKeyInOrder)
{
    CreateRecordLists();
    auto& l = State().recordLists;
    // Added as 2, 1, 3, so the order by position would be P2, P1, P3. Getting P1, P2, P3 below
    // shows that the walk looks records up by key text.
    for (int k : {2, 1, 3})
        l.RecipeList->AddParameter("r", QStringLiteral("P%1").arg(k), 1, 0, "", false, "", false, "", 0, 0,
                                   QString::number(k));
    // The last key is inclusive: with 3, slot 1 covers the keys 1, 2 and 3.
    l.SlotLastRecipeKey[1] = 3;
    QStringList seen;
    WalkRecipeKeys(1, [&](const std::shared_ptr<clsRecipe>& r) { seen << r->BaseParameterID(); });
    EXPECT_EQ(seen, QStringList({"P1", "P2", "P3"}));

    // The range now claims key 4, which was never added. The walk fails on the gap and does not
    // skip it.
    l.SlotLastRecipeKey[1] = 4;
    EXPECT_THROW(WalkRecipeKeys(1, [](const auto&) {}), Failure);
    l.SlotLastRecipeKey[1] = 3;
    // With the range back at 1 to 3, each key has its record again and removing them empties the
    // list.
    RemoveRecipeKeys(1);
    EXPECT_EQ(l.RecipeList->Count(), 0);
}

TEST(ProgramRecordLists, AWalkWithoutAListFailsOnlyWhenItHasKeysToVisit)
{
    // The last key of slot 3 is still 0, so the range is empty and the absent list is not needed.
    EXPECT_NO_THROW(WalkRecipeKeys(3, [](const auto&) {}));
    // One key, 1 to 1, is enough to make the walk need the list, and then its absence is a
    // failure.
    State().recordLists.SlotLastBaseParameterKey[1] = 1;
    EXPECT_THROW(WalkBaseParameterKeys(1, [](const auto&) {}), Failure);
}

// ---- the record-list pattern ----

TEST(RecordList, TheListKeyIsNotTheRecordKeyAndComparesWithoutLetterCase)
{
    coll_DAT_BaseParameter list;
    // The first argument becomes the Key field of the record and the last one the key in the list.
    // They are independent: "A" is stored but finds nothing.
    const auto r = list.Add("A", "Id", 7, "Text", "B");
    EXPECT_EQ(list.Item(QStringLiteral("B")), r);
    EXPECT_EQ(list.Item(QStringLiteral("b")), r);
    EXPECT_EQ(r->Key, "A");
    EXPECT_THROW(list.Item(QStringLiteral("A")), Failure);
    // An integer selects by position, counted from 1; a text selects by list key.
    EXPECT_EQ(list.Item(1), r);
}

TEST(RecordList, ARecordWithoutListKeyIsReachedByPositionOnly)
{
    coll_DAT_BaseParameter list;
    list.Add("A", "Id", 7, "Text");
    EXPECT_EQ(list.Count(), 1);
    // An empty text does not find the record that was added without a key, so a missing key is not
    // the same as an empty one that matches.
    EXPECT_THROW(list.Item(QString()), Failure);
    EXPECT_THROW(list.Item(QStringLiteral("A")), Failure);
    EXPECT_EQ(list.Item(1)->ScreenText(), "Text");
}

TEST(RecordList, ADuplicateKeyIsRefusedAndNothingEnters)
{
    coll_DAT_BaseParameter list;
    list.Add("", "Id", 1, "first", "Key1");
    list.Add("", "Id", 2, "no key");
    list.Add("", "Id", 3, "no key either"); // several records without a key are fine
    try {
        // Differs from "Key1" in letter case alone, and list keys ignore case, so it counts as a
        // duplicate.
        list.Add("", "Id", 4, "second", "KEY1");
        FAIL() << "a duplicate key must fail";
    } catch (const Failure& f) {
        // The failure number by which a caller can tell a duplicate key from other failures.
        EXPECT_EQ(f.number(), 457);
    }
    // Still the three records from before: the refused one was not added, not even without its
    // key.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(QStringLiteral("key1"))->ScreenText(), "first");
}

TEST(RecordList, PositionsAndKeysOutsideTheListFailAndChangeNothing)
{
    coll_DAT_BaseParameter_Call list;
    EXPECT_THROW(list.Item(1), Failure);
    addCall(list, "one", "k1");
    addCall(list, "two", "k2");
    addCall(list, "three", "");
    // With three records the valid positions are 1 to 3, so these are the values just outside and
    // a negative one. Item and Remove must refuse them alike.
    for (qint32 bad : {0, -1, 4}) {
        EXPECT_THROW(list.Item(bad), Failure) << bad;
        EXPECT_THROW(list.Remove(bad), Failure) << bad;
    }
    EXPECT_THROW(list.Remove(QStringLiteral("k3")), Failure);
    EXPECT_EQ(list.Count(), 3);

    list.Remove(QStringLiteral("K1"));
    EXPECT_EQ(list.Item(1)->ScreenText(), "two"); // the rest move up
    // After the first removal the list is "two", "three", so position 2 is now the record without
    // a key.
    list.Remove(2);
    ASSERT_EQ(list.Count(), 1);
    // The key still finds its record although the record has moved from position 2 to 1.
    EXPECT_EQ(list.Item(QStringLiteral("k2"))->ScreenText(), "two");
    addCall(list, "again", "k1"); // a removed key is free again
    QStringList order;
    for (const auto& r : list.NewEnum())
        order << r->ScreenText();
    EXPECT_EQ(order, QStringList({"two", "again"}));
}

// True for a list type whose NewEnum can be called on a const list, which is what a range-based
// loop over the records needs.
template <typename L>
concept Enumerable = requires(const L& l)
{
    l.NewEnum();
};
// Checked while compiling: adding NewEnum to one of the last three lists, or taking it from one of
// the first three, stops the build.
static_assert(Enumerable<coll_DAT_BaseParameter_Call>);
static_assert(Enumerable<coll_KNK_KnockIF>);
static_assert(Enumerable<coll_PAR_BaseParameter_CAll>);
static_assert(!Enumerable<coll_KNK_BaseParameter>);
static_assert(!Enumerable<coll_DAT_BitWise>);
static_assert(!Enumerable<collRecipe>);

// ---- trapped and plain properties ----

// A value whose assignment fails, to show what a trap does with a failure.
struct FailingValue {
    int n = 0;
    FailingValue() = default;
    // Copying by construction does not fail even for a negative value, so the value can be handed
    // over as an argument and the failure arises at the assignment to the field.
    FailingValue(const FailingValue&) = default;
    FailingValue& operator=(const FailingValue& o)
    {
        // Tested before n is written, so a refused assignment leaves the old value in place.
        if (o.n < 0)
            throw Failure::overflow();
        n = o.n;
        return *this;
    }
};

// Has the same value type behind a trapped and a plain property, so that any difference in
// behaviour comes from the property macro.
class TrialRecord {
public:
    // The class name and the quoted property name end up in the source text of the error,
    // "TrialRecord:Guarded Property Let".
    RECORD_TRAPPED(TrialRecord, FailingValue, Guarded, "Guarded")
    RECORD_PLAIN(FailingValue, Open)
};

TEST(RecordProperties, ATrappedSetRaisesTheNumberedErrorAndKeepsTheField)
{
    TrialRecord r;
    FailingValue good, bad;
    good.n = 4;
    bad.n = -1;
    r.setGuarded(good);
    try {
        // The assignment throws an overflow, but the trap replaces it: the caller sees the
        // property error number, not the original one.
        r.setGuarded(bad);
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), PropertyErrorNumber);
        EXPECT_EQ(f.source(), "TrialRecord:Guarded Property Let");
        EXPECT_EQ(f.description(), "An unknown error has occurred!");
    }
    // Still the 4 from the first set, since the failed assignment changed nothing.
    EXPECT_EQ(r.Guarded().n, 4);
    try {
        r.setOpen(bad);
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), Failure::Overflow); // passed on unchanged
    }
}

TEST(RecordProperties, ModuleNoIsHeldAsTextAndAnUnsetOneFailsItsGet)
{
    // A new record has no module number yet. The get then raises the numbered error instead of
    // returning 0, unlike Class, which reads 0 on a new record.
    clsRecipe r;
    try {
        (void)r.ModuleNo();
        FAIL() << "an unset ModuleNo must fail";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), PropertyErrorNumber);
        EXPECT_EQ(f.source(), "clsRecipe:ModuleNo Property Get");
        EXPECT_EQ(f.description(), "An unknown error has occurred!");
    }
    // Both ends of the 16-bit range and a small negative number must survive the way into the
    // field and back.
    for (qint16 v : {qint16(-3), qint16(0), qint16(9), qint16(32767), qint16(-32768)}) {
        r.setModuleNo(v);
        EXPECT_EQ(r.ModuleNo(), v);
    }
}

TEST(RecordProperties, NewRecordsHoldEmptyFields)
{
    const cls_PAR_BaseParameter_Call p;
    EXPECT_TRUE(p.Key.isEmpty());
    EXPECT_EQ(p.Class(), 0);
    EXPECT_FALSE(p.Relevance());
    EXPECT_TRUE(p.Extra().isEmpty());
    const cls_DAT_Range range;
    EXPECT_EQ(range.DecimalPoint(), 0);
    EXPECT_EQ(range.rangemin(), 0);
}

// ---- Add argument orders ----

TEST(RecordAdd, RecipeAddStoresEveryArgumentAndAddParameterOnlyEleven)
{
    // The texts and numbers passed to Add all differ, so two swapped arguments of the same kind
    // would show. The final "s1" is the list key, not a field of the record.
    collRecipe list;
    const auto r =
        list.Add("K", "BP", 3, 4, 5, 6, "Name", true, true, "INT", "1", "degC", true, "asc", "exp", "SETUP", true, true,
                 "shown", "12", "99", "-9", 77, "H1", "hint", "TEXT", "rule", true, 4660, "x", "s1");
    EXPECT_EQ(r->Key, "K");
    EXPECT_EQ(r->BaseParameterID(), "BP");
    EXPECT_EQ(r->ModuleNo(), 3);
    EXPECT_EQ(r->Class(), 4);
    EXPECT_EQ(r->Instance(), 5);
    EXPECT_EQ(r->ParameterNumber(), 6);
    EXPECT_EQ(r->ParameterName(), "Name");
    EXPECT_TRUE(r->Word() && r->ReadOnly() && r->Volatile() && r->CommsCategory() && r->ScreenNoEdit()
                && r->Relevance());
    EXPECT_EQ(r->DataType(), "INT");
    EXPECT_EQ(r->DecimalPoint(), "1");
    EXPECT_EQ(r->ParameterUnits(), "degC");
    EXPECT_EQ(r->ASCIIIndent(), "asc");
    EXPECT_EQ(r->ExpertCategory(), "exp");
    EXPECT_EQ(r->MasterCategory(), "SETUP");
    EXPECT_EQ(r->ScreenText(), "shown");
    EXPECT_EQ(r->value(), "12");
    EXPECT_EQ(r->MaxValue(), "99");
    EXPECT_EQ(r->MinValue(), "-9");
    EXPECT_EQ(r->BitWiseID(), 77);
    EXPECT_EQ(r->HelpIndex(), "H1");
    EXPECT_EQ(r->ScreenHint(), "hint");
    EXPECT_EQ(r->DisplayType(), "TEXT");
    EXPECT_EQ(r->ValidationRule(), "rule");
    EXPECT_EQ(r->ParameterAddress(), 4660);
    EXPECT_EQ(r->Extra(), "x");

    // Sets the eleven fields given here; a twelfth argument, left out in this call, would be the
    // list key.
    const auto p = list.AddParameter("K2", "BP2", -3, 8, "N2", true, "CONFIGURATION", true, "v", 5, 300);
    EXPECT_EQ(p->ModuleNo(), -3);
    EXPECT_EQ(p->ParameterNumber(), 8);
    EXPECT_EQ(p->ParameterName(), "N2");
    EXPECT_TRUE(p->Volatile() && p->CommsCategory());
    EXPECT_EQ(p->MasterCategory(), "CONFIGURATION");
    EXPECT_EQ(p->value(), "v");
    EXPECT_EQ(p->BitWiseID(), 5);
    EXPECT_EQ(p->ParameterAddress(), 300);
    // From here on the fields that AddParameter does not take: numbers must be 0, flags false and
    // texts empty.
    EXPECT_EQ(p->Class(), 0);
    EXPECT_EQ(p->Instance(), 0);
    EXPECT_FALSE(p->Word() || p->ReadOnly() || p->ScreenNoEdit() || p->Relevance());
    for (const QString& t : {p->DataType(), p->DecimalPoint(), p->ParameterUnits(), p->ASCIIIndent(),
                             p->ExpertCategory(), p->ScreenText(), p->MaxValue(), p->MinValue(), p->HelpIndex(),
                             p->ScreenHint(), p->DisplayType(), p->ValidationRule(), p->Extra()})
        EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(list.Count(), 2);
}

TEST(RecordAdd, ListsWhoseArgumentOrderDiffersStoreEachArgumentInItsOwnProperty)
{
    coll_WIZ_Menu wiz;
    // The text of the fifth argument lands in AssociatedLCMID and the flag after it in Relavence.
    const auto w = wiz.Add("k", "WizLC", "Loop", 10, "LC01LC02", true);
    EXPECT_EQ(w->AssociatedLCMID(), "LC01LC02");
    EXPECT_TRUE(w->Relavence());
    EXPECT_EQ(w->NumberOfScreens(), 10);

    coll_DAT_BaseParameter_Call call;
    const auto c = call.Add("k", "BP", "Screen", 42);
    EXPECT_EQ(c->ScreenText(), "Screen");
    EXPECT_EQ(c->value(), 42);

    coll_DAT_LinkedRelations linked;
    // The numbers 11, 12 and 13 go to three different properties, so a mix-up among the integer
    // arguments cannot pass unnoticed.
    const auto l = linked.Add("k", 11, "Base", "CondB", 12, "Linked", "CondL", 13, "Type", true);
    EXPECT_EQ(l->LinkedRelationID(), 11);
    EXPECT_EQ(l->BaseParameterID(), "Base");
    EXPECT_EQ(l->ConditionalBase(), "CondB");
    EXPECT_EQ(l->value(), 12);
    EXPECT_EQ(l->LinkedParameterID(), "Linked");
    EXPECT_EQ(l->ConditionalLinked(), "CondL");
    EXPECT_EQ(l->LinkedValue(), 13);
    EXPECT_EQ(l->LinkType(), "Type");
    EXPECT_TRUE(l->Relavence());

    coll_KNK_BaseParameter knock;
    // Base and target each bring a name, a condition and a compare value in the same order. The
    // numbers 1 to 4 keep the integer arguments apart.
    const auto k = knock.Add("k", 1, "Base", "CondB", 2, "Target", "CondT", 3, "Max", "Min", "Def", "Act", 4, true);
    EXPECT_EQ(k->KnockID(), 1);
    EXPECT_EQ(k->BaseParameterID(), "Base");
    EXPECT_EQ(k->ConditionalBase(), "CondB");
    EXPECT_EQ(k->CompareBaseValue(), 2);
    EXPECT_EQ(k->TargetParameter(), "Target");
    EXPECT_EQ(k->ConditionalTarget(), "CondT");
    EXPECT_EQ(k->CompareTargetValue(), 3);
    EXPECT_EQ(k->TargetMax(), "Max");
    EXPECT_EQ(k->TargetMin(), "Min");
    EXPECT_EQ(k->TargetDefault(), "Def");
    EXPECT_EQ(k->KnockAction(), "Act");
    EXPECT_EQ(k->KnockIFID(), 4);
    EXPECT_TRUE(k->Relavence());

    coll_KNK_KnockIF ifs;
    const auto i = ifs.Add("k", 9, "Base", "Field", "text");
    EXPECT_EQ(i->KnockIFID(), 9);
    EXPECT_EQ(i->AffectedField(), "Field");
    EXPECT_EQ(i->KnockIFtext(), "text");
    // Not among the arguments of Add, so it keeps its start value.
    EXPECT_EQ(i->CalcValue(), 0);

    coll_DAT_Range ranges;
    // The maximum comes before the minimum. Both are plain numbers, so a call with the two swapped
    // would still compile.
    const auto rg = ranges.Add("k", 2, 1000, -200, 255, "degC");
    EXPECT_EQ(rg->rangemax(), 1000);
    EXPECT_EQ(rg->rangemin(), -200);
    EXPECT_EQ(rg->DecimalPoint(), 255);
    EXPECT_EQ(rg->Units(), "degC");
}

TEST(RecordAdd, GeneralAddIgnoresItsRelevanceArgument)
{
    coll_GEN_General list;
    // The last argument is false here, yet the record reads as relevant: the value passed has no
    // effect.
    EXPECT_TRUE(list.Add("k", 1, "Name", "Value", false)->Relevance());
    EXPECT_TRUE(list.Add("k", 2, "Name", "Value", true)->Relevance());
}

TEST(RecordAdd, ParameterDefinitionAddTakesAll27InDeclarationOrder)
{
    coll_PAR_BaseParameter_CAll list;
    // After the record key come 27 field values and then the list key. Word is true and ReadOnly
    // false, so swapping these neighbours would show.
    const auto p = list.Add("k", "BP", 1, 2, 3, "Name", true, false, "INT", "1", "u", true, "a", "e", "m", false, true,
                            "st", "def", "max", "min", 21, "h", "hint", "TEXT", "rule", true, "x", "key");
    EXPECT_EQ(p->Instance(), 2);
    EXPECT_EQ(p->ParameterNumber(), 3);
    EXPECT_TRUE(p->Word());
    EXPECT_FALSE(p->ReadOnly());
    EXPECT_EQ(p->DefaultValue(), "def");
    EXPECT_EQ(p->BitWiseID(), 21);
    EXPECT_TRUE(p->Relevance());
    EXPECT_EQ(p->Extra(), "x");
    EXPECT_EQ(list.Item(QStringLiteral("KEY")), p);
}

// ---- CalculateBitValue ----

struct BitWord {
    qint32 id;
    // Stored in the record, but it does not limit the packing; see the case with first 4 and bit 0
    // set.
    qint16 first;
    // The highest bit that is packed; the cases also try values outside 0 to 15.
    qint16 last;
    // Bit numbers to switch on. They index a 16-element array in addBitWord, so they must lie
    // between 0 and 15.
    QVector<int> setBits;
};

// Spreads the listed bits over the sixteen flag arguments of Add, each followed by an empty id
// text. The bits are taken as given: one above w.last is still stored and has to be dropped later
// by the calculation.
void addBitWord(coll_DAT_BitWise& list, const BitWord& w)
{
    bool b[16] = {};
    for (int j : w.setBits)
        b[j] = true;
    const QString id;
    list.Add("", w.id, 16, w.first, w.last, b[0], id, b[1], id, b[2], id, b[3], id, b[4], id, b[5], id, b[6], id, b[7],
             id, b[8], id, b[9], id, b[10], id, b[11], id, b[12], id, b[13], id, b[14], id, b[15], id, false);
}

TEST(CalculateBitValue, PacksTheFlagsOfTheFirstMatchingRecord)
{
    ScriptedPrompter prompter;
    Flags().ShowErrorMessages = 1;
    QVector<int> all;
    for (int j = 0; j < 16; ++j)
        all << j;
    // The expected value is the sum of 2^j over the set bits j up to the last bit. For the first
    // case, bits 0 and 2 give 1 + 4 = 5, and bit 5 (32) is dropped because the last bit is 3.
    struct Case {
        const char* what;
        QVector<BitWord> words;
        qint32 asked;
        // Wider than 16 bits signed, since bit 15 alone must give 32768 and not -32768.
        qint32 expected;
        // Needed next to the expected value because 0 is ambiguous: a last bit below 0 gives 0
        // without a box, a number not found gives 0 with one.
        bool fails;
    } cases[] = {
        {"bit 5 above the last bit", {{7, 0, 3, {0, 2, 5}}}, 7, 5, false},
        {"no record with the number", {{7, 0, 3, {0, 2, 5}}}, 8, 0, true},
        {"all sixteen bits", {{1, 0, 15, all}}, 1, 65535, false},
        {"last bit above 15", {{1, 0, 20, all}}, 1, 65535, false},
        {"last bit below 0", {{1, 0, -1, all}}, 1, 0, false},
        {"bits below the first bit count", {{1, 4, 7, {0}}}, 1, 1, false},
        {"the lower position wins", {{3, 0, 15, {1}}, {3, 0, 15, {2}}}, 3, 2, false},
        {"bit 15 alone stays positive", {{2, 0, 15, {15}}}, 2, 32768, false},
        {"empty list", {}, 1, 0, true},
    };
    for (const Case& c : cases) {
        prompter.clear();
        // A fresh list for each case, so that records of an earlier case with the same number
        // cannot match first.
        auto list = std::make_shared<coll_DAT_BitWise>();
        for (const BitWord& w : c.words)
            addBitWord(*list, w);
        State().recordLists.BitWiseList = list;
        EXPECT_EQ(CalculateBitValue(c.asked), c.expected) << c.what;
        EXPECT_EQ(prompter.boxCount("Error In SendRecipeCalculateBitValueHandler"), c.fails ? 1 : 0) << c.what;
        // Checks the total as well, so that a box with some other text is noticed too.
        EXPECT_EQ(prompter.shown.size(), c.fails ? 1 : 0) << c.what;
    }
}

TEST(CalculateBitValue, WithoutAListReturnsZeroAndShowsTheBoxOnlyUnderTheSwitch)
{
    ScriptedPrompter prompter;
    // Relies on the list from the previous test being gone; with one in place the calls below
    // would check something else.
    ASSERT_FALSE(State().recordLists.BitWiseList);
    Flags().ShowErrorMessages = 1;
    EXPECT_EQ(CalculateBitValue(1), 0);
    // A failure is not remembered: the second call fails anew and shows its own box, which makes
    // two.
    EXPECT_EQ(CalculateBitValue(1), 0);
    EXPECT_EQ(prompter.boxCount("Error In SendRecipeCalculateBitValueHandler"), 2);
    EXPECT_EQ(prompter.shown.front().style, Prompt::OKOnly);
    prompter.clear();
    Flags().ShowErrorMessages = 0;
    // The switch decides about the box alone; the result of the failed call stays 0.
    EXPECT_EQ(CalculateBitValue(1), 0);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace
