#pragma once
// The output configuration wizard without its window. It walks the outputs of
// one loop module, two pages per output: the usage page (what the output is
// used for, and on one-loop modules its type) and a second page chosen by the
// usage - the loop page (the loop it drives and its cycle time) for "Heat
// Power", "Cool Power" and "Bus Power", the alarm page (which alarms of which
// loops switch it) for every other usage.
//
// The choices are kept per output as shown texts and alarm words; only a
// change of output type goes at once into the wizard's working set
// (OutputWizardWorkingSet), where the related records are evaluated again so
// that the lists offer the usages and cycle times the new type allows. Lists
// offer only the value-list entries whose codes lie within the working set's
// limits of their record. Finish stores the choices into the module through
// the one value-edit path, all or nothing.
//
// Every entry point traps its own failures and reports them with its
// location text ("Error In ..."); what it changed before the failure stays.
// The window (src/wizards/forms/OutputConfigurationWizard.h) shows the
// model's state and passes the user's choices back.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

// What the module id tells the wizard (characters counted from 1 at the
// start of the wizard node key, which begins with the module id): character
// 7 is the loop count; a one-loop module has three outputs when character 11
// is a digit other than 0 (two otherwise) and heater-break alarms when
// character 12 is; three-loop modules have six outputs and heater-break
// alarms, four-loop modules six outputs and none.
struct OutputRule {
    int loopCount = 0;
    int heaterBreak = 0; // above 0: the grid's three heater-break rows apply
    int outputCount = 0; // 0: a loop count the wizard does not know
    bool typeList() const { return loopCount == 1; }
    bool known() const { return outputCount > 0; }
};

// A character the rule reads that is no digit (or a key too short to hold
// it) throws a Failure; characters 11 and 12 are read on one-loop modules only.
OutputRule OutputRuleOfKey(const QString& nodeKey);

// The rows of the alarm grid, top to bottom, and the bit each stands for.
enum OutputAlarmRow {
    Alarm1,
    Alarm2,
    LoopAlarm,
    HHBAlarm,
    LHBAlarm,
    SCHBAlarm,
    AlarmRowCount
};
constexpr int AlarmRowBit[AlarmRowCount] = {1, 2, 4, 8, 16, 32};
// The language key of each row's caption (rows 4 and 5 carry 12 and 11).
extern const char* const AlarmRowKey[AlarmRowCount];
constexpr int AlarmColumnCount = 4; // loops 1 to 4

using AlarmColumn = std::array<bool, AlarmRowCount>;

// The word of one grid column: the six boxes as a bit text from the top
// (SCHBAlarm) row down to Alarm1, read by BinToWord. 0 to 63.
QString AlarmWordOfColumn(const AlarmColumn& column);
// The boxes a word sets: rows 1 to 3 from its three lowest bits, rows 4 to 6
// from the next three when the heater-break rows apply (otherwise they stay
// clear); higher bits are not shown. A word that is no whole number throws
// a Failure.
AlarmColumn AlarmColumnOfWord(const QString& word, bool heaterBreakRows);

class OutputWizardModel {
public:
    enum class Page {
        Usage,
        Loop,
        Alarm
    };

    // One drop-down list: its entries and the entry shown ("" none).
    struct List {
        QStringList entries;
        QString shown;
    };

    // The opening: the address buffer loaded anew, the rule from the node
    // key, the per-output choices emptied, the working set copied from the
    // slot, and the usage page of output 1 set up. False when the wizard must
    // not be shown: a module whose loop count is not 1, 3 or 4 is reported
    // (OCWZ30), an address file that does not load by its one message, any
    // other failure with "ErrOutputConfigWizardFormLoad".
    bool open(int slot, const QString& nodeKey);

    int slot() const { return slot_; }
    const QString& moduleId() const { return moduleId_; }
    const OutputRule& rule() const { return rule_; }
    int outputNumber() const { return outputNumber_; }
    int pageNumber() const { return pageNumber_; }
    Page page() const;
    bool backEnabled() const { return !(outputNumber_ == 1 && pageNumber_ == 1); }
    bool nextEnabled() const { return !(outputNumber_ == rule_.outputCount && pageNumber_ == 2); }
    bool finishEnabled() const { return outputNumber_ == rule_.outputCount && pageNumber_ == 2; }

    // Next and Back move one step along (1,1), (1,2), (2,1) ... (N,2) and set
    // the new page up; a disabled move does nothing.
    void next();
    void back();

    // ScreenChange: captions and the shown page's lists and boxes. A failure
    // is reported ("ErrOutputConfigWizardsScreenChangeHandler") and ends the
    // set-up there. A stored or live text that the list does not offer (its
    // code outside the working set's limits) leaves the list without a choice
    // and the output's text empty.
    void screenChange();

    // Captions by control name ("lblCalibText", "lblscreen1lbl1", ...).
    const QHash<QString, QString>& captions() const { return captions_; }

    const List& usageList() const { return usage_; }
    const List& typeList() const { return type_; }
    const List& loopList() const { return loop_; }
    const List& cycleList() const { return cycle_; }

    // The alarm grid: box states and which boxes can be changed.
    bool box(int row, int column) const { return boxes_[column][row]; }
    bool boxEnabled(int row, int column) const;
    // The user changes a box (an enabled one; others stay as they are).
    void setBox(int row, int column, bool on);

    // The editors, run when their control loses the focus (and before Next,
    // Back and Finish act).
    void leaveUsage(const QString& shown);
    void leaveLoop(const QString& shown);
    void leaveCycle(const QString& shown);
    // The output type: a changed type empties the output's usage and cycle
    // time; the type goes into the working set (its value only), the related
    // records are evaluated again there, and the usage page is set up anew.
    // Without a type record in the working set for the output nothing changes
    // and OCWZ31 is shown. Failures: "ErrOutputConfigWizOutputTypeLostFocusHandler".
    void leaveType(const QString& shown);
    // A box of the grid loses the focus: the words of all four loops of the
    // current output are built from the grid.
    void leaveAlarmGrid();

    // The per-output choices, n 1 to 6 ("" nothing stored).
    QString usageText(int n) const { return usageText_.value(n); }
    QString typeText(int n) const { return typeText_.value(n); }
    QString loopText(int n) const { return loopText_.value(n); }
    QString cycleText(int n) const { return cycleText_.value(n); }
    QString alarmWord(int loop, int n) const { return alarmWords_[loop - 1].value(n); }

    // Finish: the type of every output (one-loop modules), then usage, loop,
    // cycle time and alarm words of outputs 1 to the current one, each stored
    // through the value-edit path into the slot's descriptors. Empty texts
    // are skipped, as is an alarm word whose record lies past the slot's last
    // (reported, OCWZ32, once Finish is done). All or nothing: a refused value
    // puts every descriptor of the slot and the flags back and is shown; a
    // failure likewise, reported with "ErrOutputConfigWizFinishClickHandler".
    // A store marks the configuration modified. After the stores one box
    // names every value the relations of a changed type replaced (a usage or
    // cycle time the user did not choose), with its value before and after,
    // and every value they left outside its limits (a cycle time whose code
    // the new type does not take, kept as it is), as the expert view names
    // them. True when the wizard is done.
    bool finish();

private:
    void fillList(List& list, const char* itemId, QHash<int, QString>& field, bool storeBeforeShowing);
    void setUpAlarmPage();
    void caption(const QString& name, const QString& text) { captions_.insert(name, text); }

    int slot_ = 0;
    QString moduleId_;
    OutputRule rule_;
    int outputNumber_ = 1;
    int pageNumber_ = 1;
    QHash<QString, QString> captions_;
    List usage_, type_, loop_, cycle_;
    QHash<int, QString> usageText_, typeText_, loopText_, cycleText_;
    std::array<QHash<int, QString>, AlarmColumnCount> alarmWords_;
    std::array<AlarmColumn, AlarmColumnCount> boxes_ {};
};
