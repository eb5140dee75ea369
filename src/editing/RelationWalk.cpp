#include "editing/RelationWalk.h"

#include "drivers/ControlType.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "drivers/UnitConversion.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <QRegularExpression>
#include <QSet>
#include <set>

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

const QHash<QString, QVector<qsizetype>>* ModuleFiles::namers()
{
    if (namers_)
        return &*namers_;
    const DriverDocument* d = driver();
    if (!d)
        return nullptr;
    QHash<QString, QVector<qsizetype>> out;
    const QVector<pugi::xml_node>& records = d->records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString own = QString::fromUtf8(records[i].child("Record_Number").text().get());
        QSet<QString> named;
        for (const char* field : {"Decimal_Points", "Default_Value", "Maximum_Value", "Minimum_Value"})
            named.unite(RecordsNamedIn(QString::fromUtf8(records[i].child(field).text().get())));
        named.remove(own);
        for (const QString& n : named)
            out[n].push_back(i);
    }
    namers_ = std::move(out);
    return &*namers_;
}

QSet<QString> RecordsNamedIn(const QString& fieldText)
{
    QSet<QString> named;
    if (!fieldText.contains(QLatin1Char('#')))
        return named;
    // A name is a record number, then the record/field separator, then the
    // field: "#6.Maximum_Value", "#IF(61.Default_Value>Deviation)6.Maximum_Value".
    // A number in a text ("12.5", "Type K)1370") is followed by no letter.
    // Made once per separator.
    static thread_local QString separator;
    static thread_local QRegularExpression name;
    if (name.pattern().isEmpty() || separator != LocaleSeparator()) {
        separator = LocaleSeparator();
        name = QRegularExpression(
            QStringLiteral("(?<![0-9A-Za-z_])([0-9]+)%1(?=[A-Za-z_])").arg(QRegularExpression::escape(separator)));
    }
    for (auto it = name.globalMatch(fieldText); it.hasNext();)
        named.insert(it.next().captured(1));
    return named;
}

QVector<DescriptorPtr> LoopTemperatures(const DriverDocument& driver, const coll_Descriptor& set, qint32 first,
                                        qint32 last, qint32 u)
{
    first = std::max<qint32>(first, 1);
    last = std::min<qint32>(last, set.Count());
    if (u <= first || u + 2 > last || !LoopRangeAt(set, first, last, u) || !ReadInDegrees(*set.Item(u - 1)))
        return {};
    const DescriptorPtr high = set.Item(u + 1), low = set.Item(u + 2);
    // The records whose limits name the range, or a record already found
    // (an alarm's hysteresis names its alarm value, a ramp rate its
    // setpoint), until none is added.
    QSet<QString> reached {QString::number(high->Record_number), QString::number(low->Record_number)};
    QVector<std::pair<DescriptorPtr, QSet<QString>>> candidates;
    for (qint32 p = first; p <= last; ++p) {
        const DescriptorPtr d = set.Item(p);
        if (d == high || d == low || !IsNumberControl(d->control_type) || IsBitDataType(d->data_type))
            continue;
        const auto& nodes = driver.recordsNumbered(QString::number(d->Record_number));
        if (nodes.isEmpty())
            continue;
        QSet<QString> named = RecordsNamedIn(QString::fromUtf8(nodes.first().child("Maximum_Value").text().get()));
        named.unite(RecordsNamedIn(QString::fromUtf8(nodes.first().child("Minimum_Value").text().get())));
        if (!named.isEmpty())
            candidates.push_back({d, std::move(named)});
    }
    QVector<bool> taken(candidates.size(), false);
    for (bool added = true; added;) {
        added = false;
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (!taken[i] && candidates[i].second.intersects(reached)) {
                taken[i] = added = true;
                reached.insert(QString::number(candidates[i].first->Record_number));
            }
    }
    QVector<DescriptorPtr> temperatures;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (taken[i])
            temperatures.push_back(candidates[i].first);
    return temperatures;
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
        : slot_(slot), lists_(lists), view_(DescriptorView::liveChecked(slot)),
          context_(DriverFieldContext(driver, driver.moduleId(), slot))
    {
        context_.references = context_.conditions = context_.results = view_;
    }

    // The five steps on one listed driver record; with limitsOnly its
    // decimal places and limits alone (value and raw value stay).
    void recompute(const pugi::xml_node& listed, bool limitsOnly = false)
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
        if (limitsOnly) {
            FinishWorkedOutRecord(slot_, target, limits(listed, target), false);
            KeptValueAtRecordPlaces(target);
            return;
        }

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
        // A chain in which no clause holds keeps the value held.
        const bool written = !value.chainRan || value.matched || value.referenced;
        if (value.chainRan) {
            if (!written) {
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

        const unsigned celsius = PartGivenInCelsius(RangeValue, written, value) | limits(listed, target);

        // Raw value: a list parameter's code, otherwise the value.
        target.raw_Value = combo ? lists_.codeOf(number, shownForCode) : target.default_value;
        FinishWorkedOutRecord(slot_, target, celsius, written);
        if (!written)
            KeptValueAtRecordPlaces(target);
    }

private:
    // Limits: written by a reference, a clause that holds, or the resolver
    // of what a clause left; a chain in which no clause holds leaves the
    // limit empty (no limit), as the open does. A plain text keeps the limit
    // the load gave. Gives the limits the driver gave in Celsius (not read
    // from another record).
    unsigned limits(const pugi::xml_node& listed, clsDescriptor& target)
    {
        using F = DriverField;
        unsigned celsius = 0;
        const auto limit = [&](F field, const char* element, QString& written, RangeParts part) {
            bool wrote = false;
            context_.onValue = [&written, &wrote](const QString& v) {
                written = v;
                wrote = true;
            };
            const EvaluationOutcome o =
                EvaluateExpression(field, RequiredChild(listed, element), rules(field), context_);
            if (!wrote && NoClauseHeld(o)) {
                written.clear();
                return;
            }
            celsius |= PartGivenInCelsius(part, wrote, o);
        };
        limit(F::Maximum_Value, "Maximum_Value", target.maximum_value, RangeMaximum);
        limit(F::Minimum_Value, "Minimum_Value", target.minimum_value, RangeMinimum);
        context_.onValue = nullptr;
        return celsius;
    }

    static const EvaluationRules& rules(DriverField f)
    {
        static const EvaluationRules all[] = {
            RelationRules(DriverField::Decimal_Points), RelationRules(DriverField::Default_Value),
            RelationRules(DriverField::Maximum_Value), RelationRules(DriverField::Minimum_Value)};
        return all[static_cast<int>(f)];
    }

    qint16 slot_;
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
    QSet<QString> listed;
    const auto inEntry = [&files](const QString& entry, auto&& step) {
        try {
            step();
        } catch (const Failure& f) {
            throw inRecord(f, files.moduleId(), entry);
        } catch (const std::exception& e) {
            throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), files.moduleId(),
                           entry);
        }
    };
    for (const pugi::xml_node& changed : driver->recordsNumbered(RecNumber)) {
        QStringList entries;
        try {
            entries = RelationEntries(RequiredChild(changed, "Relations"));
        } catch (const Failure& f) {
            throw inRecord(f, files.moduleId(), RecNumber);
        }
        for (const QString& entry : entries) {
            inEntry(entry, [&] {
                for (const pugi::xml_node& l : driver->recordsNumbered(entry))
                    walk.recompute(l);
            });
            listed.insert(entry);
        }
    }

    // The followers: every record that names the changed record or a listed
    // one, or names a follower, in the driver's order.
    const QHash<QString, QVector<qsizetype>>& namers = *files.namers();
    const QVector<pugi::xml_node>& records = driver->records();
    std::set<qsizetype> followers;
    QStringList pending = QStringList(listed.cbegin(), listed.cend()) << RecNumber;
    QSet<QString> seen(pending.cbegin(), pending.cend());
    while (!pending.isEmpty()) {
        for (const qsizetype i : namers.value(pending.takeLast())) {
            const QString number = QString::fromUtf8(records[i].child("Record_Number").text().get());
            if (listed.contains(number) || !followers.insert(i).second)
                continue;
            if (!seen.contains(number)) {
                seen.insert(number);
                pending << number;
            }
        }
    }
    for (const qsizetype i : followers)
        inEntry(QString::fromUtf8(records[i].child("Record_Number").text().get()),
                [&] { walk.recompute(records[i], true); });
    return true;
}

bool reloadExpGrid(qint16 Module, const QString& RecNumber)
{
    if (Module < FirstSlot || Module > BusSlot)
        throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("No module slot %1").arg(Module));
    ModuleFiles files(Slots().SlotModuleType[Module]);
    return RecomputeRelations(Module, RecNumber, files);
}
