#include "fieldbus/BusWizardModel.h"

#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "expert/ExpertEditing.h"
#include "editing/ValueEdit.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "wizards/WizardState.h"
#include "editing/WizardSupport.h"

#include <cmath>
#include <limits>
#include <optional>

// ---------------------------------------------------------------------------
// Numbers of the boxes

namespace {

// The value of a box that holds a whole number: its text read as every
// reader of a number reads it (ReadNumber: blanks around dropped, the
// locale's separator, places that are all zeros allowed); none for any
// other text.
std::optional<double> wholeNumber(const QString& text)
{
    double v = 0;
    if (!ReadNumber(text, LocaleSeparator(), v) || v != std::floor(v))
        return std::nullopt;
    return v;
}

// A part of a stored IP half that can stand in an octet box.
bool octetPart(const QString& part)
{
    return part.isEmpty() || IsNumber(part, u".") || IsNumber(part, LocaleSeparator());
}

} // namespace

QString CheckAddressText(const QString& typed, const QString& minimum, const QString& maximum, const QString& stored,
                         bool limitsInLocale)
{
    const QString& sep = LocaleSeparator();
    if (!IsNumber(typed, sep))
        return stored;
    const double value = ReadAsNumber(typed, u".");
    // A blank limit bounds nothing on its side, as every record's limits
    // are read.
    bool readable = true;
    const auto limit = [&](const QString& text, double unbounded) {
        if (TrimmedBlanks(text).isEmpty())
            return unbounded;
        if (!limitsInLocale)
            return ReadAsNumber(text, u".");
        readable = readable && IsNumber(text, sep);
        return readable ? ReadAsNumber(text.trimmed(), sep) : 0.0;
    };
    const double low = limit(minimum, -std::numeric_limits<double>::infinity());
    const double high = limit(maximum, std::numeric_limits<double>::infinity());
    if (!readable)
        return stored;
    return value > high || value < low ? stored : typed;
}

bool WizardOctetAccepted(const QString& text)
{
    // The expert view's octet rule, less 255.
    if (!OctetAccepted(text))
        return false;
    const std::optional<double> v = wholeNumber(text.trimmed());
    return v && *v != 255;
}

std::optional<StoredIpHalf> ReadStoredIpHalf(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    StoredIpHalf half;
    half.split = SplitIpHalves(stored, half.first, half.second);
    if (!half.split)
        half.first = stored;
    if (!octetPart(half.first) || !octetPart(half.second))
        return std::nullopt;
    return half;
}

QString JoinIpHalf(const QString& first, const QString& second) { return first + QLatin1Char('.') + second; }

// ---------------------------------------------------------------------------

namespace {

// Why a port text was refused: it is no whole number within the port
// record's limits (when they are numbers).
QString portRefusal(const std::optional<ValueSpan>& span)
{
    if (!span)
        return QStringLiteral("The TCP port must be a whole number.");
    return QStringLiteral("The TCP port must be a whole number from %1 to %2.")
        .arg(span->lowestText, span->highestText);
}

} // namespace

BusWizardModel::BusWizardModel(const BusWizardDescription& description) : d_(description) {}

void BusWizardModel::openItem(const BusItem& item)
{
    const WizardItemMatch m = FindWizardItem(item.id, BusSlot);
    if (!m)
        return; // its field stays empty
    found_.insert(item.id, true);
    const clsDescriptor& d = *m.descriptor;
    switch (item.kind) {
    case BusItemKind::Text: texts_[item.control] = d.default_value; break;
    case BusItemKind::List: {
        QStringList& list = entries_[item.control];
        try {
            WizLoadCombo(list, Slots().SlotModuleType[BusSlot], QString::number(d.Record_number));
        } catch (const std::exception&) {
            // A malformed list: the entries before it stay.
            ReportError(Flags().ShowErrorMessages, d_.locations.loadCombo);
        }
        // A drop-down list shows only one of its entries.
        if (!list.contains(d.default_value))
            throw Failure(380, QStringLiteral("Invalid property value: \"%1\" is not an entry of %2")
                                   .arg(d.default_value, item.control));
        texts_[item.control] = d.default_value;
        break;
    }
    case BusItemKind::IpHalf:
        if (const std::optional<StoredIpHalf> half = ReadStoredIpHalf(d.default_value)) {
            texts_[item.control] = half->first;
            if (half->split)
                texts_[item.secondControl] = half->second;
        }
        break;
    }
}

bool BusWizardModel::open()
{
    texts_.clear();
    entries_.clear();
    found_.clear();
    screen_ = 0;
    WizardBusyPointer busy;
    FileScope scope;
    try {
        WizardAddressBuffer().clear();
        if (d_.locations.addressBuffer.isEmpty()) {
            Get_Address_Buffer();
        } else {
            // CANopen traps its own filling: the pairs read before a failure stay.
            try {
                Get_Address_Buffer();
            } catch (const std::exception&) {
                ReportError(Flags().ShowErrorMessages, d_.locations.addressBuffer);
            }
        }
        for (const BusItem& item : d_.items)
            openItem(item);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, d_.locations.opening);
        return false;
    }
    screen_ = 1;
    return true;
}

void BusWizardModel::next()
{
    if (nextEnabled())
        ++screen_;
}

void BusWizardModel::back()
{
    if (backEnabled())
        --screen_;
}

void BusWizardModel::showScreenOf(const QString& control)
{
    if (const BusItem* item = d_.itemOfControl(control))
        screen_ = item->screen;
}

QString BusWizardModel::storedValue(const QString& itemId) const
{
    const WizardItemMatch m = FindWizardItem(itemId, BusSlot);
    return m ? m.descriptor->default_value : QString();
}

QString BusWizardModel::leaveAddress(const QString& control, const QString& typed) const
{
    const BusItem* item = d_.itemOfControl(control);
    if (!item)
        return typed;
    try {
        const WizardItemMatch m = FindWizardItem(item->id, BusSlot);
        if (!m)
            return typed;
        const clsDescriptor& d = *m.descriptor;
        return CheckAddressText(typed, d.minimum_value, d.maximum_value, d.default_value, d_.addressLimitsInLocale);
    } catch (const std::exception&) {
        return typed; // the opening found the item; Finish checks again
    }
}

QString BusWizardModel::fieldName(const BusItem& item) const
{
    if (item.screen >= 1 && item.screen <= screenCount())
        if (const QString name = LangTextOr(d_.screens.at(item.screen - 1).nameKey).trimmed(); !name.isEmpty())
            return name;
    return item.control; // no text for the screen's name: the field's own
}

QString BusWizardModel::addressRefusal(const QString& control, const QString& typed) const
{
    const BusItem* item = d_.itemOfControl(control);
    if (!item || !item->addressBox)
        return QString();
    try {
        const WizardItemMatch m = FindWizardItem(item->id, BusSlot);
        if (!m)
            return QString();
        const clsDescriptor& d = *m.descriptor;
        const QString shown =
            CheckAddressText(typed, d.minimum_value, d.maximum_value, d.default_value, d_.addressLimitsInLocale);
        // Taken as typed, or the very text that is stored already.
        if (shown == typed && IsNumber(typed, LocaleSeparator()))
            return QString();
        return QStringLiteral("The %1 must be a number from %2.").arg(fieldName(*item), LimitsText(d));
    } catch (const std::exception&) {
        return QString(); // the opening found the item; Finish checks again
    }
}

QString BusWizardModel::octetRefusal(const QString& control) const
{
    const BusItem* item = d_.itemOfControl(control);
    const QString name = item ? fieldName(*item) : control;
    return QStringLiteral("Each part of the %1 must be a whole number from 0 to 254.").arg(name);
}

QString BusWizardModel::leaveOctet(const QString& control, const QString& typed) const
{
    if (typed.isEmpty() || WizardOctetAccepted(typed))
        return typed;
    const BusItem* item = d_.itemOfControl(control);
    if (!item || item->kind != BusItemKind::IpHalf)
        return typed;
    std::optional<StoredIpHalf> half;
    try {
        const WizardItemMatch m = FindWizardItem(item->id, BusSlot);
        if (m)
            half = ReadStoredIpHalf(m.descriptor->default_value);
    } catch (const std::exception&) {
    }
    if (!half)
        return typed; // nothing to put back; Finish refuses it
    const bool firstBox = control == item->control;
    if (half->split)
        return firstBox ? half->first : half->second;
    if (!firstBox)
        return QStringLiteral("0");
    // No separator: the whole stored value, except in the first box of the
    // EtherNet/IP wizard, which gets "0".
    if (control == OctetBoxes().first() && !d_.wholeFirstOctetWithoutPoint)
        return QStringLiteral("0");
    return half->first;
}

std::optional<BusFinishOutcome> BusWizardModel::refusal(const BusItem& item)
{
    if (!found_.contains(item.id))
        return std::nullopt;
    if (item.kind == BusItemKind::IpHalf) {
        for (const QString& box : {item.control, item.secondControl})
            if (!WizardOctetAccepted(text(box)))
                return BusFinishOutcome {false, box, octetRefusal(box)};
    }
    if (item.wholePort) {
        // The record's limits as every editor reads them: a port outside
        // them is refused here, with the stored port back in its box.
        const WizardItemMatch m = FindWizardItem(item.id, BusSlot);
        const std::optional<ValueSpan> span = m ? ValueSpanOf(*m.descriptor) : std::nullopt;
        const std::optional<double> port = wholeNumber(text(item.control));
        if (!port || (span && !span->holds(*port))) {
            texts_[item.control] = storedValue(item.id);
            return BusFinishOutcome {false, item.control, portRefusal(span)};
        }
    }
    return std::nullopt;
}

BusFinishOutcome BusWizardModel::finish(const BusWizardSeams& seams)
{
    WizardBusyPointer busy;
    FileScope scope;
    try {
        // The address boxes are left: their check runs again. A refused
        // text is put back and refused with its message, never dropped.
        for (const BusItem& item : d_.items) {
            if (!item.addressBox || !found_.contains(item.id))
                continue;
            const QString typed = text(item.control);
            const QString why = addressRefusal(item.control, typed);
            texts_[item.control] = leaveAddress(item.control, typed);
            if (!why.isEmpty()) {
                showScreenOf(item.control);
                return {false, item.control, why};
            }
        }
        for (const BusItem& item : d_.items) {
            if (std::optional<BusFinishOutcome> refused = refusal(item)) {
                showScreenOf(refused->control);
                return *refused;
            }
        }
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, d_.locations.finish);
        return {};
    }

    SlotSnapshot backup(BusSlot);
    try {
        ValueEditContext context = ValueEditContext::live(BusSlot);
        context.beforeRelationWalk = seams.beforeRelationWalk;
        for (const BusItem& item : d_.items) {
            const WizardItemMatch m = FindWizardItem(item.id, BusSlot);
            if (!m)
                continue;
            const clsDescriptor& d = *m.descriptor;
            const QString value = item.kind == BusItemKind::IpHalf
                                      ? JoinIpHalf(text(item.control), text(item.secondControl))
                                      : text(item.control);
            ValueEditResult edit = PrepareValueEdit(context, d.Record_number, value);
            if (!edit.ok()) {
                backup.restore();
                showScreenOf(item.control);
                return {false, item.control, ValueEditMessage(edit)};
            }
            // A text box's value is stored as typed ("05" stays "05"),
            // less the blanks around it that every reader of a number
            // drops, unless it held more decimals than the record: then
            // the rounded number the device gets.
            if (item.kind == BusItemKind::Text && !edit.rounded)
                edit.value = edit.raw = TrimmedBlanks(value).toString();
            // The network node ID's dependents are recomputed at Finish,
            // changed or not; other items are left alone when unchanged.
            if (!item.recomputeAtFinish && edit.value == d.default_value && edit.raw == d.raw_Value)
                continue;
            StoreValueEdit(context, edit);
        }
    } catch (const std::exception&) {
        backup.restore();
        ReportError(Flags().ShowErrorMessages, d_.locations.finish);
        return {};
    }
    // Modified only when something changed.
    if (!backup.changed())
        Flags().ConfigurationModified = backup.flags().ConfigurationModified;
    return {true, QString(), QString()};
}
