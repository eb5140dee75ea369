#include "wizards/LoopWizardModel.h"

#include "drivers/DriverDocument.h"
#include "drivers/NumberText.h"
#include "drivers/StoredValues.h"
#include "editing/RecordPlaces.h"
#include "editing/RelationWalk.h"
#include "drivers/UnitConversion.h"
#include "editing/ValueEdit.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "wizards/WizardState.h"
#include "editing/WizardSupport.h"
#include "wizards/WorkingSet.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

namespace {

using F = LoopField;
using K = LoopFieldKind;

const LoopFieldInfo Fields[] = {
    {F::InputType, "InputType", "WizLC1", K::List, 2, 0, "lblscreen2lbl1", "LCWZ9"},
    {F::Units, "Units", "WizLC2", K::List, 2, 0, "lblscreen2lbl2", "LCWZ10"},
    {F::rangemax, "rangemax", "WizLC3", K::Number, 2, 0, "lblscreen2lbl3", "LCWZ11"},
    {F::rangemin, "rangemin", "WizLC4", K::Number, 2, 0, "lblscreen2lbl4", "LCWZ12"},
    {F::Alarm1Type, "Alarm1Type", "WizLC5", K::List, 3, 1, "lblscreen3lbl1", "LCWZ14"},
    {F::Alarm1inhibit, "Alarm1inhibit", "WizLC6", K::Check, 3, 1, "lblscreen3lbl2", "LCWZ15"},
    {F::Alarm2Type, "Alarm2Type", "WizLC7", K::List, 3, 2, "lblscreen3lbl3", "LCWZ16"},
    {F::Alarm2Inhibit, "Alarm2Inhibit", "WizLC8", K::Check, 3, 2, "lblscreen3lbl4", "LCWZ17"},
    {F::Alarm1Value, "Alarm1Value", "WizLC9", K::Number, 4, 1, "lblscreen4lbl1", "LCWZ19"},
    {F::Alarm1Hyst, "Alarm1Hyst", "WizLC10", K::Number, 4, 1, "lblscreen4lbl2", "LCWZ20"},
    {F::Alarm2Value, "Alarm2Value", "WizLC11", K::Number, 4, 2, "lblscreen4lbl3", "LCWZ21"},
    {F::Alarm2Hyst, "Alarm2Hyst", "WizLC12", K::Number, 4, 2, "lblscreen4lbl4", "LCWZ22"},
    {F::ControlOutput, "ControlOutput", "WizLC13", K::List, 5, 0, "lblscreen5lbl1", "LCWZ24"},
    {F::ControlType, "ControlType", "WizLC14", K::List, 5, 0, "lblscreen5lbl2", "LCWZ25"},
    {F::PSBreak, "PSBreak", "WizLC15", K::List, 6, 0, "lblscreen6lbl1", "LCWZ27"},
    {F::PPOutput, "PPOutput", "WizLC16", K::Number, 6, 0, "lblscreen6lbl2", "LCWZ28"},
    {F::LAEnable, "LAEnable", "WizLC17", K::Check, 6, 0, "lblscreen6lbl3", "LCWZ29"},
    {F::SetpointSelect, "SetpointSelect", "WizLC18", K::List, 7, 0, "lblscreen7lbl1", "LCWZ31"},
    {F::Setpoint1, "Setpoint1", "WizLC19", K::Number, 7, 0, "lblscreen7lbl2", "LCWZ32"},
    {F::Setpoint2, "Setpoint2", "WizLC20", K::Number, 7, 0, "lblscreen7lbl3", "LCWZ33"},
    {F::SetpointRampRate, "SetpointRampRate", "WizLC21", K::Number, 7, 0, "lblscreen7lbl4", "LCWZ34"},
    {F::TurnOff, "TurnOff", nullptr, K::Check, 7, 0, "TurnOff", "LCWZ35"},
    {F::AutoPretune, "AutoPretune", "WizLC22", K::Check, 8, 0, "lblscreen8lbl1", "LCWZ37"},
    {F::AutoEasyTune, "AutoEasyTune", "WizLC23", K::Check, 8, 0, "lblscreen8lbl2", "LCWZ38"},
    {F::ManuallyTune, "ManuallyTune", nullptr, K::Check, 8, 0, "lblscreen8lbl3", "LCWZ39"},
    {F::PBand1, "PBand1", "WizLC24", K::Number, 9, 0, "lblscreen9lbl1", "LCWZ41"},
    {F::PBand2, "PBand2", "WizLC25", K::Number, 9, 0, "lblscreen9lbl2", "LCWZ42"},
    {F::Reset, "Reset", "WizLC26", K::Number, 9, 0, "lblscreen9lbl3", "LCWZ43"},
    {F::Rate, "Rate", "WizLC27", K::Number, 9, 0, "lblscreen9lbl4", "LCWZ44"},
    {F::Bias, "Bias", "WizLC28", K::Number, 9, 0, "lblscreen9lbl5", "LCWZ45"},
};
static_assert(std::size(Fields) == LoopFieldCount);

// The description of screens 1 to 10.
const char* const DescriptionKeys[] = {"LCWZ4",  "LCWZ13", "LCWZ18", "LCWZ23", "LCWZ26",
                                       "LCWZ30", "LCWZ36", "LCWZ40", "LCWZ46", "LCWZ47"};

const QString Location = QStringLiteral("ErrLoopConfigWizardsScreenChangeHandler");

// Runs a handler under its trap: a failure is reported under `location`.
template <class Fn>
void trapped(const QString& location, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, location);
    }
}

coll_Descriptor& workingSet()
{
    DescriptorCollectionPtr& set = WorkingSetOf(WizardSet::Loop);
    if (!set)
        throw Failure::objectRequired();
    return *set;
}

// The item of `info` for loop k as a match in the working set.
WizardItemMatch findItem(const LoopFieldInfo& info, int loop)
{
    return FindWizardItemIn(workingSet(), QString::fromLatin1(info.item), LoopItemInstance(info, loop));
}

// The check box state a fill shows for a stored text.
bool tickedFor(F f, const QString& value)
{
    switch (f) {
    case F::Alarm1inhibit:
    case F::Alarm2Inhibit: return value == QLatin1String("On");
    case F::AutoEasyTune: return value != QLatin1String("Off");
    default: return value != QLatin1String("Disabled"); // LAEnable, AutoPretune
    }
}

// The text a click stores.
QString textFor(F f, bool ticked)
{
    switch (f) {
    case F::Alarm1inhibit:
    case F::Alarm2Inhibit:
    case F::AutoEasyTune: return ticked ? QStringLiteral("On") : QStringLiteral("Off");
    default: return ticked ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
    }
}

bool numberIsZero(const QString& text) { return IsNumber(text) && ToDouble(text) == 0; }

// The text a number box shows for a stored value.
QString boxText(F f, const QString& value)
{
    return (f == F::PBand1 || f == F::PBand2) ? OneDecimalText(value) : value;
}

// An edit of a field means the same in every loop it goes to: what it would
// mean in a pass over that loop alone. There a control left as it shows the
// loop's value stores nothing, so a loop whose value the control would show
// as `text` (a list entry, a box text, a check box's state) takes nothing.
bool holdsAlready(F f, const clsDescriptor& d, const QString& text)
{
    switch (InfoOf(f).kind) {
    case K::Check: return tickedFor(f, d.default_value) == tickedFor(f, text);
    case K::Number: return boxText(f, d.default_value) == text;
    case K::List: return d.default_value == text;
    }
    return false;
}

// Two stored texts hold the same value: the same text, or numbers of the
// same value ("2.0" and "2").
bool sameValue(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString& mark = LocaleSeparator();
    return IsNumber(a, mark) && IsNumber(b, mark) && ReadAsNumber(a, mark) == ReadAsNumber(b, mark);
}

// The caption of a field without its closing colon ("Range high").
QString captionOf(const LoopFieldInfo& info)
{
    QString text = LangText(QString::fromLatin1(info.labelKey)).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The descriptor at 1-based position p of the set, or null.
DescriptorPtr at(coll_Descriptor& set, qint32 p) { return p >= 1 && p <= set.Count() ? set.Item(p) : nullptr; }

// Names the values of `lines` in one message, after the loops a pick did
// not reach (`unreached`, one line each) and the values the edit replaced
// and kept (`replaced`: EditedValuesMessage); false when there are none.
bool nameValuesOutside(const QString& lead, const QStringList& lines, const QString& replaced = QString(),
                       const QStringList& unreached = {})
{
    QStringList blocks = unreached;
    if (!replaced.isEmpty())
        blocks << replaced;
    if (!lines.isEmpty())
        blocks << lead + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    if (blocks.isEmpty())
        return false;
    Prompt::msgBox(blocks.join(QStringLiteral("\r\n")), Prompt::OKOnly | Prompt::Exclamation);
    return true;
}

// The line that names a loop a list pick (or a check box click) did not
// reach: its list has no such entry, or none it may hold. The loop keeps its
// entry, as a loop that cannot hold a typed number keeps its value.
QString notOfferedLine(const LoopFieldInfo& info, int loop, const QString& text, const QString& kept)
{
    return QStringLiteral("%1: %2 does not offer %3; it keeps %4.")
        .arg(LangText(QStringLiteral("LCWZ%1").arg(4 + loop)), captionOf(info), text, kept);
}

const QString KeptOutside = QStringLiteral(
    "After this change these values lie outside their limits. They were kept as they are; change them before you go "
    "on.");
const QString StillOutside = QStringLiteral("These values lie outside their limits; change them before you go on.");
const QString NoLoopForPass = QStringLiteral("No loop is ticked. Tick the loops to configure, then press Next.");
const QString NoLoopForLaterPass = QStringLiteral(
    "No loop is ticked. Tick a loop for this pass and go on to its last screen, where Finish keeps every pass; Cancel "
    "closes the wizard and drops every pass.");

} // namespace

const LoopFieldInfo& InfoOf(LoopField field) { return Fields[static_cast<int>(field)]; }

QVector<LoopField> FieldsOfScreen(int screen)
{
    QVector<LoopField> out;
    for (const LoopFieldInfo& i : Fields)
        if (i.screen == screen)
            out << i.field;
    return out;
}

qint16 LoopItemInstance(const LoopFieldInfo& info, int loop)
{
    const int k = loop - 1;
    return static_cast<qint16>(info.alarm == 0 ? k : 2 * k + (info.alarm - 1));
}

QString OneDecimalText(const QString& text)
{
    if (!IsNumber(text))
        return text;
    const double v = ToDouble(text);
    const double r = std::round(v * 10) / 10; // halves away from zero
    QString out = QString::number(r, 'f', 1);
    if (out == QLatin1String("-0.0"))
        out = QStringLiteral("0.0");
    return out.replace(QLatin1Char('.'), LocaleSeparator());
}

DescriptorPtr LoopWizardModel::itemOf(LoopField f, int loop) const
{
    const LoopFieldInfo& info = InfoOf(f);
    if (!info.item)
        return nullptr;
    return findItem(info, loop).descriptor;
}

// ---------------------------------------------------------------------------
// Opening

bool LoopWizardModel::Load(const QString& nodeKey)
{
    run_.reset();
    try {
        LoopSelected.fill(0);
        loopTicked.fill(false);
        loopTicked[1] = true;
        // The designed state of the loop boxes: box 1 enabled.
        loopEnabled.fill(false);
        loopEnabled[1] = true;
        if (!LoadWizardAddressBuffer())
            return false;
        ScreenNumber = 1;
        FilledUpTo = 0;
        CurrentLoop = 0;
        LoopSelected[1] = 1;
        slot = State().CurrentSlot;
        const qsizetype cut = nodeKey.indexOf(QLatin1Char('_'));
        if (cut < 0 || nodeKey.size() < 7 || !nodeKey.at(6).isDigit())
            throw Failure::invalidArgument();
        WizardModuleId = nodeKey.left(cut);
        LoopCount = nodeKey.mid(6, 1);
        DispChkLoops(LoopCount.toInt());
        field(F::ManuallyTune).enabled = false;
        if (!LoadLoopWizardWorkingSet())
            return false;
        noteBuilt();
        DispChkLoops(LoopCount.toInt());
        ScreenChange();
        return true;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoopConfigWizardFormLoad"));
        return false;
    }
}

void LoopWizardModel::noteBuilt()
{
    builtSet_ = WorkingSetOf(WizardSet::Loop);
    built_.clear();
    edited_.clear();
    if (!builtSet_)
        return;
    for (qint32 p = 1; p <= builtSet_->Count(); ++p) {
        const DescriptorPtr d = builtSet_->Item(p);
        built_.insert(d.get(), {d->default_value, d->raw_Value, d->maximum_value, d->minimum_value});
    }
}

void LoopWizardModel::DispChkLoops(int count)
{
    if (count < 1 || count > 4)
        return;
    for (int k = 1; k <= 4; ++k)
        loopEnabled[k] = k <= count;
}

// ---------------------------------------------------------------------------
// Screens

void LoopWizardModel::ScreenChange()
{
    trapped(Location, [this] {
        caption = LangText(QStringLiteral("LCWZ1"));
        labels[QStringLiteral("cmdCalibPrev")] = LangText(QStringLiteral("COMM4"));
        labels[QStringLiteral("cmdCalibNext")] = LangText(QStringLiteral("COMM10"));
        labels[QStringLiteral("cmdCalibCancel")] = LangText(QStringLiteral("COMM2"));
        labels[QStringLiteral("cmdCalibHelp")] = LangText(QStringLiteral("COMM5"));
        labels[QStringLiteral("cmdCalibFinish")] = LangText(QStringLiteral("COMM15"));
        if (ScreenNumber < 1 || ScreenNumber > 10)
            return;
        showScreen(ScreenNumber);
    });
}

bool LoopWizardModel::loopCheck() const
{
    for (int k = 1; k <= 4; ++k)
        if (loopEnabled[k] && loopTicked[k])
            return true;
    return false;
}

bool LoopWizardModel::noLoopForPass() const { return FilledUpTo < 2 && !loopCheck(); }

void LoopWizardModel::showScreen(int screen)
{
    if (screen == 10) {
        description = LangText(QString::fromLatin1(DescriptionKeys[9]));
        endOfPass();
        return;
    }
    if (screen == 2 && noLoopForPass()) {
        ScreenNumber -= 1; // no loop chosen: screen 1 stays
        return;
    }
    if (screen == 2) {
        for (int k = 4; k >= 1; --k)
            if (loopEnabled[k] && loopTicked[k])
                CurrentLoop = k;
    }
    backEnabled = screen != 1;
    if (screen >= 8)
        nextEnabled = true;
    finishEnabled = false;
    if (screen == 1) {
        for (int k = 1; k <= 4; ++k)
            labels[QStringLiteral("chkloop%1").arg(k)] = LangText(QStringLiteral("LCWZ%1").arg(4 + k));
        labels[QStringLiteral("lblCalib1")] = LangText(QStringLiteral("LCWZ2"));
    }
    for (const LoopField f : FieldsOfScreen(screen)) {
        const LoopFieldInfo& info = InfoOf(f);
        labels[QString::fromLatin1(info.labelName)] = LangText(QString::fromLatin1(info.labelKey));
    }
    description = LangText(QString::fromLatin1(DescriptionKeys[screen - 1]));
    if (screen == 1) {
        if (ScreenNumber > FilledUpTo)
            FilledUpTo += 1;
        return;
    }
    if (ScreenNumber < FilledUpTo)
        return;
    fillScreen(screen);
    FilledUpTo += 1;
}

void LoopWizardModel::fillScreen(int screen)
{
    ModuleFiles files(WizardModuleId);
    const QVector<LoopField> list = FieldsOfScreen(screen);
    for (const LoopField f : list)
        if (InfoOf(f).kind == K::List)
            field(f).entries.clear();
    for (const LoopField f : list) {
        const LoopFieldInfo& info = InfoOf(f);
        if (f == F::PBand2) {
            // The box edits the loops that have a second band, whichever
            // loop is shown; it is off only where none of them has one.
            const QVector<int> loops = editedLoops();
            field(f).enabled =
                loops.isEmpty() || std::any_of(loops.cbegin(), loops.cend(), [&](int k) { return takesEdit(f, k); });
        }
        if (!info.item)
            continue;
        const DescriptorPtr d = itemOf(f, CurrentLoop);
        if (!d)
            continue; // the module lacks the record: the control keeps what it shows
        // A box or list shows a value only where the loops it edits agree;
        // where they differ it shows none, so that no loop's value passes
        // for another's.
        const bool agree = loopsAgree(f);
        LoopFieldState& s = field(f);
        switch (info.kind) {
        case K::List: {
            const ValueListIndex* lists = files.valueLists();
            if (lists)
                for (const ValueListEntry& e : lists->entries(QString::number(d->Record_number)))
                    s.entries << e.description;
            s.text = agree && s.entries.contains(d->default_value) ? d->default_value : QString();
            break;
        }
        case K::Number:
            if (!agree)
                s.text.clear();
            else
                s.text = boxText(f, d->default_value);
            break;
        case K::Check: s.checked = tickedFor(f, d->default_value); break;
        }
        if (f == F::SetpointRampRate) {
            // A rate of 0 is ramping turned off (the module holds it with
            // the record's decimal places, "0.0").
            field(F::TurnOff).checked = numberIsZero(s.text);
            s.enabled = !field(F::TurnOff).checked;
        }
    }
}

QVector<int> LoopWizardModel::editedLoops() const
{
    QVector<int> loops;
    for (int k = 1; k <= 4; ++k)
        if (LoopSelected[k] == 1)
            loops << k;
    return loops;
}

bool LoopWizardModel::takesEdit(LoopField f, int loop) const
{
    if (f != F::PBand2)
        return true;
    // On/off control has no second band.
    const DescriptorPtr type = itemOf(F::ControlType, loop);
    return !(type && numberIsZero(type->raw_Value));
}

bool LoopWizardModel::loopsAgree(LoopField f) const
{
    const DescriptorPtr shown = itemOf(f, CurrentLoop);
    if (!shown)
        return true;
    for (const int k : editedLoops())
        if (const DescriptorPtr d = itemOf(f, k); d && !sameValue(d->default_value, shown->default_value))
            return false;
    return true;
}

void LoopWizardModel::endOfPass()
{
    nextEnabled = true;
    backEnabled = true;
    finishEnabled = true;
    if (CurrentLoop >= 1 && CurrentLoop <= 4) {
        loopEnabled[CurrentLoop] = false;
        for (int j = CurrentLoop + 1; j <= 4; ++j)
            if (loopTicked[j])
                loopEnabled[j] = false;
    }
    if (!loopEnabled[1] && !loopEnabled[2] && !loopEnabled[3] && !loopEnabled[4])
        nextEnabled = false;
    FilledUpTo += 1;
}

// The number boxes of a screen (every screen's when 0) whose value lies
// outside its limits in one of the loops, one line each: "Loop 1: Setpoint
// 1 950 (limits -200 to 400)". A change of a loop's sensor or units keeps
// its setpoints and alarm values as they are.
QStringList LoopWizardModel::valuesOutside(const QVector<int>& loops, int screen) const
{
    QStringList lines;
    for (const int k : loops)
        for (const LoopFieldInfo& info : Fields) {
            if (info.kind != K::Number || (screen != 0 && info.screen != screen))
                continue;
            if (const DescriptorPtr d = itemOf(info.field, k); d && ValueOutsideLimits(*d))
                lines << QStringLiteral("%1: %2 %3 (limits %4)")
                             .arg(LangText(QStringLiteral("LCWZ%1").arg(4 + k)), captionOf(info), d->default_value,
                                  LimitsText(*d));
        }
    return lines;
}

void LoopWizardModel::Next()
{
    // A screen that holds a value outside its limits in a loop of the pass
    // is not left forward until the value is changed.
    if (ScreenNumber >= 2 && ScreenNumber <= 9
        && nameValuesOutside(StillOutside, valuesOutside(editedLoops(), ScreenNumber)))
        return;
    // A pass needs a loop: screen 1 stays, and says so. After a pass (its
    // loops are retired) Back and Finish are off here: the next pass must
    // be made or every pass dropped.
    if (ScreenNumber == 1 && noLoopForPass()) {
        bool laterPass = false;
        for (int k = 1; k <= LoopCount.toInt() && k <= 4; ++k)
            laterPass = laterPass || !loopEnabled[k];
        Prompt::msgBox(laterPass ? NoLoopForLaterPass : NoLoopForPass, Prompt::OKOnly | Prompt::Exclamation);
        return;
    }
    ScreenNumber += 1;
    if (ScreenNumber == 11) {
        run_.reset(); // a new pass edits other loops
        ScreenNumber = 1;
        FilledUpTo = 0;
        // A new pass: the retired loops take no more edits.
        for (int k = 1; k <= 4; ++k)
            if (!loopEnabled[k])
                LoopSelected[k] = 0;
    }
    ScreenChange();
}

void LoopWizardModel::Back()
{
    ScreenNumber -= 1;
    FilledUpTo -= 1;
    if (ScreenNumber == 9 && (field(F::AutoPretune).checked || field(F::AutoEasyTune).checked)) {
        ScreenNumber -= 1;
        FilledUpTo -= 1;
    }
    ScreenChange();
}

void LoopWizardModel::refill()
{
    FilledUpTo -= 1;
    ScreenChange();
}

// ---------------------------------------------------------------------------
// Editors

void LoopWizardModel::loopClicked(int loop, bool ticked)
{
    if (loop < 1 || loop > 4 || !loopEnabled[loop])
        return;
    if (loopTicked[loop] != ticked)
        run_.reset(); // a change of the loops ends a run of picks in a list
    loopTicked[loop] = ticked;
    LoopSelected[loop] = ticked ? 1 : 0;
}

// Stores `text` into the field's item of every selected loop through the
// value-edit path (range, normalisation, list code, relation update), each
// loop as a pass over it alone would: a loop that already holds it takes
// nothing. Answers the loop whose value the control shows afterwards: one
// the text was stored to (the shown loop when it is one of them); when every
// loop refused it, one the control edits; 0 when it edits none.
int LoopWizardModel::editLoops(LoopField f, const QString& text)
{
    const LoopFieldInfo& info = InfoOf(f);
    ValueEditContext context = WorkingSetEditContext(WizardSet::Loop, slot);
    int stored = 0, refused = 0;
    for (int k = 1; k <= 4; ++k) {
        if (LoopSelected[k] != 1)
            continue;
        const WizardItemMatch m = findItem(info, k);
        if (!m || holdsAlready(f, *m.descriptor, text))
            continue;
        const ValueEditResult r = EditParameterValue(context, m.descriptor->Record_number, text);
        const bool ok = r.ok();
        if (ok)
            edited_.insert(m.descriptor.get());
        else
            unreached_ << notOfferedLine(info, k, text, m.descriptor->default_value);
        replaced_ += r.replaced;
        kept_ += r.kept;
        int& pick = ok ? stored : refused;
        if (pick == 0 || k == CurrentLoop)
            pick = k;
    }
    return stored != 0 ? stored : refused;
}

// Stores a number typed into a box into every selected loop, or into none:
// a text that one of them cannot hold is refused for all of them, and when
// it lies outside that loop's own limits a message names the loop and its
// range. A loop whose box alone would show the text already takes nothing,
// as in a pass over it alone. Answers the loop whose stored value the box
// shows (the shown loop when it is one of them), 0 when nothing was stored;
// `edits` tells whether the box edits any loop at all.
int LoopWizardModel::editNumber(LoopField f, const QString& text, bool& edits)
{
    const LoopFieldInfo& info = InfoOf(f);
    ValueEditContext context = WorkingSetEditContext(WizardSet::Loop, slot);
    QVector<QPair<int, qint32>> targets; // loop, record number
    int holding = 0;
    for (const int k : editedLoops()) {
        const WizardItemMatch m = findItem(info, k);
        if (!m || !takesEdit(f, k))
            continue;
        if (holdsAlready(f, *m.descriptor, text)) {
            holding = k;
            continue;
        }
        const ValueEditResult r = PrepareValueEdit(context, m.descriptor->Record_number, text);
        if (!r.ok()) {
            if (r.status == ValueEditStatus::OutOfRange)
                Prompt::msgBox(QStringLiteral("%1: %2 takes values from %3 to %4; %5 was not stored.")
                                   .arg(LangText(QStringLiteral("LCWZ%1").arg(4 + k)), captionOf(info), r.minimum,
                                        r.maximum, text.trimmed()),
                               Prompt::OKOnly | Prompt::Exclamation);
            else if (r.status == ValueEditStatus::Unsavable)
                Prompt::msgBox(
                    QStringLiteral("%1: %2").arg(LangText(QStringLiteral("LCWZ%1").arg(4 + k)), ValueEditMessage(r)),
                    Prompt::OKOnly | Prompt::Exclamation);
            edits = true;
            return 0;
        }
        targets.push_back({k, m.descriptor->Record_number});
    }
    edits = !targets.isEmpty() || holding != 0;
    int stored = 0;
    for (const auto& [k, record] : targets) {
        const ValueEditResult r = EditParameterValue(context, record, text);
        if (!r.ok())
            continue;
        run_.reset(); // a stored value ends a run of picks in a list
        edited_.insert(r.descriptor.get());
        replaced_ += r.replaced;
        kept_ += r.kept;
        if (stored == 0 || k == CurrentLoop)
            stored = k;
    }
    return stored != 0 ? stored : holding;
}

void LoopWizardModel::numberLeft(LoopField f, const QString& text)
{
    replaced_.clear();
    kept_.clear();
    trapped(QStringLiteral("ErrLoopConfigWizard%1LostFocusHandler").arg(QString::fromLatin1(InfoOf(f).name)), [&] {
        // A box left as it was shown stores nothing: looking at a screen
        // changes no loop, and a box that shows no value (its loops differ)
        // puts none of them onto the others.
        if (text == field(f).text)
            return;
        bool edits = false;
        const int shown = editNumber(f, text, edits);
        // The box shows what was stored for a loop it edits, never another
        // loop's value, so that an accepted value does not look refused;
        // after a refusal it shows again what it showed. With no loop to
        // edit it keeps the text.
        if (const DescriptorPtr d = shown != 0 ? itemOf(f, shown) : nullptr)
            field(f).text = d->default_value;
        else if (!edits)
            field(f).text = text;
    });
    nameValuesOutside(KeptOutside, {}, EditedValuesMessage(slot, replaced_, kept_));
}

void LoopWizardModel::startRun(LoopField f)
{
    PickRun v {f, field(f).text, {}, edited_};
    v.held.reserve(workingSet().Count());
    for (const DescriptorPtr& d : workingSet())
        v.held.push_back(*d);
    run_ = std::move(v);
}

void LoopWizardModel::listLeft(LoopField f, const QString& text)
{
    QStringList kept; // values the edit left outside their limits
    replaced_.clear();
    kept_.clear();
    unreached_.clear();
    trapped(QStringLiteral("ErrLoopConfigWizard%1LostFocusHandler").arg(QString::fromLatin1(InfoOf(f).name)), [&] {
        // Looking changes nothing: another list left on the entry it
        // shows lets the run of picks go on; a change of it ends the run.
        if (run_ && run_->field != f && text != field(f).text)
            run_.reset();
        else if (run_ && text != field(f).text) {
            // A further pick of the run: the loops back as the run found
            // them, then the pick made on them.
            qsizetype i = 0;
            for (const DescriptorPtr& d : workingSet())
                if (i < run_->held.size())
                    *d = run_->held[i++];
            edited_ = run_->edited;
            field(f).text = run_->shown;
        }
        // A list left on the entry it showed stores nothing (an input type
        // chosen again would otherwise work the range out anew from the
        // sensor, over the module's own range).
        if (text == field(f).text)
            return;
        if (!run_)
            startRun(f);
        field(f).text = text;
        const QStringList before = valuesOutside(editedLoops(), 0);
        if (f == F::InputType)
            editInputType(text);
        else if (f == F::Units)
            editUnits(text);
        else
            editLoops(f, text);
        kept = valuesOutside(editedLoops(), 0);
        kept.removeIf([&before](const QString& line) { return before.contains(line); });
    });
    refill();
    nameValuesOutside(KeptOutside, kept, EditedValuesMessage(slot, replaced_, kept_), unreached_);
}

void LoopWizardModel::editInputType(const QString& text)
{
    const LoopFieldInfo& info = InfoOf(F::InputType);
    ValueEditContext context = WorkingSetEditContext(WizardSet::Loop, slot);
    for (int k = 1; k <= 4; ++k) {
        if (LoopSelected[k] != 1)
            continue;
        // A loop that has the sensor already keeps its range: chosen again it
        // would be worked out anew from the sensor.
        const WizardItemMatch m = findItem(info, k);
        if (!m || holdsAlready(F::InputType, *m.descriptor, text))
            continue;
        const ValueEditResult r = EditParameterValue(context, m.descriptor->Record_number, text);
        if (!r.ok()) {
            unreached_ << notOfferedLine(info, k, text, m.descriptor->default_value);
            continue;
        }
        edited_.insert(m.descriptor.get());
        replaced_ += r.replaced;
        kept_ += r.kept;
        refreshLoopLimits(k, *context.files);
    }
}

// After loop k's sensor or units changed: the limits of its records that
// name other records (a setpoint names the range's) are worked out again in
// the set, so that what is typed for the loop is checked against its new
// range. The range records keep what the change gave them (a conversion to
// Fahrenheit included).
void LoopWizardModel::refreshLoopLimits(int k, ModuleFiles& files)
{
    const DriverDocument* driver = files.driver();
    if (!driver)
        return;
    const DescriptorPtr high = itemOf(F::rangemax, k), low = itemOf(F::rangemin, k);
    QStringList records;
    for (const DescriptorPtr& d : workingSet()) {
        // Alarms have two instances per loop, the other classes one.
        const int owner = d->Class == 4 ? d->Instance / 2 + 1 : d->Instance + 1;
        if (owner != k || d == high || d == low)
            continue;
        const QString number = QString::number(d->Record_number);
        const auto& nodes = driver->recordsNumbered(number);
        if (nodes.isEmpty())
            continue;
        const QString maximum = QString::fromUtf8(nodes.first().child("Maximum_Value").text().get());
        const QString minimum = QString::fromUtf8(nodes.first().child("Minimum_Value").text().get());
        if (maximum.contains(QLatin1Char('#')) || minimum.contains(QLatin1Char('#')))
            records << number;
    }
    UpdateWorkingSetLimits(WizardSet::Loop, slot, records, files);
}

void LoopWizardModel::editUnits(const QString& text)
{
    const LoopFieldInfo& info = InfoOf(F::Units);
    coll_Descriptor& set = workingSet();
    ValueEditContext context = WorkingSetEditContext(WizardSet::Loop, slot);
    ModuleFiles& files = *context.files;
    for (int k = 1; k <= 4; ++k) {
        if (LoopSelected[k] != 1)
            continue;
        const WizardItemMatch m = findItem(info, k);
        if (!m || holdsAlready(F::Units, *m.descriptor, text))
            continue;
        const qint32 q = m.position;
        const DescriptorPtr input = at(set, q - 1), high = at(set, q + 1), low = at(set, q + 2);
        if (!low || !LoopRangeAt(set, 1, set.Count(), q))
            continue;
        const LoopUnits from = LoopUnitsOf(m.descriptor->default_value), to = LoopUnitsOf(text);
        // The units record's own relations are not run: the range is
        // converted, not worked out again from the sensor. What the
        // conversion replaced and what it kept come back with the edit.
        context.updateRelations = [this, k, from, to, input, high, low, &files](const clsDescriptor&) {
            // The range's values go to the new units; its limits are the
            // driver's for the new units, worked out after.
            if (ReadInDegrees(*input) && from != to && from != LoopUnits::Other && to != LoopUnits::Other) {
                const bool toFahrenheit = to == LoopUnits::Fahrenheit;
                ConvertRangeValue(*high, toFahrenheit);
                ConvertRangeValue(*low, toFahrenheit);
            }
            // The range's limits are the driver's for the sensor, in the
            // units now stored (never the old limits converted).
            UpdateWorkingSetLimits(WizardSet::Loop, slot,
                                   {QString::number(high->Record_number), QString::number(low->Record_number)}, files);
            for (const DescriptorPtr& d : {high, low})
                UpdateWorkingSetRelations(WizardSet::Loop, slot, QString::number(d->Record_number), files);
            refreshLoopLimits(k, files);
        };
        const ValueEditResult r = EditParameterValue(context, m.descriptor->Record_number, text);
        if (!r.ok()) {
            // No such entry: nothing changes for this loop, and it is named.
            unreached_ << notOfferedLine(info, k, text, m.descriptor->default_value);
            continue;
        }
        edited_.insert(m.descriptor.get());
        replaced_ += r.replaced;
        kept_ += r.kept;
    }
}

void LoopWizardModel::checkClicked(LoopField f, bool ticked)
{
    run_.reset(); // a click changes the box: it ends a run of picks in a list
    replaced_.clear();
    kept_.clear();
    unreached_.clear();
    trapped(QStringLiteral("ErrLoopConfigWizard%1ClickHandler").arg(QString::fromLatin1(InfoOf(f).name)), [&] {
        field(f).checked = ticked;
        if (f == F::TurnOff) {
            field(F::SetpointRampRate).enabled = !ticked;
            return;
        }
        if (!InfoOf(f).item)
            return;
        if (ticked && (f == F::AutoPretune || f == F::AutoEasyTune)) {
            // The two tuning modes exclude each other: in every loop that has
            // the other one on, whatever the shown loop has, it goes off
            // first.
            const F other = f == F::AutoPretune ? F::AutoEasyTune : F::AutoPretune;
            field(other).checked = false;
            editLoops(other, textFor(other, false));
        }
        editLoops(f, textFor(f, ticked));
    });
    nameValuesOutside(KeptOutside, {}, EditedValuesMessage(slot, replaced_, kept_), unreached_);
}

// ---------------------------------------------------------------------------
// Finish

namespace {

struct FinishCopy {
    DescriptorPtr from, to;
    bool limits;
    bool copy; // false: the live record stands as it is
};

// The live counterpart of a working record, checked: within the slot's
// range and of the same record number.
DescriptorPtr liveCounterpart(qint16 slot, const clsDescriptor& w)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = Slots().SlotLastDescriptor[slot];
    coll_Descriptor& live = LiveDescriptors();
    if (first < 1 || last > live.Count() || first > last)
        return nullptr;
    const qint32 p = first + w.Record_number - live.Item(first)->Record_number;
    if (p < first || p > last)
        return nullptr;
    const DescriptorPtr l = live.Item(p);
    return l->Record_number == w.Record_number ? l : nullptr;
}

// The order in which Finish copies the 28 items.
const LoopField FinishOrder[] = {F::InputType,        F::Units,          F::rangemax,     F::rangemin,
                                 F::Alarm1Type,       F::Alarm1inhibit,  F::Alarm2Type,   F::Alarm2Inhibit,
                                 F::Alarm1Value,      F::Alarm1Hyst,     F::Alarm2Value,  F::Alarm2Hyst,
                                 F::ControlOutput,    F::ControlType,    F::PSBreak,      F::PPOutput,
                                 F::LAEnable,         F::SetpointSelect, F::Setpoint1,    F::Setpoint2,
                                 F::SetpointRampRate, F::AutoPretune,    F::AutoEasyTune, F::PBand1,
                                 F::PBand2,           F::Reset,          F::Rate,         F::Bias};
static_assert(std::size(FinishOrder) == 28);

// The values a copy of `from` carries hold the same as the given ones.
bool sameCopiedValues(const clsDescriptor& from, const QString& value, const QString& raw, const QString& maximum,
                      const QString& minimum, bool limits)
{
    return sameValue(from.default_value, value) && sameValue(from.raw_Value, raw)
           && (!limits || (sameValue(from.maximum_value, maximum) && sameValue(from.minimum_value, minimum)));
}

} // namespace

bool LoopWizardModel::Finish()
{
    run_.reset(); // Finish ends a run of picks in a list
    WizardBusyPointer busy;
    // Every check first: a fault copies nothing.
    QVector<FinishCopy> copies;
    QString fault;
    try {
        for (const LoopField f : FinishOrder)
            WizardItemAddress(QString::fromLatin1(InfoOf(f).item)); // throws for a missing or bad address
        const int loops = LoopCount.toInt();
        for (int k = 1; k <= loops && k <= 4; ++k) {
            if (!loopTicked[k])
                continue;
            for (const LoopField f : FinishOrder) {
                const WizardItemMatch m = findItem(InfoOf(f), k);
                if (!m)
                    continue; // the module has no such record
                const DescriptorPtr live = liveCounterpart(slot, *m.descriptor);
                if (!live) {
                    fault = QStringLiteral("record %1 is not part of the module").arg(m.descriptor->Record_number);
                    break;
                }
                // The range carries its limits; so does an item whose limits
                // the wizard worked out again (a setpoint after a change of
                // its loop's sensor or units).
                const auto built = built_.constFind(m.descriptor.get());
                const bool limits = f == F::rangemax || f == F::rangemin
                                    || (built != built_.constEnd()
                                        && (!sameValue(m.descriptor->maximum_value, built->maximum)
                                            || !sameValue(m.descriptor->minimum_value, built->minimum)));
                // Only what the wizard changed, and only where it differs
                // from the module's value.
                const bool changed = edited_.contains(m.descriptor.get()) || built == built_.constEnd()
                                     || !sameCopiedValues(*m.descriptor, built->value, built->raw, built->maximum,
                                                          built->minimum, limits);
                const bool copy = changed
                                  && !sameCopiedValues(*m.descriptor, live->default_value, live->raw_Value,
                                                       live->maximum_value, live->minimum_value, limits);
                copies.push_back({m.descriptor, live, limits, copy});
            }
            if (!fault.isEmpty())
                break;
        }
    } catch (const Failure& e) {
        fault = e.description();
    } catch (const std::exception& e) {
        fault = QString::fromUtf8(e.what());
    }
    if (!fault.isEmpty()) {
        Prompt::msgBox(QStringLiteral("The loop settings cannot be applied (%1). Nothing was changed.").arg(fault),
                       Prompt::OKOnly | Prompt::Exclamation);
        return false;
    }
    // No ticked loop ends with a value outside its limits unseen: the
    // screens that hold one are not left forward, and Finish checks again.
    QVector<int> ticked;
    for (int k = 1; k <= LoopCount.toInt() && k <= 4; ++k)
        if (loopTicked[k])
            ticked << k;
    if (nameValuesOutside(StillOutside, valuesOutside(ticked, 0)))
        return false;
    // Nothing changed: the module stays as it is, relations and all.
    if (std::none_of(copies.cbegin(), copies.cend(), [](const FinishCopy& c) { return c.copy; }))
        return true;
    // All or nothing: a failure while copying puts the module's records back.
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = Slots().SlotLastDescriptor[slot];
    QVector<clsDescriptor> before;
    for (qint32 p = first; p <= last; ++p)
        before << *LiveDescriptors().Item(p);
    ModuleFiles files(Slots().SlotModuleType[slot]);
    try {
        // Each copied record's relations are recomputed right after its
        // copy, in its own loop, so that what it names follows it. A record
        // that is not copied keeps the module's value and has nothing
        // recomputed: a loop ticked and left alone ends as it began (its
        // input type would otherwise rewrite its range with the sensor's).
        for (const FinishCopy& c : copies) {
            if (!c.copy)
                continue;
            c.to->default_value = c.from->default_value;
            c.to->raw_Value = c.from->raw_Value;
            if (c.limits) {
                c.to->maximum_value = c.from->maximum_value;
                c.to->minimum_value = c.from->minimum_value;
            }
            RecomputeRelations(slot, QString::number(c.to->Record_number), files);
        }
    } catch (const std::exception&) {
        for (qint32 p = first; p <= last; ++p)
            *LiveDescriptors().Item(p) = before[p - first];
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoopConfigWizardcmdCalibFinishClickHandler"));
        return false;
    }
    Flags().ConfigurationModified = true;
    return true;
}
