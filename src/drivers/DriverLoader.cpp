#include "drivers/DriverLoader.h"

#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverRecordFields.h"
#include "drivers/NumberText.h"
#include "drivers/Resolvers.h"
#include "drivers/UnitConversion.h"
#include "drivers/ValueLists.h"
#include "drivers/ScaledNumber.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <optional>

EvaluationContext DriverFieldContext(const DriverDocument& driver, const QString& moduleId, qint16 slot)
{
    EvaluationContext context = EvaluationContext::live(driver, slot);
    context.resolve = [moduleId, slot](DriverField f, const QString& leftover) {
        switch (f) {
        case DriverField::Default_Value: return ResolveDefaultExpression(leftover, moduleId, slot);
        case DriverField::Maximum_Value: return ResolveMaximumExpression(leftover, moduleId, slot);
        case DriverField::Minimum_Value: return ResolveMinimumExpression(leftover, moduleId, slot);
        case DriverField::Decimal_Points: break;
        }
        return leftover;
    };
    return context;
}

EvaluationOutcome EvaluateDriverFieldOutcome(DriverField field, const pugi::xml_node& record, const QString& moduleId,
                                             qint16 slot, const DriverDocument& driver, const EvaluationRules& rules)
{
    return EvaluateExpression(field, RequiredChild(record, FieldElementName(field)), rules,
                              DriverFieldContext(driver, moduleId, slot));
}

QString EvaluateDriverField(DriverField field, const pugi::xml_node& record, const QString& moduleId, qint16 slot,
                            const DriverDocument& driver)
{
    return EvaluateDriverFieldOutcome(field, record, moduleId, slot, driver, LoaderRules(field)).value;
}

qint16 DecimalPointsOf(const EvaluationOutcome& outcome, qint16 unmatched)
{
    if (NoClauseHeld(outcome))
        return unmatched;
    return ToInt16(outcome.value);
}

namespace {

// The limits a load or reload gave in Celsius (it writes both, whatever
// their texts).
unsigned celsiusLimits(const EvaluationOutcome& maximum, const EvaluationOutcome& minimum)
{
    return PartGivenInCelsius(RangeMaximum, true, maximum) | PartGivenInCelsius(RangeMinimum, true, minimum);
}

Failure inRecord(const Failure& f, const QString& moduleId, const pugi::xml_node& record)
{
    const QString number = Xml::childText(record, "Record_Number");
    return Failure(f.number(), QStringLiteral("%1 (driver %2, record %3)").arg(f.description(), moduleId, number),
                   f.source());
}

Failure inRecord(const std::exception& e, const QString& moduleId, const pugi::xml_node& record)
{
    return inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, record);
}

// A value the driver worked out, and its raw value, finished: a list
// record's raw value is its entry's code (its text stays as the list gives
// it); a number without a decimal gets one where the record has decimal
// places, and the raw value follows.
template <typename RecordNumber>
void finishWorkedOutValue(QString& value, QString& raw, const QString& controlType, qint16 decimals,
                          const ValueListIndex& lists, const RecordNumber& recordNumber, const QString& separator)
{
    // The record number is read only for a list, whose code it looks up.
    raw = IsListControl(controlType) ? lists.codeOf(recordNumber(), value) : value;
    if (ValueDecimalPlaces(controlType, decimals) > 0 && !value.contains(separator)) {
        QString withDecimal;
        withDecimal.reserve(value.size() + separator.size() + 1);
        withDecimal.append(value).append(separator).append(QLatin1Char('0'));
        value = std::move(withDecimal);
        raw = value;
    }
}

void ensureLiveSet()
{
    if (!State().descriptors.LiveDescriptors)
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
}

// Appends the descriptors of one slot's driver records, one record at a
// time: its four value fields evaluated (decimal places, default, maximum,
// minimum, in this order), a list parameter's device code looked up, one
// decimal given to a default without one.
class RecordLoad {
public:
    RecordLoad(const QString& moduleId, qint16 slot, const DriverDocument& driver, const ValueListIndex& lists,
               LoadMemo& memo)
        : slot_(slot), lists_(lists), memo_(memo), context_(DriverFieldContext(driver, moduleId, slot))
    {
        memo_.watchResolver(context_);
        limitsContext_ = memo_.watchLimitReads(context_);
    }

    // The record's fields as its document read them (DriverDocument::recordFields).
    void append(const RecordFields& fields)
    {
        using F = RecordFields;
        static const EvaluationRules dpRules = LoaderRules(DriverField::Decimal_Points);
        static const EvaluationRules defaultRules = LoaderRules(DriverField::Default_Value);
        static const EvaluationRules maxRules = LoaderRules(DriverField::Maximum_Value);
        static const EvaluationRules minRules = LoaderRules(DriverField::Minimum_Value);

        memo_.beginRecord();
        QString dpText = fields.shared(F::Decimal_Points, texts_);
        const EvaluationOutcome dp = EvaluateExpression(DriverField::Decimal_Points, dpText, dpRules, limitsContext_);
        QString defaultValue = EvaluateExpression(DriverField::Default_Value, fields.shared(F::Default_Value, texts_),
                                                  defaultRules, context_)
                                   .value;
        QString maximumText = fields.shared(F::Maximum_Value, texts_);
        QString minimumText = fields.shared(F::Minimum_Value, texts_);
        EvaluationOutcome maximum =
            EvaluateExpression(DriverField::Maximum_Value, maximumText, maxRules, limitsContext_);
        EvaluationOutcome minimum =
            EvaluateExpression(DriverField::Minimum_Value, minimumText, minRules, limitsContext_);

        QString controlType = fields.shared(F::Control_Type, texts_);
        const qint16 decimals = DecimalPointsOf(dp, 0);
        QString raw;
        finishWorkedOutValue(
            defaultValue, raw, controlType, decimals, lists_, [&fields] { return fields.text(F::Record_Number); },
            sep_);

        const bool resolved = dp.resolved || maximum.resolved || minimum.resolved;
        const unsigned celsius = celsiusLimits(maximum, minimum);
        const DescriptorPtr added = live_.Add(
            slot_, fields.int16(F::Record_Number), fields.int16(F::Class), fields.int16(F::Instance),
            fields.int16(F::Parameter_Address), fields.shared(F::Module_Name, texts_), fields.int16(F::Version_Major),
            fields.int16(F::Version_Minor), fields.shared(F::Module_Type, texts_), fields.shared(F::Data_Type, texts_),
            fields.int16(F::Bit_Offset), fields.int16(F::Number_of_Bits), fields.shared(F::Attribute, texts_),
            fields.shared(F::Storage_Location, texts_), fields.shared(F::Expert_View_Access, texts_),
            fields.shared(F::Configuration_Wizard_Access, texts_), fields.shared(F::Data_Assembly_Access, texts_),
            std::move(maximum.value), std::move(minimum.value), std::move(defaultValue), decimals,
            std::move(controlType), QString(), fields.text(F::Help_Index), std::move(raw));
        KeepLimitsInRegister(*added);
        memo_.endRecord(added, resolved, fields, std::move(dpText), std::move(maximumText), std::move(minimumText),
                        celsius);
    }

private:
    qint16 slot_;
    coll_Descriptor& live_ = LiveDescriptors();
    const ValueListIndex& lists_;
    LoadMemo& memo_;
    const QString sep_ = LocaleSeparator();
    EvaluationContext context_;       // the default's
    EvaluationContext limitsContext_; // the decimal places' and limits'
    RecordFields::Texts texts_;
};

} // namespace

bool LoadDriverValues(const QString& moduleId, qint16 slot, SlotLimitInputs* inputs)
{
    if (slot == 0)
        return true;
    ensureLiveSet();
    coll_Descriptor& live = LiveDescriptors();
    SlotTables& tables = Slots();
    auto emptyRange = [&] {
        tables.SlotFirstDescriptor[slot] = static_cast<qint16>(live.Count() + 1);
        tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    };

    // The operation's files: those of a load within an open are shared with
    // the rest of the open, and so is what the load makes.
    const bool inOperation = FileScope::active();
    const FileScope scope;
    const auto driver = DriverDocument::open(moduleId);
    if (!driver->loaded()) {
        emptyRange();
        return false;
    }
    const auto lists = ValueListIndex::open(moduleId);
    if (!lists->loaded()) {
        emptyRange();
        return false;
    }

    const qint32 before = live.Count();
    const qint16 previousFirst = tables.SlotFirstDescriptor[slot];
    tables.SlotFirstDescriptor[slot] = static_cast<qint16>(before + 1);
    LoadMemo memo(moduleId, slot, before, driver, inputs, inOperation);
    if (!memo.copyEarlierLoad()) {
        // Nothing of a half-loaded module stays: the slot's range is what it
        // was before the load.
        auto takeBack = [&] {
            while (live.Count() > before)
                live.Remove(live.Count());
            tables.SlotFirstDescriptor[slot] = previousFirst;
        };
        RecordLoad load(moduleId, slot, *driver, *lists, memo);
        const auto& records = driver->records();
        const RecordFields* fields = driver->recordFields();
        for (qsizetype i = 0; i < records.size(); ++i) {
            try {
                load.append(fields[i]);
            } catch (const Failure& f) {
                takeBack();
                throw inRecord(f, moduleId, records[i]);
            } catch (const std::exception& e) {
                takeBack();
                throw inRecord(e, moduleId, records[i]);
            }
        }
        memo.endLoad();
    }
    tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    return true;
}

namespace {

// A record's number, read from the record at the first need (a failure
// where it cannot be read), unless it is known already.
class RecordNumber {
public:
    RecordNumber(const pugi::xml_node& record, std::optional<double> known) : record_(record), number_(known) {}
    double operator()()
    {
        if (!number_)
            number_ = RecordNumberOf(record_);
        return *number_;
    }

private:
    const pugi::xml_node& record_;
    std::optional<double> number_;
};

// A record's decimal places and limits against the values now held, from
// the texts the load read of them or, where none, the record's own.
LimitOutcomes evaluateLimits(const pugi::xml_node& record, const SlotLimitInputs::RecordTexts* texts,
                             const EvaluationContext& context)
{
    static const EvaluationRules dpRules = ReloadRules(DriverField::Decimal_Points);
    static const EvaluationRules maxRules = ReloadRules(DriverField::Maximum_Value);
    static const EvaluationRules minRules = ReloadRules(DriverField::Minimum_Value);
    const auto text = [&](QString SlotLimitInputs::RecordTexts::*read, const char* element) {
        return texts ? texts->*read : RequiredChild(record, element);
    };
    LimitOutcomes o;
    o.decimalPoints =
        EvaluateExpression(DriverField::Decimal_Points,
                           text(&SlotLimitInputs::RecordTexts::decimalPoints, "Decimal_Points"), dpRules, context);
    o.maximum = EvaluateExpression(DriverField::Maximum_Value,
                                   text(&SlotLimitInputs::RecordTexts::maximum, "Maximum_Value"), maxRules, context);
    o.minimum = EvaluateExpression(DriverField::Minimum_Value,
                                   text(&SlotLimitInputs::RecordTexts::minimum, "Minimum_Value"), minRules, context);
    return o;
}

// The value of a record the open found none for, worked out again for the
// values now held (see ReloadDriverLimits). A plain default has nothing to
// work out: it keeps the text the load gave it (chain false: the load saw
// no chain in it). The record's limits are within the register already;
// without units in Fahrenheit (fahrenheitUnits) there is nothing to convert.
void workOutValue(const pugi::xml_node& record, clsDescriptor& d, qint16 slot, const EvaluationContext& context,
                  const ValueListIndex& lists, bool chain, bool fahrenheitUnits)
{
    static const EvaluationRules rules = ReloadRules(DriverField::Default_Value);
    // The text the load gave (a plain default, or a chain in which no clause
    // holds now) is the driver's own, in Celsius.
    if (chain) {
        if (const QString text = RequiredChild(record, "Default_Value"); text.contains(QLatin1Char('#'))) {
            const EvaluationOutcome value = EvaluateExpression(DriverField::Default_Value, text, rules, context);
            if (!value.chainRan || value.matched || value.referenced) {
                d.default_value = value.value;
                finishWorkedOutValue(
                    d.default_value, d.raw_Value, d.control_type, d.decimal_points, lists,
                    [&record] { return RequiredChild(record, "Record_Number"); }, LocaleSeparator());
                FinishWorkedOutRecord(slot, d, fahrenheitUnits ? PartGivenInCelsius(RangeValue, true, value) : 0u,
                                      true);
                return;
            }
        }
    }
    if (fahrenheitUnits)
        FinishWorkedOutRecord(slot, d, RangeValue, false);
}

} // namespace

bool ReloadDriverLimits(const QString& moduleId, qint16 slot, const SlotLimitInputs* inputs,
                        const RecordNumberSet* valuesGiven)
{
    const bool inOperation = FileScope::active();
    if (slot == 0)
        return true;
    const FileScope scope;
    const auto driver = DriverDocument::open(moduleId);
    if (!driver->loaded())
        return false;
    // The value-list file must load (its codes serve the values worked out).
    const auto lists = ValueListIndex::open(moduleId);
    if (!lists->loaded())
        return false;
    const DescriptorView view = DescriptorView::live(slot);
    LimitsMemo memo(moduleId, slot, driver, inputs, inOperation);
    const EvaluationContext context = memo.watch(DriverFieldContext(*driver, moduleId, slot));
    // The values' evaluations are not the limits' (which the memo watches).
    const EvaluationContext valueContext = DriverFieldContext(*driver, moduleId, slot);
    // Whether a units record of the slot reads Fahrenheit: without one no
    // record is in a Fahrenheit range, and a record the load finished has
    // nothing to convert. A value worked out here may make one so.
    bool fahrenheitUnits =
        AnyFahrenheitUnits(LiveDescriptors(), Slots().SlotFirstDescriptor[slot], Slots().SlotLastDescriptor[slot]);
    // Record i's value, where it is to be worked out.
    const auto value = [&](qsizetype i, const pugi::xml_node& record, RecordNumber& number, const DescriptorPtr& at) {
        if (!valuesGiven || valuesGiven->contains(qint32(number())))
            return;
        const DescriptorPtr d = at ? at : view.at(number());
        const SlotLimitInputs::RecordTexts* texts = memo.textsAtLoad(i);
        workOutValue(record, *d, slot, valueContext, *lists, !texts || texts->defaultChain, fahrenheitUnits);
        fahrenheitUnits = fahrenheitUnits || IsFahrenheitUnits(*d);
    };

    const auto& records = driver->records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const pugi::xml_node& record = records[i];
        RecordNumber number(record, memo.numberAtLoad(i));
        try {
            // The load's limits, kept or worked out again, are the driver's
            // (in Celsius); a Fahrenheit loop's range has its own, which the
            // records after it (setpoints, alarms) read.
            if (memo.keepsLoadedLimits(i, number)) {
                const DescriptorPtr kept = memo.builtDescriptor(i);
                if (kept && fahrenheitUnits)
                    FinishWorkedOutRecord(slot, *kept, memo.textsAtLoad(i)->celsiusLimits, false);
                value(i, record, number, kept);
                continue;
            }
            const LimitOutcomes limits =
                memo.limits(i, [&] { return evaluateLimits(record, memo.textsAtLoad(i), context); });
            const DescriptorPtr built = memo.builtDescriptor(i);
            const DescriptorPtr d = built ? built : view.at(number());
            // A chain that matches none of the stored values keeps the
            // decimal places the parameter has.
            d->decimal_points = DecimalPointsOf(limits.decimalPoints, d->decimal_points);
            d->maximum_value = limits.maximum.value;
            d->minimum_value = limits.minimum.value;
            FinishWorkedOutRecord(slot, *d, celsiusLimits(limits.maximum, limits.minimum), false);
            value(i, record, number, d);
        } catch (const Failure& f) {
            throw inRecord(f, moduleId, record);
        } catch (const std::exception& e) {
            throw inRecord(e, moduleId, record);
        }
    }
    return true;
}
