#include "editing/RelationWalk.h"

#include "drivers/DriverFieldEvaluation.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

const ValueListIndex* ModuleFiles::valueLists()
{
    if (!listsLoaded_)
        listsLoaded_ = lists_.load(moduleId_);
    return *listsLoaded_ ? &lists_ : nullptr;
}

const DriverDocument* ModuleFiles::driver()
{
    if (!driverLoaded_)
        driverLoaded_ = driver_.load(moduleId_);
    return *driverLoaded_ ? &driver_ : nullptr;
}

QStringList RelationEntries(const QString& relations)
{
    QStringList entries;
    QStringView rest(relations);
    while (rest != u"#") {
        const qsizetype i = rest.indexOf(QLatin1Char(';'));
        if (i < 0)
            throw Failure(Failure::InvalidProcedureCall,
                          QStringLiteral("A relation list that does not end in \";#\": \"%1\"").arg(relations));
        entries << rest.left(i).toString();
        rest = rest.mid(i + 1);
    }
    return entries;
}

namespace {

Failure inRecord(const Failure& f, const QString& moduleId, const QString& number)
{
    return Failure(f.number(), QStringLiteral("%1 (driver %2, record %3)").arg(f.description(), moduleId, number),
                   f.source());
}

class Walk {
public:
    Walk(qint16 slot, const DriverDocument& driver, const ValueListIndex& lists)
        : lists_(lists), view_(DescriptorView::liveChecked(slot)),
          context_(DriverFieldContext(driver, driver.moduleId(), slot))
    {
        context_.references = context_.conditions = context_.results = view_;
    }

    // The five steps on one listed driver record.
    void recompute(const pugi::xml_node& listed)
    {
        const QString number = RequiredChild(listed, "Record_Number");
        const DescriptorPtr d = view_.at(ReadAsNumber(number));
        clsDescriptor& target = *d;
        const QString& sep = LocaleSeparator();
        using F = DriverField;

        // Decimal places. The working value outlives the step: the ".0"
        // rule of the value reads it.
        context_.onValue = [&target](const QString& v) { target.decimal_points = ToInt16(v); };
        const EvaluationOutcome dp = EvaluateExpression(F::Decimal_Points, RequiredChild(listed, "Decimal_Points"),
                                                        rules(F::Decimal_Points), context_);
        if (!dp.value.isEmpty() && !dp.referenced && !dp.matched)
            target.decimal_points = ToInt16(dp.value); // the plain form

        // Value: the text as written first, then what its reference or
        // chain gives.
        const QString defaultText = RequiredChild(listed, "Default_Value");
        const QString before = target.default_value;
        target.default_value = defaultText;
        context_.onValue = [&target](const QString& v) { target.default_value = v; };
        const EvaluationOutcome value =
            EvaluateExpression(F::Default_Value, defaultText, rules(F::Default_Value), context_);
        const bool combo = IsListControl(RequiredChild(listed, "Control_Type"));
        QString shownForCode = target.default_value;
        if (value.chainRan) {
            if (!value.matched && !value.referenced) {
                target.default_value = before;
                shownForCode = before;
            } else {
                // One decimal for a value without one, where the record has
                // decimal places (a chain that settled on none keeps the
                // record's own). A list parameter shows an entry of its
                // list, never one with a decimal added ("Off.0"), and its
                // code stays the code of that entry.
                const qint16 places = dp.value.isEmpty() ? target.decimal_points : ToInt16(dp.value);
                shownForCode = target.default_value;
                if (!combo && !value.value.contains(sep) && places > 0)
                    target.default_value = value.value + sep + QLatin1Char('0');
            }
        }

        // Limits: written only by a reference, a clause that holds, or the
        // resolver of what a clause left.
        context_.onValue = [&target](const QString& v) { target.maximum_value = v; };
        EvaluateExpression(F::Maximum_Value, RequiredChild(listed, "Maximum_Value"), rules(F::Maximum_Value), context_);
        context_.onValue = [&target](const QString& v) { target.minimum_value = v; };
        EvaluateExpression(F::Minimum_Value, RequiredChild(listed, "Minimum_Value"), rules(F::Minimum_Value), context_);
        context_.onValue = nullptr;
        KeepLimitsInRegister(target);

        // Raw value: a list parameter's code, otherwise the value.
        target.raw_Value = combo ? lists_.codeOf(number, shownForCode) : target.default_value;
    }

private:
    static const EvaluationRules& rules(DriverField f)
    {
        static const EvaluationRules all[] = {
            RelationRules(DriverField::Decimal_Points), RelationRules(DriverField::Default_Value),
            RelationRules(DriverField::Maximum_Value), RelationRules(DriverField::Minimum_Value)};
        return all[static_cast<int>(f)];
    }

    const ValueListIndex& lists_;
    DescriptorView view_;
    EvaluationContext context_;
};

} // namespace

bool RecomputeRelations(qint16 Module, const QString& RecNumber, ModuleFiles& files)
{
    if (Module < FirstSlot || Module > BusSlot)
        throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("No module slot %1").arg(Module));
    const ValueListIndex* lists = files.valueLists();
    if (!lists)
        return false;
    const DriverDocument* driver = files.driver();
    if (!driver)
        return false;
    Walk walk(Module, *driver, *lists);
    for (const pugi::xml_node& changed : driver->recordsNumbered(RecNumber)) {
        QStringList entries;
        try {
            entries = RelationEntries(RequiredChild(changed, "Relations"));
        } catch (const Failure& f) {
            throw inRecord(f, files.moduleId(), RecNumber);
        }
        for (const QString& entry : entries) {
            try {
                for (const pugi::xml_node& listed : driver->recordsNumbered(entry))
                    walk.recompute(listed);
            } catch (const Failure& f) {
                throw inRecord(f, files.moduleId(), entry);
            } catch (const std::exception& e) {
                throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), files.moduleId(),
                               entry);
            }
        }
    }
    return true;
}

bool reloadExpGrid(qint16 Module, const QString& RecNumber)
{
    if (Module < FirstSlot || Module > BusSlot)
        throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("No module slot %1").arg(Module));
    ModuleFiles files(Slots().SlotModuleType[Module]);
    return RecomputeRelations(Module, RecNumber, files);
}
