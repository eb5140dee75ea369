#include "editing/ValueEdit.h"

#include "drivers/ControlType.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "drivers/UnitConversion.h"
#include "editing/RelationWalk.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using S = ValueEditStatus;

constexpr qint32 CoilOn = 65280;

DescriptorPtr findRecord(const ValueEditContext& c, qint32 recordNumber)
{
    if (!c.workingSet)
        return DescriptorView::liveChecked(c.slot).find(recordNumber);
    const coll_Descriptor& set = *c.workingSet;
    if (set.Count() < 1)
        return nullptr;
    const double position = WorkingSetPosition(set.Item(1)->Record_number, recordNumber);
    if (position < 1 || position > set.Count())
        return nullptr;
    const DescriptorPtr d = set.Item(position);
    return d->Record_number == recordNumber ? d : nullptr;
}

ModuleFiles& filesOf(ValueEditContext& c)
{
    if (!c.files)
        c.files = std::make_shared<ModuleFiles>(Slots().SlotModuleType[c.slot]);
    return *c.files;
}

// A whole number the register gets, from a number: halves to even; none when
// it is no finite number within 32 bits.
bool registerValue(double x, qint32& out)
{
    // Fifteen significant digits first, as the value is written as text on
    // its way: 12.35 * 100 is 1235, not 1234.9999.
    const double v = QString::number(x, 'g', 15).toDouble();
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(r);
    return true;
}

void addressWrite(const clsDescriptor& d, qint16 slot, DeviceWrite& w)
{
    const bool bit = IsBitDataType(d.data_type);
    const qint32 parameter = bit ? d.bit_offset + (d.parameter_address >= 16 ? 16 : 0) : d.parameter_address;
    w.registerAddress = Calc_Address(d.Class, d.Instance, parameter, slot);
    w.functionCode = bit ? 5 : 6;
}

// The value of a write; a bit parameter's coil from whether it is 0.
void valueWrite(const clsDescriptor& d, bool valid, qint32 value, DeviceWrite& w)
{
    if (IsBitDataType(d.data_type)) {
        w.valid = true;
        w.value = value != 0 ? CoilOn : 0;
        return;
    }
    w.valid = valid;
    w.value = valid ? value : 0;
}

// The stored form of a number typed for a record with `dp` decimal places
// (`scaled`: the number times 10^dp, rounded as a send rounds it). A text
// that holds no more decimals than the record keeps its form (with decimal
// places and no separator, the separator and one "0" are added); any other -
// more decimals, a separator without decimal places or with no digit after
// it ("2.") - is the rounded number with exactly dp decimals, so that the file
// holds what the device gets.
QString storedForm(const QString& text, const QString& sep, int dp, qint64 scaled, bool& rounded)
{
    rounded = false;
    const qsizetype at = text.indexOf(sep);
    if (at < 0)
        return dp > 0 ? text + sep + QLatin1Char('0') : text;
    const qsizetype decimals = text.size() - at - sep.size();
    if (dp > 0 && decimals > 0 && decimals <= dp)
        return text;
    rounded = true;
    return ScaledNumberText(scaled, dp, sep);
}

// The record's span of values (as every record reads its limits: an empty
// limit bounds nothing), its limits written into r as the messages name
// them; none, with r refused as BadLimits, when a limit is no number.
std::optional<ValueSpan> spanInto(ValueEditResult& r)
{
    const clsDescriptor& d = *r.descriptor;
    r.maximum = d.maximum_value;
    r.minimum = d.minimum_value;
    std::optional<ValueSpan> span = ValueSpanOf(d);
    if (!span) {
        r.status = S::BadLimits;
        return span;
    }
    r.maximum = span->highestText;
    r.minimum = span->lowestText;
    return span;
}

void prepareText(ValueEditResult& r, const QString& typed, qint16 slot)
{
    const clsDescriptor& d = *r.descriptor;
    // Blanks around are dropped as every reader of a number drops them.
    const QString text = TrimmedBlanks(typed).toString();
    if (!IsNumber(text)) {
        r.status = S::NotANumber;
        return;
    }
    const double v = ToDouble(text);
    const std::optional<ValueSpan> span = spanInto(r);
    if (!span)
        return;
    if (!span->holds(v)) {
        r.status = S::OutOfRange;
        return;
    }
    const QString& sep = LocaleSeparator();
    const int dp = d.decimal_points > 0 ? d.decimal_points : 0;
    qint64 scaled = 0;
    if (!ScaledWholeNumber(text, sep, dp, &scaled)) {
        r.status = S::OutOfRange; // beyond 18 digits once scaled
        return;
    }
    const QString stored = storedForm(text, sep, dp, scaled, r.rounded);
    r.value = stored;
    r.raw = stored;
    addressWrite(d, slot, r.write);
    if (IsBitDataType(d.data_type)) {
        valueWrite(d, true, scaled != 0 ? 1 : 0, r.write);
    } else {
        const bool valid = RegisterSpanOf(d).holds(scaled);
        valueWrite(d, valid, valid ? static_cast<qint32>(scaled) : 0, r.write);
    }
    r.status = S::Stored;
}

void prepareList(ValueEditResult& r, const QString& shown, ValueEditContext& c)
{
    const clsDescriptor& d = *r.descriptor;
    const ValueListIndex* lists = filesOf(c).valueLists();
    if (!lists) {
        r.status = S::NoValueList;
        return;
    }
    QString code;
    if (!lists->codeOf(QString::number(d.Record_number), shown, code)) {
        r.status = S::NotInList;
        return;
    }
    // The list editor offers only codes within the limits (read as the
    // stored code is read: an empty limit bounds nothing); a caller that
    // names another entry, the online write among them, is refused the same
    // way.
    if (!spanInto(r))
        return;
    if (ReadValueAgainstLimits(d, code).outcome == StoredValueReading::Outside) {
        r.status = S::OutOfRange;
        return;
    }
    r.value = shown;
    r.raw = code;
    addressWrite(d, c.slot, r.write);
    qint32 out = 0;
    const bool valid = IsNumber(code) && registerValue(ToDouble(code), out) && RegisterSpanOf(d).holds(out);
    if (IsBitDataType(d.data_type))
        valueWrite(d, true, code == QLatin1String("0") ? 0 : 1, r.write);
    else
        valueWrite(d, valid, out, r.write);
    r.status = S::Stored;
}

// A whole number written in plain digits, with an optional sign.
bool wholeNumber(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 12)
        return false;
    int i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size())
        return false;
    qint64 v = 0;
    for (int k = i; k < t.size(); ++k) {
        if (!t[k].isDigit() || t[k].unicode() > 127)
            return false;
        v = v * 10 + (t[k].unicode() - '0');
    }
    out = t[0] == QLatin1Char('-') ? -v : v;
    return true;
}

void prepareCheck(ValueEditResult& r, const QString& text, qint16 slot)
{
    qint64 word = 0;
    if (!wholeNumber(text, word)) {
        r.status = S::NotANumber;
        return;
    }
    r.minimum = QStringLiteral("0");
    r.maximum = QStringLiteral("63");
    if (word < 0 || word > 63) {
        r.status = S::OutOfRange;
        return;
    }
    r.value = QString::number(word);
    r.raw = r.value;
    addressWrite(*r.descriptor, slot, r.write);
    valueWrite(*r.descriptor, true, static_cast<qint32>(word), r.write);
    r.status = S::Stored;
}

void prepareIp(ValueEditResult& r, const QString& text, qint16 slot)
{
    QString a, b;
    qint64 high = 0, low = 0;
    if (!SplitIpHalves(text, a, b) || !wholeNumber(a, high) || !wholeNumber(b, low)) {
        r.status = S::NotANumber;
        return;
    }
    r.minimum = QStringLiteral("0");
    r.maximum = QStringLiteral("255");
    if (high < 0 || high > 255 || low < 0 || low > 255) {
        r.status = S::OutOfRange;
        return;
    }
    // The halves as typed, joined with "." whatever the locale: the send,
    // the read-back and the bus wizards read them so.
    r.value = a.trimmed() + QLatin1Char('.') + b.trimmed();
    r.raw = r.value;
    addressWrite(*r.descriptor, slot, r.write);
    valueWrite(*r.descriptor, true, static_cast<qint32>(high * 256 + low), r.write);
    r.status = S::Stored;
}

// The values of a range of a set as they stand before a relation walk, to
// tell afterwards which of them the walk replaced.
class HeldValues {
public:
    HeldValues(const coll_Descriptor& set, qint32 first, qint32 last)
    {
        first = std::max<qint32>(first, 1);
        last = std::min<qint32>(last, set.Count());
        for (qint32 p = first; p <= last; ++p) {
            const DescriptorPtr d = set.Item(p);
            held_.push_back({d, d->default_value});
        }
    }

    ReplacedValues replaced() const
    {
        ReplacedValues out;
        for (const auto& [d, before] : held_)
            if (!sameStoredValue(before, d->default_value))
                out.push_back({d, before, d->default_value});
        return out;
    }

private:
    // The same text, or numbers of the same value in the locale ("350.0"
    // and "350": a value rewritten at fewer decimal places is not replaced).
    static bool sameStoredValue(const QString& a, const QString& b)
    {
        if (a == b)
            return true;
        const QString& sep = LocaleSeparator();
        double x = 0, y = 0;
        return ReadNumber(a, sep, x) && ReadNumber(b, sep, y) && x == y;
    }

    QVector<QPair<DescriptorPtr, QString>> held_;
};

} // namespace

ValueEditContext ValueEditContext::live(qint16 slot, DeviceWriter writer)
{
    ValueEditContext c;
    c.slot = slot;
    c.writeToDevice = std::move(writer);
    return c;
}

bool ValueOutsideLimits(const clsDescriptor& d) { return ReadStoredValue(d).outcome == StoredValueReading::Outside; }

bool SplitIpHalves(const QString& text, QString& first, QString& second)
{
    qsizetype at = text.indexOf(QLatin1Char('.'));
    qsizetype width = 1;
    if (at < 0) {
        const QString& sep = LocaleSeparator();
        at = text.indexOf(sep);
        width = sep.size();
    }
    if (at < 0)
        return false;
    first = text.left(at);
    second = text.mid(at + width);
    return true;
}

ValueEditResult PrepareValueEdit(ValueEditContext& context, qint32 recordNumber, const QString& text)
{
    ValueEditResult r;
    if (context.slot < FirstSlot || context.slot > BusSlot)
        return r;
    r.descriptor = findRecord(context, recordNumber);
    if (!r.descriptor)
        return r;
    if (const std::optional<char32_t> c = Xml::firstNonXmlCharacter(text)) {
        r.status = S::Unsavable;
        r.character = *c;
        return r;
    }
    const QString& type = r.descriptor->control_type;
    if (IsNumberControl(type))
        prepareText(r, text, context.slot);
    else if (IsListControl(type))
        prepareList(r, text, context);
    else if (IsControlType(type, QLatin1String("CHECK")))
        prepareCheck(r, text, context.slot);
    else if (IsControlType(type, QLatin1String("IP")))
        prepareIp(r, text, context.slot);
    else
        r.status = S::NotEditable;
    return r;
}

bool WriteValueEdit(ValueEditContext& context, ValueEditResult& prepared)
{
    if (!prepared.ok() || !context.writeToDevice)
        return prepared.ok();
    if (!prepared.write.valid || !context.writeToDevice(prepared.write)) {
        prepared.status = S::NotWritten;
        return false;
    }
    return true;
}

ReplacedValues StoreValueEdit(ValueEditContext& context, const ValueEditResult& prepared)
{
    if (!prepared.ok())
        return {};
    clsDescriptor& d = *prepared.descriptor;
    d.default_value = prepared.value;
    d.raw_Value = prepared.raw;
    if (context.workingSet) {
        if (!context.updateRelations)
            return {};
        HeldValues held(*context.workingSet, 1, context.workingSet->Count());
        context.updateRelations(d);
        return held.replaced();
    }
    Flags().ConfigurationModified = true;
    if (context.beforeRelationWalk)
        context.beforeRelationWalk(d.Record_number);
    HeldValues held(LiveDescriptors(), Slots().SlotFirstDescriptor[context.slot],
                    Slots().SlotLastDescriptor[context.slot]);
    RecomputeRelations(context.slot, QString::number(d.Record_number), filesOf(context));
    return held.replaced();
}

KeptValues TemperaturesKeptBySwitch(ValueEditContext& context, const clsDescriptor& units, const QString& unitsBefore,
                                    const ReplacedValues& replaced)
{
    const LoopUnits from = LoopUnitsOf(unitsBefore), to = LoopUnitsOf(units.default_value);
    if (from == to || from == LoopUnits::Other || to == LoopUnits::Other)
        return {};
    const coll_Descriptor& set = context.workingSet ? *context.workingSet : LiveDescriptors();
    const qint32 first = context.workingSet ? 1 : std::max<qint32>(Slots().SlotFirstDescriptor[context.slot], 1);
    const qint32 last =
        context.workingSet ? set.Count() : std::min<qint32>(Slots().SlotLastDescriptor[context.slot], set.Count());
    if (first > last)
        return {};
    const qint32 u = first + units.Record_number - set.Item(first)->Record_number;
    if (u <= first || u + 2 > last || set.Item(u).get() != &units)
        return {};
    const DriverDocument* driver = filesOf(context).driver();
    if (!driver)
        return {};
    KeptValues kept;
    for (const DescriptorPtr& d : LoopTemperatures(*driver, set, first, last, u)) {
        if (d->default_value.trimmed().isEmpty())
            continue;
        if (std::any_of(replaced.cbegin(), replaced.cend(), [&d](const ReplacedValue& r) { return r.record == d; }))
            continue;
        kept.push_back({d, d->default_value, units.default_value});
    }
    return kept;
}

ValueEditResult EditParameterValue(ValueEditContext& context, qint32 recordNumber, const QString& text)
{
    ValueEditResult r = PrepareValueEdit(context, recordNumber, text);
    if (WriteValueEdit(context, r)) {
        const QString before = r.descriptor->default_value;
        r.replaced = StoreValueEdit(context, r);
        r.kept = TemperaturesKeptBySwitch(context, *r.descriptor, before, r.replaced);
    }
    return r;
}

QString ValueEditMessage(const ValueEditResult& r)
{
    switch (r.status) {
    case S::Stored: return QString();
    case S::NoSuchRecord: return QStringLiteral("The parameter is not part of the module: nothing was changed.");
    case S::NotANumber: return QStringLiteral("The value is not a number: nothing was changed.");
    case S::OutOfRange:
        return QStringLiteral("The value must lie between %1 and %2: nothing was changed.").arg(r.minimum, r.maximum);
    case S::BadLimits: return QStringLiteral("The parameter's limits are not numbers: nothing was changed.");
    case S::NotInList: return QStringLiteral("The value is not one of the parameter's choices: nothing was changed.");
    case S::NoValueList: return QStringLiteral("The parameter's list of choices cannot be read: nothing was changed.");
    case S::NotEditable: return QStringLiteral("This parameter cannot be edited.");
    case S::NotWritten: return QStringLiteral("The device did not take the value: nothing was changed.");
    case S::Unsavable:
        return QStringLiteral("The value holds %1; the parameter keeps its value \"%2\".")
            .arg(Xml::unsavableCharacterText(r.character), QuotedForReport(r.descriptor->default_value));
    }
    return QString();
}
