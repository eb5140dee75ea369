#pragma once
// The expert tree as data: the fitted modules, their parameter classes and
// the instances of each class, built from the slot tables, Class_Lookup.xml
// and each fitted module's driver file. The view turns the nodes into tree
// items; their keys (ExpertNodeKey) tell the grid fill which slot, class and
// instance a node stands for:
//   "Top"                    the root
//   s "_Mod"                 a module or an empty loop slot (s the slot 1 to 9)
//   s "_Cls" n               a class n of slot s
//   s "_Ins" n "-" i         instance i (from 0) of class n of loop slot s
//   "9_Ins" n                the one instance of class n of the bus module
#include <QString>
#include <QVector>

struct ExpertTreeNode {
    QString key;
    QString parentKey; // empty for the root
    QString text;
    int image = 0;
    int selectedImage = 0;
};

struct ExpertTree {
    QVector<ExpertTreeNode> nodes; // parents before their children, in display order
    bool expandRoot = false;       // false when the build stopped early
    bool expandModules = false;    // every "Mod" node expanded as well
};

// Builds the tree. A class lookup that does not load is named with its path
// (LoadLookupFile: not when the open named it) and every module's node stands
// alone. A module left out where it was put
// into its slot, or whose parameter-list file does not load
// (SlotModuleShownAlone: named there), shows its node alone, silently; a
// module whose driver file does not load shows its node alone and the box
// names the file; the build goes on to the next slot. A bus module that is
// not installed (SlotModuleNotInstalled) shows the system tree's
// not-installed text with the empty-slot image, alone. Any other
// failure (a loop-module id whose digits are no digits, a class listed twice)
// is reported as "RecipeLoadExpertTreeHandler" and ends the build; the nodes
// made so far stay.
// modulesExpanded: the Data Assemblies view is in front.
ExpertTree LoadExpertTree(bool modulesExpanded = false);

// The shape a loop-module id tells, counting characters from its right-hand
// end: the sixth is the loop count (the first one of a shorter id); with one
// loop the second tells a third output (not 0) and the last heater-break
// alarms (above 0); three loops mean six outputs with heater-break alarms,
// four six without. Any other loop count gives no outputs and no heater-break
// alarms. A character read that is no digit is a failure.
struct LoopModuleShape {
    int loops = 0;
    int outputs = 0;
    int heaterBreak = 0;
};
LoopModuleShape ReadLoopModuleShape(const QString& moduleId);

// Instances of a loop-module class by its Class_Number text; 0 with shown
// false when the class gets no node.
int LoopClassInstances(const QString& classNumber, const LoopModuleShape& shape, bool& shown);

// The parts of a node key; slot 0 for the root or a key of another form.
struct ExpertNodeKey {
    enum Kind {
        Root,
        Module,
        Class,
        Instance,
        Other
    } kind = Other;
    qint16 slot = 0;
    QString classNumber; // as written in the key
    int instance = 0;    // the bus module's instance node: 0
    static ExpertNodeKey parse(const QString& key);
};

// True for the node of a module that has nothing to show or edit: one left
// out where it was put into its slot or kept as the file stores it (not
// installed, or a file of it does not load: SlotModuleShownAlone). Its grid
// hides, as an empty slot's does.
bool ModuleNodeShowsNothing(const QString& key);
