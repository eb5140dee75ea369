/*
 * Holds the editing rules of the expert view: which editor a control type gets, which keys and
 * list entries it takes, and how alarm words and pairs of IP rows are read. The functions keep no
 * state between calls; ListEditorEntries reads the slot's module type and live descriptors, and
 * the number-box rules come from the wizards' shared code.
 */
#include "expert/ExpertEditing.h"

#include "drivers/ControlType.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "editing/ValueEdit.h"
#include "expert/ExpertTree.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "editing/WizardSupport.h"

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
    // A list control without a value falls through to None.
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
        // Leaving here keeps a record without list entries away from the descriptor lookup and its
        // error report.
        if (all.isEmpty())
            return out;
        const DescriptorPtr d = DescriptorView::liveChecked(slot).at(ToDouble(recordNumber));
        const std::optional<ValueSpan> span = ValueSpanOf(*d);
        if (!span)
            throw Failure::typeMismatch();
        // An unreadable code ends the loop through the catch below, and the entries accepted
        // before it are still returned.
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
    // Value-initialised, so a negative word comes back with every box clear.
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
    // Bits 3 to 5 count only with heater break alarms: boxes 0 and 3 ticked give 1 + 8 = 9 with
    // them and 1 without.
    for (int k = 0; k < 6; ++k)
        if (boxes[k] && (k < 3 || heaterBreakAlarms))
            word |= 1 << k;
    return word;
}

bool HasHeaterBreakAlarms(const QString& moduleId) { return ReadLoopModuleShape(moduleId).heaterBreak > 0; }

bool FindIpPair(int r, int rowCount, const std::function<bool(int)>& isIp, int& firstRow)
{
    // Checks the bounds before asking isIp, so the steps to start - 1 and first + 1 may leave the
    // table.
    auto ip = [&](int k) { return k >= 0 && k < rowCount && isIp(k); };
    if (!ip(r))
        return false;
    int start = r;
    while (ip(start - 1))
        --start;
    // Pairs are counted from the start of the unbroken run of IP rows. In a run from 4 to 7, rows
    // 6 and 7 both give 6. The last row of an odd run has no partner, so the answer is false and
    // firstRow stays untouched.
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
    // At most three digits after the sign, leading zeros included, so "0255" is refused and v
    // cannot exceed 999.
    if (i == t.size() || t.size() - i > 3)
        return false;
    int v = 0;
    for (int k = i; k < t.size(); ++k) {
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
        v = v * 10 + (t[k].unicode() - '0');
    }
    // "-0" is the one value accepted with a minus sign, whatever its number of zeros up to three.
    if (t[0] == QLatin1Char('-'))
        return v == 0;
    return v <= 255;
}
