#pragma once
// The picture list shared by the main window's trees, by index, and the
// item data the system configuration trees keep on their nodes.
#include <QIcon>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace SystemTree {

enum Role : int {
    KeyRole = 0x0100 + 1,           // the node's key
    ImageRole = 0x0100 + 2,         // the image index (0: none)
    SelectedImageRole = 0x0100 + 3, // the selected image index (0: not set)
};

// The picture of index i of the image list (1 root, 2 collapsed group,
// 3 expanded group, 4 empty slot, 10 bus module, 11 loop module, ...).
QIcon Image(int index);

QString KeyOf(const QTreeWidgetItem* node);
int ImageOf(const QTreeWidgetItem* node);
int SelectedImageOf(const QTreeWidgetItem* node);
// Sets the node's image and selected image (0 leaves the selected image unset).
void SetImages(QTreeWidgetItem* node, int image, int selectedImage);

// The expanded nodes of a tree, each by its key and text, taken before the
// tree is rebuilt; ExpandAgain expands the rebuilt nodes that have the same
// key and text, so a rebuild (after a clone, say) keeps what the user had
// opened, and a node that now shows another module starts closed.
QSet<QString> ExpandedNodes(const QTreeWidget* tree);
void ExpandAgain(QTreeWidget* tree, const QSet<QString>& expanded);

} // namespace SystemTree
