#pragma once
// The picture list shared by the main window's trees, by index, and the
// item data the system configuration trees keep on their nodes.
#include <QIcon>
#include <QString>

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

} // namespace SystemTree
