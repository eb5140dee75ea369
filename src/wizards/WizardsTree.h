#pragma once
// The Configuration Wizards view's logic: the nodes of the wizards tree built
// from the slot tables and the driver lookup, the wizard a node opens, the
// slot a node stands for, and the module summary beside the tree. The view
// (src/wizards/forms/WizardsView.h) shows what these return.
#include <QString>
#include <QVector>

// One node of the wizards tree, in the order the tree is built.
struct WizardNode {
    QString key;
    QString text;
    int picture = 0; // number of the picture in the tree's image list
    int parent = -1; // index of the parent node in the list; -1 for the root
};

// The nodes of the whole tree (LoadViewWizards): the root "Top", the bus
// module with its settings, send, read and (when the bus module has a
// device-description file type) PLC-details nodes (a bus module that is not
// installed: the system tree's not-installed text with the empty-slot
// picture, and its send and read nodes alone), then per loop slot 1 to 8
// either an empty-slot node or the module with its loop configuration,
// output configuration, heater-current (when the module has heater-current
// inputs), calibration and clone nodes. Failures (a loop-module id whose
// loop-count character is no digit) throw after the nodes built so far were
// appended to `out`.
void BuildWizardNodes(QVector<WizardNode>& out);

// The heater-current flag of a loop-module id: its sixth character from the
// end (the first when the id is shorter) read as the loop count; 1 gives the
// id's last character as a number, 3 gives 1, any other digit 0. A character
// that is no digit throws a Failure.
int HeaterCurrentFlag(const QString& moduleId);

// The loop count of a loop-module id, as the heater-current wizard reads it:
// the sixth character from the end (the first of an id shorter than six).
// A character that is no digit throws a Failure.
int ModuleLoopCount(const QString& moduleId);

// What a wizard node opens.
enum class WizardKind {
    None,        // the root, a module node, an empty slot: nothing opens
    BusSettings, // the bus module's settings wizard named by the driver lookup
    SendRecipe,
    ReadRecipe,
    LoopConfiguration,
    HeaterCurrent,
    OutputConfiguration,
    LoopCalibration,
    CloneModule,
    PLCDetails,
};

// What a wizard node says instead of opening its wizard when its slot holds
// a module kept without its driver files (SlotModuleKept): the wizards that
// show and change a module's values would open on none
// (KeptModuleHasNoValues). Empty when the node opens its wizard.
QString KeptModuleWizardText(WizardKind kind, int slot);

// The kind of a node key: the token that follows "WIZ_" (up to a "-" or the
// end) compared exactly, so a module id that itself holds "SR", "RR" or "BCM"
// does not change what its nodes open. None for a key without "WIZ_" or with
// an unknown token.
WizardKind WizardKindOfKey(const QString& key);

// The bus-module settings wizards by their Wizard_FileName (compared exactly,
// case included).
enum class BusSettingsWizard {
    None,
    Modbus,
    Canopen,
    DeviceNet,
    Profibus,
    EthernetIP,
    ModbusTCP
};
BusSettingsWizard BusSettingsWizardOf(const QString& wizardFileName);

// The slot a node stands for: when "WIZ" occurs in the key from its second
// character on, the first character of the parent's key, else the first
// character of the key itself, read as a digit (0 when it is none). 9 for the
// bus module and its nodes, s for slot s's nodes, 0 for the root.
int SlotOfNode(const QString& key, const QString& parentKey);

// The module id a wizard node names: the key's text before its first "_".
QString ModuleIdOfKey(const QString& key);

// The module summary of a slot: name, "type [id]" and "major<sep>minor"
// from the first driver_lookup record of the slot's module id; all empty when
// the slot is 0, its node text is the empty-slot text "No Module", or no
// record matches. The driver lookup that does not load shows its message.
struct ModuleSummary {
    QString name, type, version;
    bool operator==(const ModuleSummary&) const = default;
};
ModuleSummary SummaryOfSlot(int slot, const QString& nodeText);
