#pragma once
// Holding a stored data-assembly or monitor entry against the modules in the
// slots: an entry is used only where its key names the parameter the module
// in its slot has under that record number, as the installation names it
// (in any letter case: the entry then takes the installation's spelling).
// The open holds the file's entries against the modules it loaded; a read
// from the device holds the monitor list, which no device keeps, against the
// modules it read. One rule for both.
#include "drivers/EntryKey.h"
#include "drivers/ModuleParameters.h"
#include "model/MonitorList.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StoredEntryCheck {
public:
    // A slot whose module's files loaded: its entries are held against it.
    void loaded(int s) { loaded_.insert(s); }
    // A slot whose module is kept as the file stores it: its entries stay
    // as written (nothing is loaded to hold them against).
    void kept(int s) { kept_.insert(s); }
    // A slot whose entries may stay: its module loaded or is kept.
    bool fitted(int s) const { return loaded_.contains(s) || kept_.contains(s); }
    // An entry naming slot s that is used stays as the file wrote it, its
    // key and its text: the module in its slot is kept as the file stores
    // it, or the bus module is, whose lists these are.
    bool asWritten(int s) const;

    // Why an entry naming slot s, which holds no module (or is no slot), is
    // left out: ": it names slot 3, which holds no module".
    static QString unfittedSlot(int s);

    struct Verdict {
        // Why the entry is left out; empty where it is used.
        QString problem;
        // Left out for the slot it names (one that holds no module, or the
        // bus slot, whose parameters are never read), not for what it names
        // there.
        bool noModule = false;
        // Used: the parameter identifier as the installation spells it (the
        // entry's own where nothing was loaded to hold it against).
        QString identifier;
        bool used() const { return problem.isEmpty(); }
    };

    // An entry naming fitted slot s by its parameter identifier
    // ("45-Control-0#T-Setpoint-RW"), shown as `shown` (its Value): where the
    // module has another parameter under that record number, or none, what
    // it has there (": slot 5 (TCMSGL100000, Furnace Zone 1) has "Output
    // Alarms Loop 4" as record 45"), with what the key names where the shown
    // text does not say it. Entries of a kept module, and of a slot that is
    // no loop slot, are used as written.
    Verdict parameter(int s, const QString& identifier, const QString& shown);

    // An entry of the data-assembly map a device holds, naming slot s at
    // `address` ("class 2, instance 1, parameter 4"): `identifier` is the
    // parameter the module read in that slot has there, none where it has
    // none. Left out where the slot holds no module (or is no loop slot),
    // where the module has nothing there, or where parameter() leaves the
    // identifier out; used, `identifier` as the installation spells it.
    Verdict deviceMapEntry(int s, const std::optional<QString>& identifier, const QString& shown,
                           const QString& address);

    // A filled monitor entry by its key ("5_ReadParam-4-Par-44-Control-1#T-
    // Setpoint-RW", read in any letter case) and text: left out where its
    // key names no parameter, no loop slot's parameter, a slot that holds no
    // module, or what parameter() leaves out. Used: `identifier` is the whole
    // key as the program and the installation spell it (as written where
    // asWritten()).
    Verdict monitorEntry(const QString& key, const QString& text);

private:
    // parameter(), with the shown text made only where a report needs it.
    Verdict parameter(int s, const QString& identifier, const std::function<QString()>& shown);
    // An entry naming slot s is left out for its slot alone: s holds no
    // module, or is the bus slot, whose parameters are never read.
    std::optional<Verdict> slotLeftOut(int s) const;
    // The module in loop slot s, for a report: ": slot 5 (TCMSGL100000,
    // Furnace Zone 1)".
    static QString moduleInSlot(int s);

    QSet<int> loaded_;
    QSet<int> kept_;
    // The modules' parameters, read once for all the entries of one check.
    ModuleParameterCheck parameters_;
};

// The line that names a monitor entry left out, in the open's and the read's
// reports: the entry's number as the file or the list gives it and its text
// up to its value (MonitorTextBeforeValue), both quoted, and why ("monitor
// entry "6" "Quench Tank -> Control-2 -> Setpoint": slot 4 (...) has ...;
// the entry is left free", "...: it names slot 4, which holds no module; the
// entry is left free").
QString MonitorEntryLeftOutLine(const QString& name, const QString& key, const QString& text,
                                const StoredEntryCheck::Verdict& verdict);

// Why a data-assembly entry holding the parameter `identifier` of loop slot
// `slot` stands where no drop puts it: a bit parameter on a whole word, a
// word parameter on a bit (`bit` says which the entry is), a read-only
// parameter in the write data assembly (`write`); the reason as a report
// line goes on (": it names the read-only parameter ..."), none where a drop
// could have put it there.
std::optional<QString> MisplacedEntry(int slot, const QString& identifier, bool bit, bool write);

// The monitor list's top node text: the bus module in slot 9.
QString MonitorListTopText();

// The monitor list held against the modules in the slots now (after a read
// from the device replaced them): each filled entry the check leaves out is
// freed (DIAG54 and its number) and named in a returned line; an entry used
// takes the installation's spelling of its key; the top node names the bus
// module in slot 9. The entries' texts keep their module names: the caller
// relabels them.
QStringList HoldMonitorList(MonitorList& list, StoredEntryCheck& check);
