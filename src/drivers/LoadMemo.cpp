#include "drivers/LoadMemo.h"

#include <cstring>

#include "drivers/DriverRecordFields.h"
#include "drivers/NumberText.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"

#include <algorithm>
#include <cmath>

namespace {

// The key of what an operation keeps of a module: its id and the number
// format its driver files were read in.
QString moduleKey(const QString& moduleId)
{
    return moduleId + QLatin1Char('\n') + State().locale.NumberFormatFolder + QLatin1Char('\n') + LocaleSeparator();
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
    return FileScope::shared<LoadedModule>(moduleKey(moduleId), [] { return std::make_shared<LoadedModule>(); });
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

} // namespace

// ---- The load ----

LoadMemo::LoadMemo(const QString& moduleId, qint16 slot, qint32 before, std::shared_ptr<const DriverDocument> driver,
                   SlotLimitInputs* inputs, bool inOperation)
    : moduleId_(moduleId), slot_(slot), before_(before), inOperation_(inOperation), inputs_(inputs),
      reads_(inputs ? inputs : (inOperation ? &made_ : nullptr)), readsBeforeSlot_(DescriptorView::readsBeforeSlot())
{
    const qsizetype records = driver ? driver->records().size() : 0;
    if (inputs) {
        *inputs = SlotLimitInputs {};
        inputs->driver = std::move(driver);
    }
    // One entry a driver record: the room is made once.
    if (reads_)
        reads_->records.reserve(std::size_t(records));
}

// Copies of what the earlier load made; the last slot that holds the module
// takes the kept descriptors over (moved, not copied) and leaves nothing to
// keep.
bool LoadMemo::copyEarlierLoad()
{
    if (!inOperation_)
        return false;
    const auto kept = loadedModule(moduleId_);
    coll_Descriptor& live = LiveDescriptors();
    // Positions past the 16-bit range of the slot tables are left to the
    // evaluation, which fails on them as it always has.
    if (!kept->reusable || live.Count() + qint64(kept->descriptors.size()) > 32767)
        return false;
    const std::optional<bool> further = furtherSlotHolds(moduleId_, slot_);
    const bool last = further && !*further;
    std::vector<DescriptorPtr> added;
    added.reserve(kept->descriptors.size());
    for (clsDescriptor& d : kept->descriptors) {
        added.push_back(last ? live.AddCopy(std::move(d)) : live.AddCopy(d));
        added.back()->Module = slot_;
    }
    if (inputs_) {
        for (size_t i = 0; i < kept->records.size(); ++i) {
            LoadedModule::Record& r = kept->records[i];
            inputs_->records.push_back({added[i], r.firstRead, r.reads, r.always, last ? std::move(r.texts) : r.texts});
        }
        for (LoadedModule::Read& r : kept->reads)
            inputs_->reads.push_back({added[size_t(r.index)], r.property, last ? std::move(r.value) : r.value});
    }
    if (last)
        *kept = LoadedModule {};
    return true;
}

// A resolver that gives up leaves the expression, "#" and all, and tells
// the user so.
void LoadMemo::watchResolver(EvaluationContext& context)
{
    context.resolve = [resolve = context.resolve, this](DriverField f, const QString& leftover) {
        const QString v = resolve(f, leftover);
        resolverGaveUp_ = resolverGaveUp_ || v.contains(QLatin1Char('#'));
        return v;
    };
}

// The limits' evaluations tell what they read, for the re-evaluation.
EvaluationContext LoadMemo::watchLimitReads(const EvaluationContext& context)
{
    EvaluationContext limits = context;
    if (!reads_)
        return limits;
    limits.onRead = [this](const DescriptorPtr& d, DescriptorProperty p, const QString& v) {
        reads_->reads.push_back({d, p, v});
    };
    // An "=" test of a limit is made here against the driver's text, and by
    // the re-evaluation against the tested record's default_value: the two
    // agree while that value is the text, which is kept as a read of it.
    // A test of a record this load has not built (or of no single record)
    // has the record worked out again whatever it read.
    limits.onDriverEqualTest = [this](double number, const char* text) {
        // Where the re-evaluation's look-up finds the record: from the
        // slot's first descriptor and the record number it carries.
        const coll_Descriptor& live = LiveDescriptors();
        const qint32 first = before_ + 1;
        const double position = live.Count() >= first ? double(first) + number - live.Item(first)->Record_number : 0;
        if (!text || !std::isfinite(position) || position != std::floor(position) || position < first
            || position > live.Count()) {
            unkeptTest_ = true;
            return;
        }
        const DescriptorPtr d = live.Item(qint32(position));
        if (text == keptText_ && d.get() == keptTested_)
            return;
        keptText_ = text;
        keptTested_ = d.get();
        reads_->reads.push_back({d, DescriptorProperty::Default, QString::fromUtf8(text)});
    };
    return limits;
}

void LoadMemo::beginRecord()
{
    firstRead_ = reads_ ? qsizetype(reads_->reads.size()) : 0;
    unkeptTest_ = false;
    keptText_ = nullptr;
    keptTested_ = nullptr;
}

void LoadMemo::endRecord(const DescriptorPtr& built, bool resolved, const RecordFields& fields, QString decimalPoints,
                         QString maximum, QString minimum, unsigned celsiusLimits)
{
    if (!reads_)
        return;
    // A resolver reads the driver and the live values; an "=" test not kept
    // as a read is made against other values.
    const bool always = resolved || unkeptTest_;
    SlotLimitInputs::RecordTexts texts {std::numeric_limits<double>::quiet_NaN(),
                                        std::move(decimalPoints),
                                        std::move(maximum),
                                        std::move(minimum),
                                        celsiusLimits,
                                        std::strchr(fields.value(RecordFields::Default_Value), '#') != nullptr};
    if (qint64 number = 0; ReadPlainDigits(fields.value(RecordFields::Record_Number), number))
        texts.number = double(number);
    reads_->records.push_back(
        {built, firstRead_, qsizetype(reads_->reads.size()) - firstRead_, always, std::move(texts)});
}

void LoadMemo::endLoad()
{
    if (inOperation_ && !resolverGaveUp_ && DescriptorView::readsBeforeSlot() == readsBeforeSlot_)
        keepForOperation();
}

// Keeps what the load of the slot made (live positions from before_ + 1 on)
// for the rest of the operation, unless no further slot holds the module.
void LoadMemo::keepForOperation()
{
    if (const std::optional<bool> further = furtherSlotHolds(moduleId_, slot_); further && !*further)
        return;
    const auto kept = loadedModule(moduleId_);
    if (kept->reusable)
        return;
    const coll_Descriptor& live = LiveDescriptors();
    QHash<const clsDescriptor*, qsizetype> index;
    index.reserve(live.Count() - before_);
    kept->descriptors.reserve(size_t(live.Count() - before_));
    for (qint32 p = before_ + 1; p <= live.Count(); ++p) {
        const DescriptorPtr d = live.Item(p);
        index.insert(d.get(), qsizetype(kept->descriptors.size()));
        kept->descriptors.push_back(*d);
    }
    for (const SlotLimitInputs::Record& r : reads_->records)
        kept->records.push_back({r.firstRead, r.reads, r.always, r.texts});
    for (const SlotLimitInputs::Read& r : reads_->reads) {
        const auto at = index.constFind(r.descriptor.get());
        if (at == index.cend()) {
            *kept = LoadedModule {}; // read outside the slot: not kept
            return;
        }
        kept->reads.push_back({at.value(), r.property, r.value});
    }
    kept->reusable = true;
}

// ---- The re-evaluation of limits ----

// The records of a module worked out again in one operation: what each
// one's three evaluations read (by place in the slot) and gave. Kept only
// where they read nothing outside their slot and asked no resolver. A further
// slot of the module that holds the same values at those places comes out
// the same without evaluating again.
struct ReloadedModule {
    struct Record {
        bool kept = false;
        LimitOutcomes outcomes;
        std::vector<PlacedRead> reads;
    };
    std::vector<Record> records; // by record, in driver order
};

LimitsMemo::LimitsMemo(const QString& moduleId, qint16 slot, const std::shared_ptr<const DriverDocument>& driver,
                       const SlotLimitInputs* inputs, bool inOperation)
    : slot_(slot)
{
    static const bool sameRules = reloadRulesAreTheLoads();
    const qsizetype records = driver->records().size();
    // What the slot's load read of each record of this very document.
    const bool loadRead = inputs && inputs->driver == driver && inputs->records.size() == size_t(records);
    inputs_ = loadRead ? inputs : nullptr;

    // Within an operation, what the module's records gave in another slot
    // serves this one where they read the same.
    if (inOperation) {
        reloaded_ =
            FileScope::shared<ReloadedModule>(moduleKey(moduleId), [] { return std::make_shared<ReloadedModule>(); });
        if (reloaded_->records.size() != size_t(records))
            reloaded_->records.assign(size_t(records), {});
    }

    // Nothing is added to the live set or taken from it while the limits are
    // worked out again: where a record stands follows from the slot's first
    // descriptor, read once (as DescriptorView::at works it out).
    const coll_Descriptor* const liveSet = State().descriptors.LiveDescriptors.get();
    const qint32 count = liveSet ? liveSet->Count() : 0;
    first_ = Slots().SlotFirstDescriptor[slot];
    last_ = std::min<qint32>(Slots().SlotLastDescriptor[slot], count);
    hasFirst_ = first_ >= 1 && first_ <= count;
    firstNumber_ = hasFirst_ ? liveSet->Item(first_)->Record_number : 0;
    // Records are kept only while each one's position holds the descriptor
    // the load built from it; from a record on where it does not (records
    // not numbered one after the other), everything is worked out.
    selective_ = sameRules && loadRead && hasFirst_;
}

EvaluationContext LimitsMemo::watch(EvaluationContext context)
{
    if (reloaded_)
        context.onRead = [this](const DescriptorPtr& d, DescriptorProperty p, const QString& v) {
            reads_.push_back({d.get(), {0, p, v}});
        };
    return context;
}

std::optional<double> LimitsMemo::numberAtLoad(qsizetype i) const
{
    if (!inputs_ || std::isnan(inputs_->records[size_t(i)].texts.number))
        return std::nullopt;
    return inputs_->records[size_t(i)].texts.number;
}

const SlotLimitInputs::RecordTexts* LimitsMemo::textsAtLoad(qsizetype i) const
{
    return inputs_ ? &inputs_->records[size_t(i)].texts : nullptr;
}

DescriptorPtr LimitsMemo::builtDescriptor(qsizetype i) const
{
    return selective_ ? inputs_->records[size_t(i)].descriptor : nullptr;
}

bool LimitsMemo::holdsBuilt(double recordNumber, qsizetype i) const
{
    const coll_Descriptor& live = LiveDescriptors();
    const double position = double(first_) + recordNumber - firstNumber_;
    return std::isfinite(position) && position == std::floor(position) && position >= 1 && position <= live.Count()
           && live.Item(qint32(position)) == inputs_->records[size_t(i)].descriptor;
}

// True when the record's limits need not be worked out again: no resolver
// or unkept test, and every live value they read at the load still holds
// what it held then.
bool LimitsMemo::inputsUnchanged(qsizetype i) const
{
    const SlotLimitInputs::Record& r = inputs_->records[size_t(i)];
    if (r.always)
        return false;
    for (qsizetype k = r.firstRead; k < r.firstRead + r.reads; ++k) {
        const SlotLimitInputs::Read& read = inputs_->reads[size_t(k)];
        if (ReadProperty(*read.descriptor, read.property) != read.value)
            return false;
    }
    return true;
}

// What the record gave in an earlier slot, where this slot's descriptors
// hold at every place it read what they held there; null otherwise.
const LimitOutcomes* LimitsMemo::earlierSlot(qsizetype i) const
{
    if (!reloaded_)
        return nullptr;
    const ReloadedModule::Record& kept = reloaded_->records[size_t(i)];
    if (!kept.kept)
        return nullptr;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 first = Slots().SlotFirstDescriptor[slot_];
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot_], live.Count());
    for (const PlacedRead& r : kept.reads) {
        const qint32 position = first + r.offset;
        if (position > last || ReadProperty(*live.Item(position), r.property) != r.value)
            return nullptr;
    }
    return &kept.outcomes;
}

void LimitsMemo::beginEvaluation()
{
    reads_.clear();
    readsBeforeSlot_ = DescriptorView::readsBeforeSlot();
}

// Keeps what the record gave for the module's further slots, where it read
// nothing outside its slot and asked no resolver.
void LimitsMemo::endEvaluation(qsizetype i, const LimitOutcomes& made)
{
    if (!reloaded_)
        return;
    ReloadedModule::Record& kept = reloaded_->records[size_t(i)];
    if (kept.kept || made.decimalPoints.resolved || made.maximum.resolved || made.minimum.resolved
        || DescriptorView::readsBeforeSlot() != readsBeforeSlot_)
        return;
    std::vector<PlacedRead> placed;
    placed.reserve(reads_.size());
    for (const auto& [descriptor, read] : reads_) {
        const std::optional<qint32> offset = offsetOf(descriptor);
        if (!offset)
            return; // outside the slot
        placed.push_back({*offset, read.property, read.value});
    }
    kept = {true, made, std::move(placed)};
}

// Where a descriptor of the slot stands from its first; none for one
// outside the slot. Mostly where its record number puts it; otherwise
// found through the slot's descriptors, indexed at the first such need.
std::optional<qint32> LimitsMemo::offsetOf(const clsDescriptor* d)
{
    const coll_Descriptor& live = LiveDescriptors();
    if (hasFirst_) {
        const qint32 p = first_ + d->Record_number - qint32(firstNumber_);
        if (p >= first_ && p <= last_ && live.Item(p).get() == d)
            return p - first_;
    }
    if (offsets_.isEmpty())
        for (qint32 p = first_; p <= last_; ++p)
            offsets_.insert(live.Item(p).get(), p - first_);
    const auto at = offsets_.constFind(d);
    return at == offsets_.cend() ? std::nullopt : std::optional<qint32>(at.value());
}
