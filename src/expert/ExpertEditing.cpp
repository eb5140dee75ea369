#include "expert/ExpertEditing.h"

#include "drivers/ControlType.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "editing/RecordPlaces.h"
#include "editing/ValueEdit.h"
#include "expert/ExpertTree.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "editing/WizardSupport.h"

#include <QStringList>
#include <algorithm>
#include <optional>

ExpertEditor EditorFor(const QString& controlType, const QString& value)
{
    if (IsControlType(controlType, QLatin1String("CHECK")))
        return ExpertEditor::AlarmMask;
    if (IsControlType(controlType, QLatin1String("IP")))
        return ExpertEditor::IpAddress;
    if (IsNumberControl(controlType))
        return ExpertEditor::Text;
    if (IsListControl(controlType) && !value.isEmpty())
        return ExpertEditor::List;
    return ExpertEditor::None;
}

bool RowEditable(const QString& access) { return AccessGrantsWrite(access); }

bool TextEditorKeyPasses(QChar typed, const QString& decimalSeparator, bool engineeringUnits)
{
    return engineeringUnits || NumericKeyFilter(typed, decimalSeparator);
}

QChar TextEditorKey(QChar typed, const QString& decimalSeparator, bool engineeringUnits, const QString& text,
                    int selectionStart, int selectionLength)
{
    if (engineeringUnits)
        return typed;
    return NumberBoxKey(typed, decimalSeparator, text, selectionStart, selectionLength);
}

QVector<ValueListEntry> ListEditorEntries(qint16 slot, const QString& recordNumber)
{
    QVector<ValueListEntry> out;
    ValueListIndex lists;
    if (!lists.load(Slots().SlotModuleType[slot]))
        return out;
    try {
        const QVector<ValueListEntry> all = lists.entries(recordNumber);
        if (all.isEmpty())
            return out;
        const DescriptorPtr d = DescriptorView::liveChecked(slot).at(ToDouble(recordNumber));
        const std::optional<ValueSpan> span = ValueSpanOf(*d);
        if (!span)
            throw Failure::typeMismatch();
        for (const ValueListEntry& e : all)
            if (span->holds(ToInt16(e.code)))
                out.push_back(e);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainLoadComboHandler"));
    }
    return out;
}

AlarmBoxes AlarmBoxesOf(qint64 word)
{
    AlarmBoxes b {};
    if (word < 0)
        return b;
    for (int k = 0; k < 6; ++k)
        b[k] = (word >> k) & 1;
    return b;
}

int AlarmWordOf(const AlarmBoxes& boxes, bool heaterBreakAlarms)
{
    int word = 0;
    for (int k = 0; k < 6; ++k)
        if (boxes[k] && (k < 3 || heaterBreakAlarms))
            word |= 1 << k;
    return word;
}

bool HasHeaterBreakAlarms(const QString& moduleId) { return ReadLoopModuleShape(moduleId).heaterBreak > 0; }

bool FindIpPair(int r, int rowCount, const std::function<bool(int)>& isIp, int& firstRow)
{
    auto ip = [&](int k) { return k >= 0 && k < rowCount && isIp(k); };
    if (!ip(r))
        return false;
    int start = r;
    while (ip(start - 1))
        --start;
    const int first = (r - start) % 2 == 0 ? r : r - 1;
    if (!ip(first + 1))
        return false;
    firstRow = first;
    return true;
}

bool OctetAccepted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size() || t.size() - i > 3)
        return false;
    int v = 0;
    for (int k = i; k < t.size(); ++k) {
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
        v = v * 10 + (t[k].unicode() - '0');
    }
    if (t[0] == QLatin1Char('-'))
        return v == 0;
    return v <= 255;
}

namespace {

// What ValuesOutsideLimits gives a value with decimal places its record
// does not take.
const char* const NoPlaces = "no decimal places";

} // namespace

OutsideValues ValuesOutsideLimits(qint16 slot)
{
    OutsideValues out;
    if (slot < FirstSlot || slot > BusSlot)
        return out;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    for (qint32 p = std::max<qint32>(Slots().SlotFirstDescriptor[slot], 1); p <= last; ++p) {
        const clsDescriptor& d = *live.Item(p);
        if (ValueOutsideLimits(d))
            out.insert(d.Record_number, QStringLiteral("limits ") + LimitsText(d));
        else if (WordOfPlacesTheRecordLacks(d))
            out.insert(d.Record_number, QString::fromLatin1(NoPlaces));
    }
    return out;
}

QString OutsideLimitsMessage(qint16 slot, const OutsideValues& before)
{
    const OutsideValues now = ValuesOutsideLimits(slot);
    QStringList lines, placesLines;
    std::optional<RecordPlaces> places;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    for (qint32 p = std::max<qint32>(Slots().SlotFirstDescriptor[slot], 1); p <= last && !now.isEmpty(); ++p) {
        const clsDescriptor& d = *live.Item(p);
        const auto it = now.constFind(d.Record_number);
        if (it == now.constEnd() || before.value(d.Record_number) == *it)
            continue;
        if (!places)
            places.emplace(slot);
        (*it == QLatin1String(NoPlaces) ? placesLines : lines)
            << QStringLiteral("%1: %2 (%3)").arg(places->of(d), d.default_value, *it);
    }
    QStringList blocks;
    if (!lines.isEmpty())
        blocks << QStringLiteral("After this change these values lie outside their limits. They were kept as they "
                                 "are; change them before the next send.\r\n")
                      + lines.join(QStringLiteral("\r\n"));
    if (!placesLines.isEmpty())
        blocks << QStringLiteral("After this change these values have decimal places their parameters no longer "
                                 "take; the send leaves them out. They were kept as they are; change them before "
                                 "the next send.\r\n")
                      + placesLines.join(QStringLiteral("\r\n"));
    return blocks.join(QStringLiteral("\r\n"));
}
