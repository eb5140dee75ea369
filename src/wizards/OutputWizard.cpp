/*
 * Walks the outputs of one module slot page by page, keeps a choice per output and writes the
 * choices into the slot's descriptors at the end. open must succeed first: it sets the rule,
 * empties the choices and fills the working set whose limits filter the lists. next and back move
 * the position, then screenChange fills the page from the kept choices or, lacking one, from the
 * live descriptors. The leave functions put shown entries into those choices and finish reads them
 * from there, so an edit not yet left is not written.
 */
#include "wizards/OutputWizard.h"

#include "editing/ValueEdit.h"
#include "editing/ValuesOutside.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "editing/WizardSupport.h"
#include "wizards/WorkingSet.h"

#include <QSet>
#include <algorithm>

const char* const AlarmRowKey[AlarmRowCount] = {"OCWZ8", "OCWZ9", "OCWZ10", "OCWZ12", "OCWZ11", "OCWZ13"};

namespace {

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

// Falls back to the key itself when the lookup throws, so a message can still be shown from an
// error path.
QString textOr(const QString& key)
{
    try {
        return LangText(key);
    } catch (const std::exception&) {
        return key;
    }
}

void tell(const QString& text)
{
    Prompt::msgBox(text, Prompt::OKOnly | Prompt::Exclamation, textOr(QStringLiteral("OCWZ1")));
}

// The digit at character `position` (from 1) of the key.
int digitAt(const QString& key, int position)
{
    if (key.size() < position)
        throw Failure::invalidArgument();
    const QChar c = key[position - 1];
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw Failure::typeMismatch();
    return c.unicode() - '0';
}

// Compares the shown text exactly, case included; the result decides which second page an output
// gets.
bool isPowerUsage(const QString& usage)
{
    return usage == QLatin1String("Heat Power") || usage == QLatin1String("Cool Power")
           || usage == QLatin1String("Bus Power");
}

coll_Descriptor& outputSet()
{
    // A working set not yet built ends in a Failure here instead of a null dereference; the entry
    // points catch it.
    DescriptorCollectionPtr& set = WorkingSetOf(WizardSet::Output);
    if (!set)
        throw Failure::objectRequired();
    return *set;
}

// The number of alarm words Finish writes for a loop count.
int alarmWordCount(int loopCount) { return loopCount == 1 ? 1 : loopCount == 3 ? 3 : loopCount == 4 ? 4 : 0; }

// The values the relations of Finish's stores replaced, each once, in record
// order: its value before Finish and its value after it. A record Finish
// stored a choice into is the user's choice, not a replacement, and one that
// ends as it began was not replaced.
ReplacedValues replacedByFinish(const ReplacedValues& replaced, const QSet<qint32>& chosen)
{
    ReplacedValues out;
    // The first entry of a record supplies its old value and the record itself the new one: A to
    // B, then B to C, is listed once as A to C.
    for (const ReplacedValue& r : replaced) {
        if (chosen.contains(r.record->Record_number))
            continue;
        const auto same = [&r](const ReplacedValue& o) { return o.record == r.record; };
        if (std::find_if(out.begin(), out.end(), same) == out.end())
            out.push_back({r.record, r.before, r.record->default_value});
    }
    out.removeIf([](const ReplacedValue& r) { return r.before == r.after; });
    std::sort(out.begin(), out.end(), [](const ReplacedValue& a, const ReplacedValue& b) {
        return a.record->Record_number < b.record->Record_number;
    });
    return out;
}

} // namespace

// With '1' as character 7, '2' as character 11 and '0' as character 12, the rule is one loop,
// three outputs and no heater-break rows. Any loop digit other than 1, 3 or 4 leaves outputCount
// at 0, which open refuses.
OutputRule OutputRuleOfKey(const QString& nodeKey)
{
    OutputRule rule;
    rule.loopCount = digitAt(nodeKey, 7);
    switch (rule.loopCount) {
    case 1:
        rule.heaterBreak = digitAt(nodeKey, 12);
        rule.outputCount = digitAt(nodeKey, 11) != 0 ? 3 : 2;
        break;
    case 3:
        rule.heaterBreak = 1;
        rule.outputCount = 6;
        break;
    case 4: rule.outputCount = 6; break;
    default: break;
    }
    return rule;
}

QString AlarmWordOfColumn(const AlarmColumn& column)
{
    QString bits;
    // The highest row goes first because the text is read with its leading digit as the highest
    // bit: Alarm1 and LoopAlarm ticked give "000101", the word 5.
    for (int row = SCHBAlarm; row >= Alarm1; --row)
        bits += column[row] ? QLatin1Char('1') : QLatin1Char('0');
    return BinToWord(bits);
}

AlarmColumn AlarmColumnOfWord(const QString& word, bool heaterBreakRows)
{
    const QString bits = WordToBin(word);
    AlarmColumn column {};
    const int shown = heaterBreakRows ? AlarmRowCount : HHBAlarm;
    // Here index 0 is the lowest bit, the reverse of the text AlarmWordOfColumn builds, so word 5
    // ticks rows 0 and 2. The text must hold at least as many characters as rows are read.
    for (int row = 0; row < shown; ++row)
        column[row] = bits[row] == QLatin1Char('1');
    return column;
}

// ---------------------------------------------------------------------------
// Opening and the page walk

bool OutputWizardModel::open(int slot, const QString& nodeKey)
{
    try {
        // Without the item addresses every page would be empty: the file's
        // one message (as the loop wizard gives) and no wizard.
        if (!LoadWizardAddressBuffer())
            return false;
        outputNumber_ = 1;
        pageNumber_ = 1;
        slot_ = slot;
        moduleId_ = nodeKey.section(QLatin1Char('_'), 0, 0);
        rule_ = OutputRuleOfKey(nodeKey);
        if (!rule_.known()) {
            tell(textOr(QStringLiteral("OCWZ30")));
            return false;
        }
        // Choices are keyed by output number alone, so those of an earlier module would otherwise
        // turn up in this one.
        for (QHash<int, QString>* field : {&usageText_, &typeText_, &loopText_, &cycleText_})
            field->clear();
        for (QHash<int, QString>& words : alarmWords_)
            words.clear();
        boxes_ = {};
        if (!OCLoadCurrentValues(QString::number(slot)))
            return false; // reported by the copy
    } catch (const std::exception&) {
        report("ErrOutputConfigWizardFormLoad");
        return false;
    }
    // Runs last because the lists need the rule and the working set. It traps its own failures, so
    // open still returns true when the page could not be set up completely.
    screenChange();
    return true;
}

OutputWizardModel::Page OutputWizardModel::page() const
{
    if (pageNumber_ == 1)
        return Page::Usage;
    // An output without a usage text counts as an alarm output.
    return isPowerUsage(usageText_.value(outputNumber_)) ? Page::Loop : Page::Alarm;
}

void OutputWizardModel::next()
{
    if (!nextEnabled())
        return;
    // Page 2 of any output but the last leads to page 1 of the next. The other branch only ever
    // goes from page 1 to 2, as nextEnabled has already ruled out page 2 of the last output.
    if (rule_.outputCount > outputNumber_ && pageNumber_ != 1) {
        pageNumber_ = 1;
        ++outputNumber_;
    } else {
        ++pageNumber_;
    }
    screenChange();
}

void OutputWizardModel::back()
{
    if (!backEnabled())
        return;
    if (pageNumber_ == 1) {
        --outputNumber_;
        // Lands on the previous output's second page; page() works out again from its usage
        // whether that is the loop or the alarm page.
        pageNumber_ = 2;
    } else {
        --pageNumber_;
    }
    screenChange();
}

bool OutputWizardModel::boxEnabled(int row, int column) const
{
    // A four-loop module has 12 usable boxes, rows 0 to 2 in four columns; a one-loop module with
    // heater break has six in one column.
    return column < rule_.loopCount && (row < HHBAlarm || rule_.heaterBreak > 0);
}

void OutputWizardModel::setBox(int row, int column, bool on)
{
    // The range is tested before boxEnabled, which does not turn away negative indexes itself.
    if (row >= 0 && row < AlarmRowCount && column >= 0 && column < AlarmColumnCount && boxEnabled(row, column))
        boxes_[column][row] = on;
}

// ---------------------------------------------------------------------------
// ScreenChange

void OutputWizardModel::fillList(List& list, const char* itemId, QHash<int, QString>& field, bool storeBeforeShowing)
{
    list = List();
    const int n = outputNumber_;
    // Outputs count from 1 but the items' indexes from 0, hence n - 1 here and in the other
    // lookups.
    const WizardItemMatch m = FindWizardItem(QString::fromLatin1(itemId), slot_, static_cast<qint16>(n - 1));
    if (!m)
        return; // no such item for this output: the list stays empty
    const qint32 record = m.descriptor->Record_number;
    try {
        WizLoadCombo(list.entries, moduleId_, QString::number(record), WorkingSetLimitFilter(outputSet(), record));
    } catch (const std::exception&) {
        // A failed load is only reported; the entries read so far stay and the text is checked
        // against them.
        report("ErrOutputConfigWizLoadComboHandler");
    }
    // A kept choice wins over the live value. After leaveType has emptied the usage and cycle
    // time, the live value is tried again and survives only if the new list offers it.
    const QString text = field.value(n).isEmpty() ? m.descriptor->default_value : field.value(n);
    // A text the list does not offer (its code now outside the limits, or
    // the list unreadable) leaves the list without a choice and the output
    // without a text.
    const QString offered = list.entries.contains(text) ? text : QString();
    // Both orders end in the same state. Filling a list therefore already records a choice, so an
    // output whose page was merely shown has a text for page() and finish to use.
    if (storeBeforeShowing)
        field.insert(n, offered);
    list.shown = offered;
    if (!storeBeforeShowing)
        field.insert(n, offered);
}

void OutputWizardModel::setUpAlarmPage()
{
    const WizardItemMatch m = FindWizardItem(QStringLiteral("WizOC4"), slot_, static_cast<qint16>(outputNumber_ - 1));
    if (!m)
        return; // the boxes keep their states
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 last = Slots().SlotLastDescriptor[slot_];
    for (int k = 1; k <= rule_.loopCount && k <= AlarmColumnCount; ++k) {
        QString word = alarmWords_[k - 1].value(outputNumber_);
        if (word.isEmpty()) {
            // The words of one output lie in consecutive records, loop 1 at the found position, so
            // loop 3 is at position + 2.
            const qint32 position = m.position + k - 1;
            if (position > last)
                break; // the slot holds no word for this loop
            word = live.Item(position)->default_value;
        }
        const AlarmColumn shown = AlarmColumnOfWord(word, rule_.heaterBreak > 0);
        // Disabled boxes are never written here or by setBox, so they stay clear from open onwards
        // and add no bits to the words.
        for (int row = 0; row < AlarmRowCount; ++row)
            if (boxEnabled(row, k - 1))
                boxes_[k - 1][row] = shown[row];
    }
}

void OutputWizardModel::screenChange()
{
    try {
        caption(QStringLiteral("WizLClabel1"), LangText(QStringLiteral("OCWZ1")));
        const QString n = QString::number(outputNumber_);
        const Page p = page();
        if (p == Page::Usage) {
            caption(QStringLiteral("lblCalibText"), LangText(QStringLiteral("OCWZ18")) + QLatin1Char(' ') + n);
            const QString output = LangText(QStringLiteral("OCWZ2")) + QLatin1Char(' ') + n + QLatin1Char(' ');
            caption(QStringLiteral("lblscreen1lbl1"), output + LangText(QStringLiteral("OCWZ3")));
            caption(QStringLiteral("lblscreen1lbl2"), output + LangText(QStringLiteral("OCWZ17")));
            if (rule_.typeList())
                fillList(type_, "WizOC5", typeText_, true);
            fillList(usage_, "WizOC1", usageText_, true);
        } else if (p == Page::Loop) {
            caption(QStringLiteral("lblCalibText"), LangText(QStringLiteral("OCWZ7")));
            caption(QStringLiteral("lblscreen2lbl1"), LangText(QStringLiteral("OCWZ5")));
            caption(QStringLiteral("lblscreen2lbl2"), LangText(QStringLiteral("OCWZ6")));
            fillList(loop_, "WizOC2", loopText_, false);
            fillList(cycle_, "WizOC3", cycleText_, false);
        } else {
            caption(QStringLiteral("lblCalibText"), LangText(QStringLiteral("OCWZ14")));
            for (int row = 0; row < AlarmRowCount; ++row)
                caption(QStringLiteral("lblscreen3lbl%1").arg(row + 1),
                        LangText(QString::fromLatin1(AlarmRowKey[row])));
            setUpAlarmPage();
        }
    } catch (const std::exception&) {
        report("ErrOutputConfigWizardsScreenChangeHandler");
    }
}

// ---------------------------------------------------------------------------
// Editors

void OutputWizardModel::leaveUsage(const QString& shown) { usageText_.insert(outputNumber_, shown); }
void OutputWizardModel::leaveLoop(const QString& shown) { loopText_.insert(outputNumber_, shown); }
void OutputWizardModel::leaveCycle(const QString& shown) { cycleText_.insert(outputNumber_, shown); }

void OutputWizardModel::leaveType(const QString& shown)
{
    const int n = outputNumber_;
    try {
        // Looks in the working set, not the live descriptors, because the new type must not reach
        // the module before finish.
        const WizardItemMatch m = FindWizardItemIn(outputSet(), QStringLiteral("WizOC5"), static_cast<qint16>(n - 1));
        if (!m) {
            tell(textOr(QStringLiteral("OCWZ31")));
            return;
        }
        // Usage and cycle time depend on the type, so the old texts are dropped; the loop text is
        // kept.
        if (typeText_.value(n) != shown) {
            cycleText_.insert(n, QString());
            usageText_.insert(n, QString());
        }
        // The type's value only: its raw value stays as it was.
        m.descriptor->default_value = shown;
        ReOCLoadDriverValues(static_cast<qint16>(slot_), QString::number(m.descriptor->Record_number));
        // Kept only once the evaluation has gone through; if it throws, the earlier type text
        // remains.
        typeText_.insert(n, shown);
    } catch (const std::exception&) {
        report("ErrOutputConfigWizOutputTypeLostFocusHandler");
        return;
    }
    screenChange();
}

void OutputWizardModel::leaveAlarmGrid()
{
    // Fills the words of all columns, unused ones included. A column with no box ticked gives "0",
    // not an empty text, so finish can tell a grid that was left from one never touched.
    for (int k = 0; k < AlarmColumnCount; ++k)
        alarmWords_[k].insert(outputNumber_, AlarmWordOfColumn(boxes_[k]));
}

// ---------------------------------------------------------------------------
// Finish

bool OutputWizardModel::finish()
{
    // Taken before the first store, so both failure exits can put the slot back.
    SlotSnapshot snapshot(slot_);
    QStringList missingWords;
    QString refusal;
    const qint16 slot = static_cast<qint16>(slot_);
    OutsideValues outside;
    ReplacedValues replaced;
    QSet<qint32> chosen; // the records a choice was stored into
    try {
        // Must be read before any store, to give the closing message the state Finish started
        // from.
        outside = ValuesOutsideLimits(slot);
        ValueEditContext context = ValueEditContext::live(slot);
        // Stores one text into record `record`; false when refused.
        auto store = [&](qint32 record, const QString& text, const QString& what) {
            // An empty text means no choice was made, which counts as success and lets the
            // remaining stores go on.
            if (text.isEmpty())
                return true;
            ValueEditResult edit = PrepareValueEdit(context, record, text);
            if (!edit.ok()) {
                refusal = what + QStringLiteral(" ") + text + QStringLiteral(": ") + ValueEditMessage(edit);
                return false;
            }
            // Marked even when the value is unchanged and nothing is stored, so a record the user
            // chose is not later listed as replaced by a relation.
            chosen.insert(record);
            if (edit.value != edit.descriptor->default_value || edit.raw != edit.descriptor->raw_Value)
                replaced += StoreValueEdit(context, edit);
            return true;
        };
        auto label = [](int n, const char* key) {
            return textOr(QStringLiteral("OCWZ2")) + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ')
                   + textOr(QString::fromLatin1(key));
        };
        auto item = [&](const char* id, int n) {
            return FindWizardItem(QString::fromLatin1(id), slot_, static_cast<qint16>(n - 1));
        };
        bool ok = true;
        // Types go first because their relations may replace usages and cycle times; the user's
        // own choices, stored afterwards, then have the last word. Outputs never visited have an
        // empty type text and are skipped.
        if (rule_.loopCount == 1)
            for (int n = 1; ok && n <= rule_.outputCount; ++n)
                if (const WizardItemMatch m = item("WizOC5", n))
                    ok = store(m.descriptor->Record_number, typeText_.value(n), label(n, "OCWZ17"));
        struct Pass {
            const char* id;
            const QHash<int, QString>* texts;
            const char* key;
        };
        const Pass passes[] = {
            {"WizOC1", &usageText_, "OCWZ3"}, {"WizOC2", &loopText_, "OCWZ5"}, {"WizOC3", &cycleText_, "OCWZ6"}};
        // Each pass covers its outputs before the next begins, so all usages are in place before
        // the first loop or cycle time. The first refusal clears ok and stops everything after it.
        for (const Pass& pass : passes)
            for (int n = 1; ok && n <= outputNumber_; ++n)
                if (const WizardItemMatch m = item(pass.id, n))
                    ok = store(m.descriptor->Record_number, pass.texts->value(n), label(n, pass.key));
        const qint32 last = Slots().SlotLastDescriptor[slot_];
        for (int n = 1; ok && n <= outputNumber_; ++n) {
            const WizardItemMatch m = item("WizOC4", n);
            // An empty word for loop 1 means the grid of this output was never left, so its live
            // words stay untouched.
            if (!m || alarmWords_[0].value(n).isEmpty())
                continue;
            for (int k = 1; ok && k <= alarmWordCount(rule_.loopCount); ++k) {
                const qint32 position = m.position + k - 1;
                // A missing record is noted and does not undo the rest; the break lists each
                // output only once.
                if (position > last) {
                    missingWords << QString::number(n);
                    break;
                }
                const QString word = alarmWords_[k - 1].value(n);
                // store would skip an empty text, so "0" is passed to clear the word instead.
                ok = store(LiveDescriptors().Item(position)->Record_number, word.isEmpty() ? QStringLiteral("0") : word,
                           label(n, "OCWZ14"));
            }
        }
        if (!ok) {
            // The slot is put back before the message opens, so no half-stored values remain while
            // it is on screen.
            snapshot.restore();
            tell(refusal);
            return false;
        }
    } catch (const std::exception&) {
        snapshot.restore();
        report("ErrOutputConfigWizFinishClickHandler");
        return false;
    }
    // What the relations replaced and what they left outside its limits (a
    // cycle time the new output type does not take), in one box.
    if (const QString message = EditOutcomeMessage(slot, replacedByFinish(replaced, chosen), outside);
        !message.isEmpty())
        Prompt::msgBox(message, Prompt::OKOnly | Prompt::Exclamation);
    if (!missingWords.isEmpty())
        tell(textOr(QStringLiteral("OCWZ32")) + QLatin1Char(' ') + missingWords.join(QStringLiteral(", ")));
    return true;
}
