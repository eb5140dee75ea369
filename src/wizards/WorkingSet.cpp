/*
 * Fills the loop and output wizards' working sets and works their dependent records out again
 * while the user edits. A set is copied from a slot's live descriptors or, for the loop wizard,
 * built from the driver's expressions. After an edit, the callback of WorkingSetEditContext goes
 * through updateRelations and WithRelationUpdate to RelationUpdate, which writes into the items of
 * the set. The functions that do the work throw; the wizard entries run them inside trapped, which
 * turns a failure into a report and false. Both sets live in the program state, so a set has to be
 * filled before its relations can be updated.
 */
#include "wizards/WorkingSet.h"

#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverRecordFields.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ValueLists.h"
#include "drivers/UnitConversion.h"
#include "drivers/ScaledNumber.h"
#include "editing/RelationWalk.h"
#include "editing/ValueEdit.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "wizards/WizardState.h"
#include "wizards/WorkingSetResolvers.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcWorkingSet, "configurator.workingset")

// One trap for a whole entry: the busy pointer (if the body set it) is back
// before the report, which names the entry's location.
template <class Body>
bool trapped(const char* location, Body&& body)
{
    QString failure;
    try {
        // A false from the body, such as for a file that did not load, passes through without a
        // report; only an exception leads to one.
        return body();
    } catch (const Failure& f) {
        failure = f.description();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The description goes to the log alone; the report is given just the location.
    qCWarning(lcWorkingSet).noquote() << location << failure;
    ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location));
    return false;
}

// Keeps number and source and adds only to the description, so code that tests the number still
// sees the same failure.
Failure inRecord(const Failure& f, const QString& moduleId, const QString& number)
{
    return Failure(f.number(), QStringLiteral("%1 (driver %2, record %3)").arg(f.description(), moduleId, number),
                   f.source());
}

// Adds driver and record to whatever the body throws. An exception that is no Failure becomes one
// with the number InvalidProcedureCall, so callers further up get a single kind.
template <class Body>
void forRecord(const QString& moduleId, const QString& number, Body&& body)
{
    try {
        body();
    } catch (const Failure& f) {
        throw inRecord(f, moduleId, number);
    } catch (const std::exception& e) {
        throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, number);
    }
}

// The field's enum value is the index, so the order of the list in presets() has to follow the
// enum.
const EvaluationRules& rulesFor(const EvaluationRules (&all)[4], DriverField f) { return all[static_cast<int>(f)]; }

// Each rule function gets its own table, built on first use and kept until the program ends, which
// is why RelationUpdate can hold a plain reference to it.
template <EvaluationRules (*Preset)(DriverField)>
const EvaluationRules (&presets())[4]
{
    static const EvaluationRules all[4] = {Preset(DriverField::Decimal_Points), Preset(DriverField::Default_Value),
                                           Preset(DriverField::Maximum_Value), Preset(DriverField::Minimum_Value)};
    return all;
}

// A leftover of a value block goes to the working-set resolvers, with the
// caller's document and set.
std::function<QString(DriverField, const QString&)> resolverOf(const DriverDocument& driver, const coll_Descriptor& set)
{
    // Driver and set are captured by reference, so a context that stores this function must not be
    // used after either of them is gone.
    return [&driver, &set](DriverField field, const QString& leftover) {
        return ResolveWorkingSetReference(field, leftover, driver, set);
    };
}

} // namespace

DescriptorCollectionPtr& WorkingSetOf(WizardSet which)
{
    // The reference is to the shared pointer in the program state, so assigning through it
    // replaces the wizard's set for the whole program.
    DescriptorSets& sets = State().descriptors;
    return which == WizardSet::Loop ? sets.LoopWizardWorkingSet : sets.OutputWizardWorkingSet;
}

DescriptorPtr WorkingSetItem(const coll_Descriptor& set, double recordNumber)
{
    return DescriptorView::workingSet(set).at(recordNumber);
}

// ---------------------------------------------------------------------------
// Copies

void CopySlotDescriptors(DescriptorCollectionPtr& target, const QString& slotText)
{
    // Replaced before the slot text is read, so a bad slot text leaves a new empty set and not the
    // previous slot's records. Whoever still holds the old pointer keeps the old set.
    target = std::make_shared<coll_Descriptor>();
    const DescriptorCollectionPtr set = target;
    const qint16 slot = ToInt16(slotText);
    const qint32 last = Slots().SlotLastDescriptor[slot];
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const QString blank = QStringLiteral(" ");
    // Both ends are included: first 101 and last 103 copy three records. A last below the first
    // copies none.
    for (qint32 i = first; i <= last; ++i) {
        // The arguments are only placeholders to get an item at the end of the set; the assignment
        // below overwrites them all.
        const DescriptorPtr copy = set->Add(0, 0, 0, 0, 0, blank, 0, 0, blank, blank, 0, 0, blank, blank, blank, blank,
                                            blank, blank, blank, blank, 0, blank, blank, blank, blank);
        // Every member, Key included, by value.
        *copy = *LiveDescriptors().Item(i);
    }
}

namespace {
bool copyInto(WizardSet which, const QString& slot, const char* location)
{
    return trapped(location, [&] {
        WizardBusyPointer busy;
        CopySlotDescriptors(WorkingSetOf(which), slot);
        return true;
    });
}
} // namespace

bool LCLoadCurrentValues(const QString& slot)
{
    return copyInto(WizardSet::Loop, slot, "ErrWizLCLoadCurrentValuesHandler");
}

bool OCLoadCurrentValues(const QString& slot)
{
    return copyInto(WizardSet::Output, slot, "ErrWizOCLoadCurrentValuesHandler");
}

// ---------------------------------------------------------------------------
// The build from the driver files

bool BuildWorkingSetFromDriver(DescriptorCollectionPtr& target, const QString& moduleId, qint16 slot)
{
    target = std::make_shared<coll_Descriptor>();
    const DescriptorCollectionPtr set = target;
    DriverDocument driver;
    if (!driver.load(moduleId))
        return false;
    ValueListIndex lists;
    if (!lists.load(moduleId))
        return false;

    // Decimal places: references read the slot's live decimal places; "="
    // and result references read what the set holds so far.
    const DescriptorView live = DescriptorView::liveChecked(slot);
    EvaluationContext decimals;
    decimals.driver = &driver;
    decimals.references = live;
    // Records later in the file are not in the set yet, so a Decimal_Points condition can use only
    // records that stand before its own.
    decimals.conditions = decimals.results = DescriptorView::workingSet(*set);
    // Values and limits: references and result references read the live
    // descriptors, conditions the driver texts.
    EvaluationContext values;
    values.driver = &driver;
    values.references = values.conditions = values.results = live;
    values.resolve = resolverOf(driver, *set);

    const auto& rules = presets<WorkingSetBuildRules>();
    using F = DriverField;
    using R = RecordFields;
    // One store is passed to every fields.shared call of the build, so it stands outside the loop.
    R::Texts texts;
    for (const pugi::xml_node& record : driver.records()) {
        const R fields(record);
        try {
            // Only returns the outcome. Unlike RelationUpdate::run it sets no write callback, as
            // there is no item to write to until all four fields are known.
            const auto evaluate = [&](F f, R::Id id, const EvaluationContext& context) {
                return EvaluateExpression(f, fields.text(id), rulesFor(rules, f), context);
            };
            const qint16 places = DecimalPointsOf(evaluate(F::Decimal_Points, R::Decimal_Points, decimals), 0);
            const QString value = evaluate(F::Default_Value, R::Default_Value, values).value;
            const QString maximum = evaluate(F::Maximum_Value, R::Maximum_Value, values).value;
            const QString minimum = evaluate(F::Minimum_Value, R::Minimum_Value, values).value;
            const QString controlType = fields.shared(R::Control_Type, texts);
            // For a list parameter the value keeps the list's text and the raw value gets its
            // code; for other controls both are the same text.
            const QString raw = IsListControl(controlType) ? lists.codeOf(fields.text(R::Record_Number), value) : value;
            // Reached only when all four expressions evaluated, so a failing record adds no item.
            // Items are later found by arithmetic, not by search: with a first record 101, record
            // 104 is sought at position 4. That needs driver records numbered without gaps in file
            // order.
            const DescriptorPtr added = set->Add(
                slot, fields.int16(R::Record_Number), fields.int16(R::Class), fields.int16(R::Instance),
                fields.int16(R::Parameter_Address), fields.shared(R::Module_Name, texts),
                fields.int16(R::Version_Major), fields.int16(R::Version_Minor), fields.shared(R::Module_Type, texts),
                fields.shared(R::Data_Type, texts), fields.int16(R::Bit_Offset), fields.int16(R::Number_of_Bits),
                fields.shared(R::Attribute, texts), fields.shared(R::Storage_Location, texts),
                fields.shared(R::Expert_View_Access, texts), fields.shared(R::Configuration_Wizard_Access, texts),
                fields.shared(R::Data_Assembly_Access, texts), maximum, minimum, value, places, controlType, QString(),
                fields.text(R::Help_Index), raw);
            KeepLimitsInRegister(*added);
        } catch (const std::exception&) {
            // The failure again, naming the record.
            forRecord(moduleId, Xml::childText(record, "Record_Number"), [] { throw; });
        }
    }
    return true;
}

bool LCLoadDriverValues(const QString& moduleId)
{
    return trapped("ErrWizLCLoadDriverValuesHandler", [&] {
        WizardBusyPointer busy;
        return BuildWorkingSetFromDriver(WorkingSetOf(WizardSet::Loop), moduleId, State().CurrentSlot);
    });
}

bool LoadLoopWizardWorkingSet() { return LCLoadCurrentValues(QString::number(State().CurrentSlot)); }

// ---------------------------------------------------------------------------
// Relation updates

namespace {

// Works single driver records out again inside a set that already exists. It holds references to
// the lists, the set and the driver, which have to outlive it. Results go straight into the set's
// items, so the order of the calls affects the outcome.
class RelationUpdate {
public:
    RelationUpdate(WizardSet which, qint16 slot, const DriverDocument& driver, const ValueListIndex& lists,
                   const coll_Descriptor& set)
        : lists_(lists), held_(set), set_(DescriptorView::workingSet(set)),
          rules_(which == WizardSet::Loop ? presets<WorkingSetRelationRules>() : presets<OutputRelationRules>())
    {
        // Decimal places: a reference reads the live decimal places, "="
        // and result references the set.
        decimals_.driver = &driver;
        decimals_.references = DescriptorView::liveChecked(slot);
        decimals_.conditions = decimals_.results = set_;
        // Values and limits: everything the set holds.
        values_.driver = &driver;
        // Here the build reads the live descriptors; an update reads the set, so that the wizard's
        // edits not yet copied back count.
        values_.references = values_.conditions = values_.results = set_;
        values_.resolve = resolverOf(driver, set);
    }

    // The four blocks and the raw value of one listed driver record.
    void evaluate(const pugi::xml_node& listed)
    {
        using F = DriverField;
        const QString number = RequiredChild(listed, "Record_Number");
        const double r = ReadAsNumber(number);
        // Looked up before anything is evaluated, so a record outside the set fails with nothing
        // written. The set owns the item, which keeps the reference valid.
        clsDescriptor& target = *set_.at(r);
        unsigned given = 0; // what the driver gave in Celsius
        bool written = false;
        // Runs first, so the value and limit expressions, which read this same set, meet the new
        // decimal places.
        run(F::Decimal_Points, listed, decimals_, [&target](const QString& v) { target.decimal_points = ToInt16(v); });
        const EvaluationOutcome value = run(F::Default_Value, listed, values_, [&](const QString& v) {
            target.default_value = v;
            written = true;
        });
        // Each part (value, maximum, minimum) has its own bit; limitBlocks adds the other two, and
        // FinishWorkedOutRecord receives them together.
        given |= PartGivenInCelsius(RangeValue, written, value);
        limitBlocks(listed, target, given);
        const bool list = IsListControl(RequiredChild(listed, "Control_Type"));
        // Set even when the value block wrote nothing, so the raw value still matches the value
        // that was kept.
        target.raw_Value = list ? lists_.codeOf(number, target.default_value) : target.default_value;
        // The range is the whole set, from item 1 to the last, because a working set holds the
        // records of one slot only.
        FinishWorkedOutRecord(held_, 1, held_.Count(), target, given, written);
        if (!written)
            KeptValueAtRecordPlaces(target);
    }

    // The Maximum_Value and Minimum_Value blocks alone of one driver record.
    void limits(const pugi::xml_node& listed)
    {
        const double r = ReadAsNumber(RequiredChild(listed, "Record_Number"));
        clsDescriptor& target = *set_.at(r);
        unsigned given = 0;
        limitBlocks(listed, target, given);
        // The false says that no value was written: this path evaluates only the two limits.
        FinishWorkedOutRecord(held_, 1, held_.Count(), target, given, false);
    }

private:
    void limitBlocks(const pugi::xml_node& listed, clsDescriptor& target, unsigned& given)
    {
        using F = DriverField;
        // A limit that reads another record's is in the loop's units; one
        // whose chain has no clause that holds is empty (no limit), as the
        // open gives it.
        bool maximum = false, minimum = false;
        const auto block = [&](F field, QString& limit, bool& wrote) {
            const EvaluationOutcome o = run(field, listed, values_, [&](const QString& v) {
                limit = v;
                wrote = true;
            });
            // Both tests are needed. A limit can also stay unwritten for another reason, such as a
            // plain text in the driver, and then keeps what it had.
            if (!wrote && NoClauseHeld(o))
                limit.clear();
            return o;
        };
        // The maximum is stored before the minimum is evaluated, so a minimum that reads this
        // record's maximum gets the new one.
        const EvaluationOutcome high = block(F::Maximum_Value, target.maximum_value, maximum);
        const EvaluationOutcome low = block(F::Minimum_Value, target.minimum_value, minimum);
        given |= PartGivenInCelsius(RangeMaximum, maximum, high) | PartGivenInCelsius(RangeMinimum, minimum, low);
    }

    // Evaluates one field, with `write` receiving the values as the evaluator settles them. The
    // rules come from the set's kind, the references from the context passed in.
    EvaluationOutcome run(DriverField f, const pugi::xml_node& listed, EvaluationContext& context,
                          std::function<void(const QString&)> write)
    {
        context.onValue = std::move(write);
        EvaluationOutcome outcome =
            EvaluateExpression(f, RequiredChild(listed, FieldElementName(f)), rulesFor(rules_, f), context);
        // The context is used again for the next field, while the callback refers to locals of the
        // caller; left in place, it could write through references that are no longer valid.
        context.onValue = nullptr;
        return outcome;
    }

    const ValueListIndex& lists_;
    const coll_Descriptor& held_;
    DescriptorView set_;
    const EvaluationRules (&rules_)[4];
    EvaluationContext decimals_, values_;
};

// Runs `work` with an update of the working set over the module's driver;
// false when the module has no value lists to evaluate with.
template <typename Work>
bool WithRelationUpdate(WizardSet which, qint16 slot, ModuleFiles& files, Work&& work)
{
    // Tested before `files` is asked for anything, so a bad slot loads no file.
    if (slot < FirstSlot || slot > BusSlot)
        throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("No module slot %1").arg(slot));
    const DriverDocument* driver = files.driver();
    const ValueListIndex* lists = files.valueLists();
    // Comes before the driver test: when neither file loaded, the result is a plain false and not
    // a failure.
    if (!lists)
        return false;
    if (!driver)
        throw Failure(Failure::ObjectRequired,
                      QStringLiteral("The driver of module %1 did not load").arg(files.moduleId()));
    // A set its wizard never built is an empty one: the first position fails.
    static const coll_Descriptor none;
    // Keeps the set alive during the work, since RelationUpdate has only a reference to it.
    const DescriptorCollectionPtr held = WorkingSetOf(which);
    RelationUpdate update(which, slot, *driver, *lists, held ? *held : none);
    work(*driver, update);
    return true;
}

} // namespace

bool UpdateWorkingSetRelations(WizardSet which, qint16 slot, const QString& recordNumber, ModuleFiles& files)
{
    return WithRelationUpdate(which, slot, files, [&](const DriverDocument& driver, RelationUpdate& update) {
        // Goes one level deep: the records named in the list are evaluated, but their own
        // Relations are not followed. A driver's list therefore has to name each record that
        // depends on the change, in a workable order.
        for (const pugi::xml_node& changed : driver.recordsNumbered(recordNumber)) {
            // Declared outside the lambda because `rest` is a view into this text and needs it
            // until the loop ends.
            QString relations;
            forRecord(files.moduleId(), recordNumber, [&] { relations = RequiredChild(changed, "Relations"); });
            // Entries are evaluated as they are read: a fault in the list ends
            // the update after the entries before it.
            QStringView rest(relations);
            // "12;13;#" evaluates 12, leaves "13;#", evaluates 13 and stops at "#". A list of just
            // "#" does nothing. An empty text, or "12;13" once 12 is done, has no semicolon left
            // and fails.
            while (rest != u"#") {
                const qsizetype end = rest.indexOf(QLatin1Char(';'));
                if (end < 0)
                    throw inRecord(
                        Failure(Failure::InvalidProcedureCall,
                                QStringLiteral("A relation list that does not end in \";#\": \"%1\"").arg(relations)),
                        files.moduleId(), recordNumber);
                const QString entry = rest.left(end).toString();
                rest = rest.mid(end + 1);
                forRecord(files.moduleId(), entry, [&] {
                    // A number the driver has no record for runs this loop zero times and is
                    // passed over without a failure.
                    for (const pugi::xml_node& listed : driver.recordsNumbered(entry))
                        update.evaluate(listed);
                });
            }
        }
    });
}

bool UpdateWorkingSetLimits(WizardSet which, qint16 slot, const QStringList& recordNumbers, ModuleFiles& files)
{
    return WithRelationUpdate(which, slot, files, [&](const DriverDocument& driver, RelationUpdate& update) {
        // The caller's list alone decides what is worked out and in which order; the driver's
        // Relations are not read here.
        for (const QString& number : recordNumbers)
            forRecord(files.moduleId(), number, [&] {
                for (const pugi::xml_node& listed : driver.recordsNumbered(number))
                    update.limits(listed);
            });
    });
}

namespace {
// With `files` given, the edits of one context share a single ModuleFiles; with null, one is made
// for this call and dropped after it.
bool updateRelations(WizardSet which, qint16 slot, const QString& recordNumber, ModuleFiles* files)
{
    return trapped("ErrWizReLCLoadDriverValuesHandler", [&] {
        if (files)
            return UpdateWorkingSetRelations(which, slot, recordNumber, *files);
        // WithRelationUpdate makes the same test, but here the slot already indexes the slot table
        // in the next statement.
        if (slot < FirstSlot || slot > BusSlot)
            throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("No module slot %1").arg(slot));
        ModuleFiles own(Slots().SlotModuleType[slot]);
        return UpdateWorkingSetRelations(which, slot, recordNumber, own);
    });
}
} // namespace

bool ReLCLoadDriverValues(qint16 slot, const QString& recordNumber)
{
    return updateRelations(WizardSet::Loop, slot, recordNumber, nullptr);
}

bool ReOCLoadDriverValues(qint16 slot, const QString& recordNumber)
{
    return updateRelations(WizardSet::Output, slot, recordNumber, nullptr);
}

ValueEditContext WorkingSetEditContext(WizardSet which, qint16 slot)
{
    ValueEditContext context;
    context.slot = slot;
    // The set as it is now; the context keeps it alive.
    const DescriptorCollectionPtr set = WorkingSetOf(which);
    // A raw pointer, null when the wizard has no set yet. The copy of `set` captured by the
    // callback below is what keeps it valid, so that capture has to stay although the body does
    // not use it.
    context.workingSet = set.get();
    // Other slots leave `files` null; updateRelations then fails on its own slot test, and that
    // failure is trapped and reported.
    if (slot >= FirstSlot && slot <= BusSlot)
        context.files = std::make_shared<ModuleFiles>(Slots().SlotModuleType[slot]);
    const std::shared_ptr<ModuleFiles> files = context.files;
    // The update finds its set through `which`, that is, the program's current one, while the edit
    // writes to the set held here. The two are the same only until the set is replaced, so each
    // rebuild needs a new context.
    context.updateRelations = [which, slot, files, set](const clsDescriptor& changed) {
        updateRelations(which, slot, QString::number(changed.Record_number), files.get());
    };
    return context;
}
