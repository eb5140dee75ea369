#pragma once
// The parameter tree: every fitted loop module (slots 1 to 8) with its
// classes, instances and the parameters that may go into a data assembly or
// onto the monitor list. Built from Class_Lookup.xml, each module's driver
// and parameter-list files and the slot tables, afresh at every build. The
// Data Assemblies view and the Monitor Parameters view each show one.
//
// Keys: root "Top"; slot s "s_Mod"; class "s_Cls" c; instance
// "s_Ins" c "-" n (single-instance class: "s_Ins" c); parameter: the
// parameter key (drivers/ParameterKey.h). Images index the picture list
// the main window's trees share.
#include "drivers/ModuleParameters.h"

#include <QString>
#include <memory>
#include <vector>

struct TreeNode {
    QString key;
    QString text;
    int image = 0;
    int selectedImage = 0;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;

    // Appends a child and returns it.
    TreeNode* add(const QString& key, const QString& text, int image, int selectedImage);
    // Position among the parent's children (0 for the root).
    int row() const;
    // The first node of this subtree (itself included) with that key, or null.
    TreeNode* find(const QString& key);
    // Nodes of the subtree, this one included.
    int count() const;
};

namespace ParameterTreeImages {
constexpr int Root = 1, Slot = 2, SlotSelected = 3, EmptySlot = 4, Group = 2, GroupExpanded = 3, NamedSlot = 11,
              BitParameter = 6, WordParameter = 7;
} // namespace ParameterTreeImages

// Builds the tree. A class lookup that does not load is named with its path
// (LoadLookupFile: not when the open named it) and ends the build (the root
// alone stays). A module kept as the file stores it (SlotModuleKept: its
// driver files did not load) shows its node alone with the system tree's
// text and the empty slot's picture (SystemSlots::NodeText). A loop
// module left out where it was put into its slot, or whose parameter-list
// file does not load (SlotModuleShownAlone: named there), shows its slot node
// alone, silently; one whose driver file does not load now shows its slot
// node alone and the box names the file; the build goes on to the next slot. Any other failure ends
// it through ReportError with "GetValueFromRecipeLoadParameterTreeHandler"
// (the slots built so far stay). Never throws.
std::unique_ptr<TreeNode> LoadParameterTree();

// True for a parameter leaf's key (only parameter keys hold "Par").
inline bool IsParameterNodeKey(const QString& key) { return key.contains(QLatin1String("Par")); }
// True for a slot node's key.
inline bool IsSlotNodeKey(const QString& key) { return key.contains(QLatin1String("_Mod")); }
