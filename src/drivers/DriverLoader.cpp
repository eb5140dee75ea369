#include "drivers/DriverLoader.h"

#include <QHash>

#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverRecordFields.h"
#include "drivers/NumberText.h"
#include "drivers/Resolvers.h"
#include "drivers/ValueLists.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <array>
#include <optional>
#include <string>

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
    if (outcome.chainRan && !outcome.matched && !outcome.referenced)
        return unmatched;
    return ToInt16(outcome.value);
}

namespace {

Failure inRecord(const Failure& f, const QString& moduleId, const pugi::xml_node& record)
{
    const QString number = Xml::childText(record, "Record_Number");
    return Failure(f.number(), QStringLiteral("%1 (driver %2, record %3)").arg(f.description(), moduleId, number),
                   f.source());
}

void ensureLiveSet()
{
    if (!State().descriptors.LiveDescriptors)
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
}

// What the load of a module made, kept for the operation: a further slot of
// the same module in the same operation gets copies of these descriptors
// instead of evaluating every record again. Kept only from a load whose
// evaluations read nothing outside their own slot and asked no resolver
// that gave up (which tells the user): every slot then comes out the same,
// but for the slot number.
struct LoadedModule {
    bool reusable = false;
    std::vector<clsDescriptor> descriptors; // as the load left them
    struct Record {
        qsizetype firstRead = 0, reads = 0;
        bool always = false;
        SlotLimitInputs::RecordTexts texts;
    };
    struct Read {
        qsizetype index; // into descriptors
        DescriptorProperty property;
        QString value;
    };
    std::vector<Record> records;
    std::vector<Read> reads;
};

// The operation's entry for a module; not reusable until a load filled it.
std::shared_ptr<LoadedModule> loadedModule(const QString& moduleId)
{
    const QString key =
        moduleId + QLatin1Char('\n') + State().locale.NumberFormatFolder + QLatin1Char('\n') + LocaleSeparator();
    return FileScope::shared<LoadedModule>(key, [] { return std::make_shared<LoadedModule>(); });
}

// Whether a slot after `slot` holds the module, where the slot tables name
// the module at `slot` (an open fills them before it loads the slots in
// order); unknown otherwise (slots loaded in one operation into tables not
// filled for them yet). Only where no further slot holds it is
// what a load made not worth keeping, and the last such slot may take it
// over instead of copying it. A guess that misses costs time only: a slot
// that finds nothing kept evaluates its records, which gives the same
// descriptors.
std::optional<bool> furtherSlotHolds(const QString& moduleId, qint16 slot)
{
    if (Slots().SlotModuleType[slot] != moduleId)
        return std::nullopt;
    for (int s = slot + 1; s <= BusSlot; ++s)
        if (Slots().SlotModuleType[s] == moduleId)
            return true;
    return false;
}

// Keeps what the load of a slot just made (live positions from `before` + 1
// on) for the rest of the operation, unless no further slot holds the module.
void keepLoadedModule(const QString& moduleId, qint16 slot, qint32 before, const SlotLimitInputs& made)
{
    if (const std::optional<bool> further = furtherSlotHolds(moduleId, slot); further && !*further)
        return;
    const auto kept = loadedModule(moduleId);
    if (kept->reusable)
        return;
    const coll_Descriptor& live = LiveDescriptors();
    QHash<const clsDescriptor*, qsizetype> index;
    index.reserve(live.Count() - before);
    kept->descriptors.reserve(size_t(live.Count() - before));
    for (qint32 p = before + 1; p <= live.Count(); ++p) {
        const DescriptorPtr d = live.Item(p);
        index.insert(d.get(), qsizetype(kept->descriptors.size()));
        kept->descriptors.push_back(*d);
    }
    for (const SlotLimitInputs::Record& r : made.records)
        kept->records.push_back({r.firstRead, r.reads, r.always, r.texts});
    for (const SlotLimitInputs::Read& r : made.reads) {
        const auto at = index.constFind(r.descriptor.get());
        if (at == index.cend()) {
            *kept = LoadedModule {}; // read outside the slot: not kept
            return;
        }
        kept->reads.push_back({at.value(), r.property, r.value});
    }
    kept->reusable = true;
}

// A further slot of a module the operation has loaded: copies of what that
// load made; the last slot that holds the module takes the kept descriptors
// over (moved, not copied) and leaves nothing to keep. False when there is
// none to copy.
bool copyLoadedModule(const QString& moduleId, qint16 slot, SlotLimitInputs* inputs)
{
    const auto kept = loadedModule(moduleId);
    coll_Descriptor& live = LiveDescriptors();
    // Positions past the 16-bit range of the slot tables are left to the
    // evaluation, which fails on them as it always has.
    if (!kept->reusable || live.Count() + qint64(kept->descriptors.size()) > 32767)
        return false;
    const std::optional<bool> further = furtherSlotHolds(moduleId, slot);
    const bool last = further && !*further;
    std::vector<DescriptorPtr> added;
    added.reserve(kept->descriptors.size());
    for (clsDescriptor& d : kept->descriptors) {
        added.push_back(last ? live.AddCopy(std::move(d)) : live.AddCopy(d));
        added.back()->Module = slot;
    }
    if (inputs) {
        for (size_t i = 0; i < kept->records.size(); ++i) {
            LoadedModule::Record& r = kept->records[i];
            inputs->records.push_back({added[i], r.firstRead, r.reads, r.always, last ? std::move(r.texts) : r.texts});
        }
        for (LoadedModule::Read& r : kept->reads)
            inputs->reads.push_back({added[size_t(r.index)], r.property, last ? std::move(r.value) : r.value});
    }
    if (last)
        *kept = LoadedModule {};
    return true;
}

} // namespace

bool LoadDriverValues(const QString& moduleId, qint16 slot, SlotLimitInputs* inputs)
{
    if (slot == 0)
        return true;
    ensureLiveSet();
    coll_Descriptor& live = LiveDescriptors();
    SlotTables& tables = Slots();
    const QString sep = LocaleSeparator();

    auto emptyRange = [&] {
        tables.SlotFirstDescriptor[slot] = static_cast<qint16>(live.Count() + 1);
        tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    };

    // The operation's files: those of a load within an open are shared with
    // the rest of the open, and so is what the load makes.
    const bool inOperation = FileScope::active();
    const FileScope scope;
    const auto driverFile = DriverDocument::open(moduleId);
    if (!driverFile->loaded()) {
        emptyRange();
        return false;
    }
    const DriverDocument& driver = *driverFile;
    const auto lists = ValueListIndex::open(moduleId);
    if (!lists->loaded()) {
        emptyRange();
        return false;
    }

    const qint32 before = live.Count();
    const qint16 previousFirst = tables.SlotFirstDescriptor[slot];
    tables.SlotFirstDescriptor[slot] = static_cast<qint16>(before + 1);
    if (inputs) {
        *inputs = SlotLimitInputs {};
        inputs->driver = driverFile;
    }
    if (inOperation && copyLoadedModule(moduleId, slot, inputs)) {
        tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
        Flags().ConfigurationModified = true;
        Flags().SystemChanged = true;
        return true;
    }

    // Kept for the operation's further slots of the module, the limits'
    // reads always kept.
    SlotLimitInputs made;
    SlotLimitInputs* const reads = inputs ? inputs : (inOperation ? &made : nullptr);
    const quint64 readsBeforeSlot = DescriptorView::readsBeforeSlot();
    bool resolverGaveUp = false;
    EvaluationContext context = DriverFieldContext(driver, moduleId, slot);
    // A resolver that gives up leaves the expression, "#" and all, and tells
    // the user so.
    context.resolve = [resolve = context.resolve, &resolverGaveUp](DriverField f, const QString& leftover) {
        const QString v = resolve(f, leftover);
        resolverGaveUp = resolverGaveUp || v.contains(QLatin1Char('#'));
        return v;
    };
    // The limits' evaluations tell what they read, for the re-evaluation.
    EvaluationContext limitsContext = context;
    // An "=" test of a limit is made here against the driver's text, and by
    // the re-evaluation against the tested record's default_value: the two
    // agree while that value is the text, which is kept as a read of it.
    // A test of a record this load has not built (or of no single record)
    // has the record worked out again whatever it read.
    bool unkeptTest = false;
    // The test kept last for the record being loaded: the clauses of a chain
    // mostly test the same element.
    const char* keptText = nullptr;
    const clsDescriptor* keptTested = nullptr;
    if (reads) {
        limitsContext.onRead = [reads](const DescriptorPtr& d, DescriptorProperty p, const QString& v) {
            reads->reads.push_back({d, p, v});
        };
        limitsContext.onDriverEqualTest = [&, reads](double number, const char* text) {
            // Where the re-evaluation's look-up finds the record: from the
            // slot's first descriptor and the record number it carries.
            const qint32 first = before + 1;
            const double position =
                live.Count() >= first ? double(first) + number - live.Item(first)->Record_number : 0;
            if (!text || !std::isfinite(position) || position != std::floor(position) || position < first
                || position > live.Count()) {
                unkeptTest = true;
                return;
            }
            const DescriptorPtr d = live.Item(qint32(position));
            if (text == keptText && d.get() == keptTested)
                return;
            keptText = text;
            keptTested = d.get();
            reads->reads.push_back({d, DescriptorProperty::Default, QString::fromUtf8(text)});
        };
    }
    static const EvaluationRules dpRules = LoaderRules(DriverField::Decimal_Points);
    static const EvaluationRules defaultRules = LoaderRules(DriverField::Default_Value);
    static const EvaluationRules maxRules = LoaderRules(DriverField::Maximum_Value);
    static const EvaluationRules minRules = LoaderRules(DriverField::Minimum_Value);
    using F = RecordFields;
    RecordFields::Texts texts;

    for (const pugi::xml_node& record : driver.records()) {
        try {
            const RecordFields fields(record);
            const qsizetype firstRead = reads ? qsizetype(reads->reads.size()) : 0;
            unkeptTest = false;
            keptText = nullptr;
            keptTested = nullptr;
            QString dpText = fields.shared(F::Decimal_Points, texts);
            const EvaluationOutcome dp =
                EvaluateExpression(DriverField::Decimal_Points, dpText, dpRules, limitsContext);
            QString defaultValue = EvaluateExpression(DriverField::Default_Value,
                                                      fields.shared(F::Default_Value, texts), defaultRules, context)
                                       .value;
            QString maximumText = fields.shared(F::Maximum_Value, texts);
            QString minimumText = fields.shared(F::Minimum_Value, texts);
            EvaluationOutcome maximumOutcome =
                EvaluateExpression(DriverField::Maximum_Value, maximumText, maxRules, limitsContext);
            EvaluationOutcome minimumOutcome =
                EvaluateExpression(DriverField::Minimum_Value, minimumText, minRules, limitsContext);

            QString controlType = fields.shared(F::Control_Type, texts);
            const bool list = controlType == QLatin1String("COMBO");
            QString raw = list ? lists->codeOf(fields.text(F::Record_Number), defaultValue) : defaultValue;

            // One decimal for a default without one. A list parameter's
            // device code stays the code the list gave.
            const qint16 decimals = DecimalPointsOf(dp, 0);
            if (decimals > 0 && !defaultValue.contains(sep)) {
                defaultValue += sep + QLatin1Char('0');
                if (!list)
                    raw = defaultValue;
            }

            const DescriptorPtr added = live.Add(
                slot, fields.int16(F::Record_Number), fields.int16(F::Class), fields.int16(F::Instance),
                fields.int16(F::Parameter_Address), fields.shared(F::Module_Name, texts),
                fields.int16(F::Version_Major), fields.int16(F::Version_Minor), fields.shared(F::Module_Type, texts),
                fields.shared(F::Data_Type, texts), fields.int16(F::Bit_Offset), fields.int16(F::Number_of_Bits),
                fields.shared(F::Attribute, texts), fields.shared(F::Storage_Location, texts),
                fields.shared(F::Expert_View_Access, texts), fields.shared(F::Configuration_Wizard_Access, texts),
                fields.shared(F::Data_Assembly_Access, texts), std::move(maximumOutcome.value),
                std::move(minimumOutcome.value), std::move(defaultValue), decimals, std::move(controlType), QString(),
                fields.text(F::Help_Index), std::move(raw));
            if (reads) {
                // A resolver reads the driver and the live values; an "=" test
                // not kept as a read is made against other values.
                const bool always = dp.resolved || maximumOutcome.resolved || minimumOutcome.resolved || unkeptTest;
                SlotLimitInputs::RecordTexts read {std::numeric_limits<double>::quiet_NaN(), std::move(dpText),
                                                   std::move(maximumText), std::move(minimumText)};
                if (qint64 number = 0; ReadPlainDigits(fields.value(F::Record_Number), number))
                    read.number = double(number);
                reads->records.push_back(
                    {added, firstRead, qsizetype(reads->reads.size()) - firstRead, always, std::move(read)});
            }
        } catch (const Failure& f) {
            // Nothing of a half-loaded module stays: the slot's range is
            // what it was before the load.
            while (live.Count() > before)
                live.Remove(live.Count());
            tables.SlotFirstDescriptor[slot] = previousFirst;
            throw inRecord(f, moduleId, record);
        } catch (const std::exception& e) {
            while (live.Count() > before)
                live.Remove(live.Count());
            tables.SlotFirstDescriptor[slot] = previousFirst;
            throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, record);
        }
    }
    tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    if (inOperation && !resolverGaveUp && DescriptorView::readsBeforeSlot() == readsBeforeSlot)
        keepLoadedModule(moduleId, slot, before, *reads);
    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    return true;
}

namespace {

// True when the re-evaluation's rules are the load's, but for the "=" test
// of the limits; then a record whose limits hold no "=" and whose inputs are
// unchanged comes out as the load left it.
bool reloadRulesAreTheLoads()
{
    const auto same = [](DriverField f) {
        EvaluationRules load = LoaderRules(f);
        load.equalTest = ReloadRules(f).equalTest;
        return load == ReloadRules(f);
    };
    return LoaderRules(DriverField::Decimal_Points) == ReloadRules(DriverField::Decimal_Points)
           && same(DriverField::Maximum_Value) && same(DriverField::Minimum_Value);
}

// True when every live value the record's limits read at the load still
// holds what it held then.
bool inputsUnchanged(const SlotLimitInputs& inputs, const SlotLimitInputs::Record& r)
{
    for (qsizetype k = r.firstRead; k < r.firstRead + r.reads; ++k) {
        const SlotLimitInputs::Read& read = inputs.reads[size_t(k)];
        if (ReadProperty(*read.descriptor, read.property) != read.value)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The records of a module worked out again in one operation: what each
// one's three evaluations read (by place in the slot) and gave. Kept only
// where they read nothing outside their slot and asked no resolver. A further
// slot of the module that holds the same values at those places comes out
// the same without evaluating again.
struct ReloadedModule {
    struct Read {
        qint32 offset; // from the slot's first position
        DescriptorProperty property;
        QString value;
    };
    struct Record {
        bool kept = false;
        EvaluationOutcome dp, maximum, minimum;
        std::vector<Read> reads;
    };
    std::vector<Record> records; // by record, in driver order
};

std::shared_ptr<ReloadedModule> reloadedModule(const QString& moduleId, qsizetype records)
{
    const QString key =
        moduleId + QLatin1Char('\n') + State().locale.NumberFormatFolder + QLatin1Char('\n') + LocaleSeparator();
    auto reloaded = FileScope::shared<ReloadedModule>(key, [] { return std::make_shared<ReloadedModule>(); });
    if (reloaded->records.size() != size_t(records))
        reloaded->records.assign(size_t(records), {});
    return reloaded;
}

// True when the slot's descriptors hold at every place the record read what
// they held where it was kept.
bool sameReads(const ReloadedModule::Record& kept, qint16 slot)
{
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    for (const ReloadedModule::Read& r : kept.reads) {
        const qint32 position = first + r.offset;
        if (position > last || ReadProperty(*live.Item(position), r.property) != r.value)
            return false;
    }
    return true;
}

} // namespace

bool ReloadDriverLimits(const QString& moduleId, qint16 slot, const SlotLimitInputs* inputs)
{
    const bool inOperation = FileScope::active();
    if (slot == 0)
        return true;
    const FileScope scope;
    const auto driverFile = DriverDocument::open(moduleId);
    if (!driverFile->loaded())
        return false;
    const DriverDocument& driver = *driverFile;
    // Nothing is read from the value-list file, but it must load.
    if (!ValueListIndex::open(moduleId)->loaded())
        return false;
    const DescriptorView view = DescriptorView::live(slot);
    const EvaluationContext context = DriverFieldContext(driver, moduleId, slot);
    static const EvaluationRules dpRules = ReloadRules(DriverField::Decimal_Points);
    static const EvaluationRules maxRules = ReloadRules(DriverField::Maximum_Value);
    static const EvaluationRules minRules = ReloadRules(DriverField::Minimum_Value);
    static const bool sameRules = reloadRulesAreTheLoads();

    // Records are skipped only while each one's position holds the
    // descriptor the load built from it; from a record on where it does not
    // (records not numbered one after the other), everything is worked out.
    const auto& records = driver.records();
    // What the slot's load read of each record of this very document.
    const bool loadRead = inputs && inputs->driver == driverFile && inputs->records.size() == size_t(records.size());
    bool selective = sameRules && loadRead;

    // Within an operation, what the module's records gave in another slot
    // serves this one where they read the same.
    const auto reloaded = inOperation ? reloadedModule(moduleId, records.size()) : nullptr;
    std::vector<std::pair<const clsDescriptor*, ReloadedModule::Read>> reads;
    EvaluationContext watched = context;
    if (reloaded)
        watched.onRead = [&reads](const DescriptorPtr& d, DescriptorProperty p, const QString& v) {
            reads.push_back({d.get(), {0, p, v}});
        };
    // Nothing is added to the live set or taken from it while the limits are
    // worked out again: where a record stands follows from the slot's first
    // descriptor, read once (as DescriptorView::at works it out).
    const coll_Descriptor* const liveSet = State().descriptors.LiveDescriptors.get();
    const qint32 count = liveSet ? liveSet->Count() : 0;
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], count);
    const bool hasFirst = first >= 1 && first <= count;
    const double firstNumber = hasFirst ? liveSet->Item(first)->Record_number : 0;
    selective = selective && hasFirst;
    const auto holdsBuilt = [&](double recordNumber, const DescriptorPtr& built) {
        const coll_Descriptor& live = LiveDescriptors();
        const double position = double(first) + recordNumber - firstNumber;
        return std::isfinite(position) && position == std::floor(position) && position >= 1 && position <= live.Count()
               && live.Item(qint32(position)) == built;
    };
    // Where a descriptor of the slot stands from its first; none for one
    // outside the slot. Mostly where its record number puts it; otherwise
    // found through the slot's descriptors, indexed at the first such need.
    QHash<const clsDescriptor*, qint32> offsets;
    const auto offsetOf = [&](const clsDescriptor* d) -> std::optional<qint32> {
        const coll_Descriptor& live = LiveDescriptors();
        if (hasFirst) {
            const qint32 p = first + d->Record_number - qint32(firstNumber);
            if (p >= first && p <= last && live.Item(p).get() == d)
                return p - first;
        }
        if (offsets.isEmpty())
            for (qint32 p = first; p <= last; ++p)
                offsets.insert(live.Item(p).get(), p - first);
        const auto at = offsets.constFind(d);
        return at == offsets.cend() ? std::nullopt : std::optional<qint32>(at.value());
    };
    const auto keep = [&](ReloadedModule::Record& r, const EvaluationOutcome& dp, const EvaluationOutcome& maximum,
                          const EvaluationOutcome& minimum) {
        std::vector<ReloadedModule::Read> placed;
        placed.reserve(reads.size());
        for (const auto& [descriptor, read] : reads) {
            const std::optional<qint32> offset = offsetOf(descriptor);
            if (!offset)
                return; // outside the slot
            placed.push_back({*offset, read.property, read.value});
        }
        r = {true, dp, maximum, minimum, std::move(placed)};
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const pugi::xml_node& record = records[i];
        const SlotLimitInputs::Record* const built = loadRead ? &inputs->records[size_t(i)] : nullptr;
        // The record's number, read once (a failure where it is first read),
        // unless the load read it.
        std::optional<double> number;
        if (built && !std::isnan(built->texts.number))
            number = built->texts.number;
        const auto recordNumber = [&] {
            if (!number)
                number = RecordNumberOf(record);
            return *number;
        };
        try {
            if (selective) {
                try {
                    selective = holdsBuilt(recordNumber(), built->descriptor);
                } catch (const std::exception&) {
                    selective = false; // the evaluation below fails as it always has
                }
                if (selective && !built->always && inputsUnchanged(*inputs, *built))
                    continue;
            }
            ReloadedModule::Record* const kept = reloaded ? &reloaded->records[size_t(i)] : nullptr;
            EvaluationOutcome dp, maximum, minimum;
            if (kept && kept->kept && sameReads(*kept, slot)) {
                dp = kept->dp;
                maximum = kept->maximum;
                minimum = kept->minimum;
            } else {
                reads.clear();
                const quint64 readsBeforeSlot = DescriptorView::readsBeforeSlot();
                // The texts the load read of the record, or the record's own.
                const auto text = [&](QString SlotLimitInputs::RecordTexts::*read, const char* element) {
                    return built ? built->texts.*read : RequiredChild(record, element);
                };
                dp = EvaluateExpression(DriverField::Decimal_Points,
                                        text(&SlotLimitInputs::RecordTexts::decimalPoints, "Decimal_Points"), dpRules,
                                        watched);
                maximum = EvaluateExpression(DriverField::Maximum_Value,
                                             text(&SlotLimitInputs::RecordTexts::maximum, "Maximum_Value"), maxRules,
                                             watched);
                minimum = EvaluateExpression(DriverField::Minimum_Value,
                                             text(&SlotLimitInputs::RecordTexts::minimum, "Minimum_Value"), minRules,
                                             watched);
                if (kept && !kept->kept && !dp.resolved && !maximum.resolved && !minimum.resolved
                    && DescriptorView::readsBeforeSlot() == readsBeforeSlot)
                    keep(*kept, dp, maximum, minimum);
            }
            const DescriptorPtr d = selective ? inputs->records[size_t(i)].descriptor : view.at(recordNumber());
            // A chain that matches none of the stored values keeps the
            // decimal places the parameter has.
            d->decimal_points = DecimalPointsOf(dp, d->decimal_points);
            d->maximum_value = maximum.value;
            d->minimum_value = minimum.value;
        } catch (const Failure& f) {
            throw inRecord(f, moduleId, record);
        } catch (const std::exception& e) {
            throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, record);
        }
    }
    return true;
}
