#pragma once
// The parameters of a loop module that a data assembly or the monitor list
// can hold: by class and instance, each with its parameter key (the key a
// drop of it gives, drivers/ParameterKey.h). The parameter tree shows them,
// and the open holds a stored entry against them, so that an entry is used
// only where it names the parameter the fitted module has under its record
// number. One rule for both: what the tree shows is what an entry may name.
#include "drivers/DriverDocument.h"
#include "drivers/ParameterListDocument.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Instance counts of a loop module, from three characters of its id counted
// from the right: the sixth the loop count L, the second a third output (for
// L = 1), the last heater-break alarms (for L = 1). L = 3 gives six outputs
// and heater-break alarms, L = 4 six outputs and none. Any other loop count
// (a character that is no digit counts as 0) gives no outputs and no
// heater-break alarms.
struct LoopCounts {
    int loops = 0;
    int outputs = 0;
    int heaterBreak = 0;
};
LoopCounts LoopCountsOf(const QString& moduleId);

// A class of the class lookup that loop modules have (Module_Type "LCM").
struct LoopModuleClass {
    QString number;
    QString name;
};

// The loop-module classes of the locale variant's class lookup, in its
// order. A lookup that does not load gives none; with report it is named
// (LoadLookupFile), without it nothing is said. A record without its
// Module_Type, Class_Number or Class_Name fails (Failure).
std::optional<std::vector<LoopModuleClass>> LoopModuleClasses(bool report = true);

struct ModuleParameter {
    QString key; // the parameter key
    QString screenText;
    bool bit = false;
};

struct ModuleParameterInstance {
    int index = 0; // 0 for a single-instance class
    std::vector<ModuleParameter> parameters;
};

struct ModuleParameterClass {
    LoopModuleClass cls;
    bool single = false; // one instance, numbered 0, holding every record of the class
    std::vector<ModuleParameterInstance> instances;
};

// The classes of the module in slot s (1 to 8) that hold parameters to show,
// in the lookup's order, with their instances and parameters in the driver's
// order. Class 14 is never shown; classes 0, 2, 3 and 5 have one instance a
// loop, class 1 one an output, class 4 two a loop, class 6 one a loop where
// the module has heater-break alarms; any other class one instance holding
// all its records. A record is shown when its data-assembly access grants
// reading or writing or is not "no access", and its parameter-list record
// has that number text. A shown record without its parameter-list text, or
// a key twice, is a broken installation: a Failure is thrown.
std::vector<ModuleParameterClass> ModuleParameters(int slot, const QString& moduleId,
                                                   const std::vector<LoopModuleClass>& classes,
                                                   const DriverDocument& driver, const ParameterListDocument& texts);

// A parameter as the walk hands it over: its parts, valid for the call,
// and its key and screen text made only where asked for.
struct WalkedParameter {
    int slot = 0;
    const char* storedRecordNumber; // as the driver file holds it (UTF-8), as the parameter list writes it
    const LoopModuleClass& cls;
    int instance = 0;
    bool bit = false;
    const char* storedScreenText; // as the parameter-list file holds it (UTF-8)
    const QString& access;        // as the driver writes it

    QString key() const;
    QString recordNumber() const { return QString::fromUtf8(storedRecordNumber); }
    QString screenText() const { return QString::fromUtf8(storedScreenText); }
};

// The same walk, handed over as it goes: what was handed over before a
// failure stays with the caller.
struct ModuleParameterWalk {
    virtual ~ModuleParameterWalk() = default;
    virtual void beginClass(const LoopModuleClass& cls, bool single) = 0;
    virtual void beginInstance(int index) = 0;
    virtual void parameter(const WalkedParameter& p) = 0;
};
void WalkModuleParameters(int slot, const QString& moduleId, const std::vector<LoopModuleClass>& classes,
                          const DriverDocument& driver, const ParameterListDocument& texts, ModuleParameterWalk& walk);

// What a stored data-assembly or monitor entry names, held against what the
// fitted module has under that record number.
struct EntryParameterCheck {
    enum class Verdict {
        Named,     // the module has that parameter under that number
        Unchecked, // the module's files or the class lookup do not load: nothing to hold it against
        NoRecord,  // no parameter the module shows has that number
        Other,     // the module shows another parameter under that number
        Unreadable // the entry's key names no record number
    };
    Verdict verdict = Verdict::Unchecked;
    QString record;    // the record number the entry names, as it writes it
    QString moduleHas; // Other: the screen text of the module's parameter under that number
    // Named: the identifier as the installation spells it (the entry's may
    // differ in letter case); Other: the identifier of the module's parameter
    // under that number.
    QString moduleIdentifier;
};

// The parameters a module type shows, by record number (one walk of
// WalkModuleParameters in a number-format variant).
struct ModuleParameterIndex;
struct LoopClassesRead;

// Holds stored entries against the fitted loop modules. An entry names a
// parameter by its identifier, the parameter key from its seventh character
// on ("45-Control-0#T-Setpoint-RW"). It is taken where it is the identifier
// a drop of that record gives in the locale variant's installation, or, for
// a file saved with the other number-format variant, in that variant's; an
// identifier that differs from that only in letter case names the same
// parameter.
//
// A module type's parameters are walked once in each variant and kept for
// the program's run, with the class lookup, driver and parameter-list files
// they were made from: they serve a later check while each file is the one
// every reader would read now (its name resolves to the same path) and the
// run's kept parse of it is the very parse walked (the file holds the bytes
// it held then, Xml::keptParse), and are walked again once one is not.
class ModuleParameterCheck {
public:
    EntryParameterCheck check(int slot, const QString& moduleId, const QString& identifier);

private:
    const ModuleParameterIndex& index(const QString& moduleId, const QString& variant);

    // By module id and variant ("En", "Eu"), for the entries of one check
    // (an open).
    QHash<QString, std::shared_ptr<const ModuleParameterIndex>> indices_;
    // The class lookup's path by variant, resolved once for all the
    // modules of one check.
    QHash<QString, QString> classLookupFiles_;
    // By variant, its loop-module classes as last read for a walk.
    QHash<QString, std::shared_ptr<const LoopClassesRead>> classes_;
};
