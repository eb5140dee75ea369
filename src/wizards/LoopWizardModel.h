#pragma once
// The loop configuration wizard without its window. Ten screens over the
// loops (one to four) of one loop module: screen 1 chooses the loops of a
// pass, screens 2 to 9 show and edit the settings of the pass's first loop,
// screen 10 ends the pass. The working set (LoopWizardWorkingSet) is a copy
// of the module's records, every loop with its own values and the limits of
// its own input type and units. Every edit goes to each selected loop of the
// set through the one value-edit path; Finish copies the ticked loops'
// values into the module's live descriptors.
//
// The model keeps what each control shows (text, list entries, ticked,
// enabled); the window renders that and reports the user's actions back:
// a number box's or list's leaving (numberLeft, listLeft), a check box's
// click (checkClicked), a loop box's click (loopClicked), the buttons.
//
// Rules that differ from a plain reading of the controls:
//  - A screen fill only shows: it never writes the working set, not even
//    when it sets a check box. It shows the first selected loop's values;
//    a box or list whose selected loops hold different values shows none.
//  - A box or list left with the text it showed stores nothing.
//  - An edit means in each selected loop what it would mean in a pass over
//    that loop alone, whatever the shown loop holds: a loop whose control
//    would show the edited text (list entry, box text, check box state)
//    takes nothing, and ticking one tuning mode turns the other off in
//    every loop that has it on.
//  - A list pick goes to every selected loop whose own list offers the
//    entry (each loop's list is its own record's); a loop whose list does
//    not keeps its entry, and one message after the pick names each such
//    loop with the entry it keeps. The list then shows the entry only where
//    the loops hold the same one.
//  - A number box takes a text that is wholly a number in the locale within
//    the limits of every selected loop, each loop's own; otherwise nothing
//    is stored in any of them and the box shows again what it showed. A
//    text outside a loop's limits is refused with a message that names the
//    first such loop and its range. With no loop to edit (none selected)
//    nothing is stored and the box keeps the typed text.
//  - Units: Celsius to Fahrenheit and back convert the range's values, and
//    only when the stored units text is exactly the other unit; the range's
//    limits are the driver's for the sensor in the units stored.
//    After a loop's input type or units changed, the limits of its records
//    that name other records (setpoints name the range's) are worked out
//    again in the set.
//    An input-type change with Fahrenheit units gives the range the
//    sensor's values and limits in Fahrenheit.
//  - A value that an edit's driver relations replace by another (an alarm
//    type sets its alarm value, a sensor its range) takes the driver's
//    value, and one message after the action names each such value with
//    the value before and after; a units switch converts the range alone
//    and the same message names each temperature of the loop it kept as a
//    number (a setpoint, an alarm value), now read in the new units
//    (EditedValuesMessage).
//  - A setpoint or alarm value that a list's edit (a sensor, units, an
//    alarm type) leaves outside its new limits is kept as it is, and one
//    message names each such value of the pass's loops with its limits.
//    Next does not leave a screen that holds one in a loop of the pass (a
//    message names it again), and Finish copies nothing while a ticked loop
//    holds one.
//  - At screen 10 the pass's loops stay selected (Back edits the whole
//    pass); Next to a new pass clears the selection of the retired loops.
//  - Finish checks every item address and live position first; on a fault
//    it reports and copies nothing. It copies only what the wizard changed:
//    an item an editor stored, or one whose values differ from what the
//    opening built (a relation update or a unit conversion rewrote it), and
//    of those only the ones whose values differ from the live ones (as
//    numbers where both are numbers, so "2" does not replace "2.0"). The
//    range items carry their limits, and so does an item whose limits the
//    wizard worked out again after its loop's sensor or units changed. The
//    relations of the copied records alone are recomputed in
//    the module, each in its own loop right after its copy; a loop ticked
//    and left alone ends exactly as it began. A Finish that copied marks
//    the configuration modified; a failure while copying puts the module
//    back.
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "model/Descriptor.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ModuleFiles;

enum class LoopField {
    InputType,
    Units,
    rangemax,
    rangemin, // screen 2
    Alarm1Type,
    Alarm1inhibit,
    Alarm2Type,
    Alarm2Inhibit, // screen 3
    Alarm1Value,
    Alarm1Hyst,
    Alarm2Value,
    Alarm2Hyst, // screen 4
    ControlOutput,
    ControlType, // screen 5
    PSBreak,
    PPOutput,
    LAEnable, // screen 6
    SetpointSelect,
    Setpoint1,
    Setpoint2,
    SetpointRampRate,
    TurnOff, // screen 7
    AutoPretune,
    AutoEasyTune,
    ManuallyTune, // screen 8
    PBand1,
    PBand2,
    Reset,
    Rate,
    Bias, // screen 9
    Count
};
constexpr int LoopFieldCount = static_cast<int>(LoopField::Count);

enum class LoopFieldKind {
    List,
    Number,
    Check
};

// What a field is bound to.
struct LoopFieldInfo {
    LoopField field;
    const char* name; // the control's name
    const char* item; // "WizLC1" ...; null for TurnOff and ManuallyTune
    LoopFieldKind kind;
    int screen;
    int alarm; // 0: instance loop - 1; 1 or 2: that alarm of the loop
    const char* labelName;
    const char* labelKey;
};
const LoopFieldInfo& InfoOf(LoopField field);
// The fields of a screen (2 to 9), in fill order.
QVector<LoopField> FieldsOfScreen(int screen);

// What one control shows.
struct LoopFieldState {
    QString text;        // a box's text, a list's chosen entry ("" none)
    QStringList entries; // a list's entries
    bool checked = false;
    bool enabled = true;
};

// Item instance of loop k (1 to 4) for a field: k - 1, or the loop's alarm
// 1 (2(k - 1)) or alarm 2 (2(k - 1) + 1).
qint16 LoopItemInstance(const LoopFieldInfo& info, int loop);

// The box text of a proportional band: a number in the locale with one
// decimal (halves away from zero); any other text unchanged.
QString OneDecimalText(const QString& text);

class LoopWizardModel {
public:
    // The form's opening for the wizards-tree node `nodeKey` of CurrentSlot:
    // address buffer, loop count, loop boxes, working set, screen 1. False
    // (after its report) when the wizard cannot open; it is then not shown.
    bool Load(const QString& nodeKey);

    // Screen switch for ScreenNumber, with the fill rule. Reports failures.
    void ScreenChange();
    void Next();
    void Back();
    // True when the values were copied and the wizard closes.
    bool Finish();

    // The user's actions.
    void loopClicked(int loop, bool ticked);
    void numberLeft(LoopField field, const QString& text);
    // A pick in a list. A run of picks in one list, from the first pick
    // that changes it up to the next action that changes something (a
    // typed value stored, a change of another list, a loop box or check
    // box clicked, a new pass, Finish), ends as its last pick alone would:
    // each pick of the run is made on the loops as the run found them, so
    // that entries passed on the way (by arrow keys or a second pick) leave
    // nothing behind: a range converted to Celsius and back, or worked out
    // from another sensor and then from the first again. Looking changes
    // nothing: a box or another list left as it was, Next and Back, and
    // where the focus went meanwhile (a message, another window) let the
    // run go on.
    void listLeft(LoopField field, const QString& text);
    void checkClicked(LoopField field, bool ticked);

    // Form fields.
    int ScreenNumber = 1;
    int FilledUpTo = 0;
    int CurrentLoop = 0;
    QString LoopCount;
    QString WizardModuleId;
    std::array<int, 5> LoopSelected {}; // entries 1 to 4
    qint16 slot = 0;

    // Controls.
    std::array<bool, 5> loopTicked {}, loopEnabled {};
    bool backEnabled = false, nextEnabled = true, finishEnabled = false;
    QString caption;                // form caption and title band
    QString description;            // lblCalibText
    QHash<QString, QString> labels; // label or button name -> caption
    std::array<LoopFieldState, LoopFieldCount> fields;
    LoopFieldState& field(LoopField f) { return fields[static_cast<int>(f)]; }
    const LoopFieldState& field(LoopField f) const { return fields[static_cast<int>(f)]; }

    // The working-set item of a field for loop k (null when none).
    DescriptorPtr itemOf(LoopField f, int loop) const;

    void DispChkLoops(int count);

private:
    void showScreen(int screen);
    void fillScreen(int screen);
    void endOfPass();
    bool loopCheck() const;
    // Next does not leave screen 1: no loop is ticked for a pass not yet
    // begun.
    bool noLoopForPass() const;
    int editLoops(LoopField f, const QString& text);
    int editNumber(LoopField f, const QString& text, bool& edits);
    // The loops an edit goes to (selected in this pass), and whether they
    // all hold the same value of a field.
    QVector<int> editedLoops() const;
    bool loopsAgree(LoopField f) const;
    // Whether loop k has the field at all (an on/off loop has no second
    // band): a box edits only the loops that have it.
    bool takesEdit(LoopField f, int loop) const;
    void editInputType(const QString& text);
    void editUnits(const QString& text);
    void refreshLoopLimits(int loop, ModuleFiles& files);
    void refill();
    void noteBuilt();
    QStringList valuesOutside(const QVector<int>& loops, int screen) const;

    // What the opening built, per working record, and the records an
    // editor stored; Finish copies only what differs from the one or is in
    // the other. The set is held so that the keys stay valid.
    struct BuiltValues {
        QString value, raw, maximum, minimum;
    };
    DescriptorCollectionPtr builtSet_;
    QHash<const clsDescriptor*, BuiltValues> built_;
    QSet<const clsDescriptor*> edited_;
    // What the relations of the action under way replaced, and the
    // temperatures a units switch kept as numbers, named after it.
    ReplacedValues replaced_;
    KeptValues kept_;
    // The loops a list pick or a check box click did not reach (their list
    // has no such entry), one line each, named with what they keep in the
    // same message.
    QStringList unreached_;

    struct PickRun {
        LoopField field;
        QString shown;
        QVector<clsDescriptor> held; // the working set, in its order
        QSet<const clsDescriptor*> edited;
    };
    std::optional<PickRun> run_; // the run of picks under way, if any
    void startRun(LoopField field);
};
