/*
 * Paints the small tree pictures in code, caches them as icons by index, and keeps each node's key
 * and image indices as item data in column 0. SetImages stores the indices and builds the node's
 * icon from them, and the getters read the stored data back. A rebuild calls ExpandedNodes before
 * the tree is emptied and ExpandAgain once it is filled again; only strings pass between the two,
 * as the old nodes are gone by then.
 */
#include "system/forms/SystemTreeImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

namespace SystemTree {

namespace {

QPixmap draw(int index)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 1: // root: a rack
        p.setPen(QColor(0x1d, 0x3f, 0x6e));
        p.setBrush(QColor(0x4a, 0x7a, 0xb8));
        p.drawRoundedRect(1, 2, 14, 12, 2, 2);
        p.setPen(Qt::white);
        for (int x = 4; x <= 12; x += 4)
            p.drawLine(x, 4, x, 12);
        break;
    case 2: // closed group
        p.setPen(QColor(0x9a, 0x72, 0x10));
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    case 3: { // open group
        p.setPen(QColor(0x9a, 0x72, 0x10));
        p.setBrush(QColor(0xf8, 0xd8, 0x70));
        p.drawRect(1, 2, 6, 2);
        QPainterPath path;
        path.moveTo(1, 14);
        path.lineTo(4, 6);
        path.lineTo(15, 6);
        path.lineTo(12, 14);
        path.closeSubpath();
        // The back panel goes first so that the slanted front, drawn next, covers it.
        p.drawRect(1, 4, 13, 10);
        p.drawPath(path);
        break;
    }
    case 4: // empty slot
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 2, 11, 11);
        break;
    case 5: // one bit: a small lamp
        p.setPen(QColor(0x5a, 0x5a, 0x5a));
        p.setBrush(QColor(0xf4, 0xe0, 0x5c));
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        break;
    case 6: // bit-populated word or bit parameter: a row of bits
        p.setPen(QColor(0x3a, 0x4a, 0x7a));
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? QColor(0xff, 0xff, 0xff) : QColor(0x6a, 0x8a, 0xd8));
            // The extra 2 from the third box on leaves a gap in the middle: the boxes start at x =
            // 1, 4, 9 and 12.
            p.drawRect(1 + i * 3 + (i > 1 ? 2 : 0), 4, 3, 8);
        }
        break;
    case 7: // word parameter: a filled register
        p.setPen(QColor(0x1f, 0x4f, 0x8f));
        p.setBrush(QColor(0x5b, 0x9b, 0xe0));
        p.drawRect(1, 4, 14, 8);
        p.setPen(Qt::white);
        p.drawLine(4, 8, 12, 8);
        break;
    case 8: // data-assembly root: the gateway
        p.setPen(QColor(0x1f, 0x60, 0x2a));
        p.setBrush(QColor(0x4c, 0xaf, 0x50));
        p.drawRect(1, 3, 14, 10);
        p.setBrush(Qt::white);
        p.drawRect(3, 6, 3, 4);
        p.drawRect(10, 6, 3, 4);
        break;
    case 9: // free word: an empty register
        p.setPen(QColor(0x6a, 0x7a, 0x9a));
        p.setBrush(QColor(0xf4, 0xf6, 0xfa));
        p.drawRect(1, 4, 14, 8);
        break;
    case 10: // bus module
        p.setPen(QColor(0x1f, 0x60, 0x2a));
        p.setBrush(QColor(0x4c, 0xaf, 0x50));
        p.drawRect(2, 1, 12, 14);
        p.setPen(Qt::white);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 11, 11);
        break;
    case 11: // loop module
        p.setPen(QColor(0x8a, 0x3a, 0x00));
        p.setBrush(QColor(0xf0, 0x80, 0x20));
        p.drawRect(2, 1, 12, 14);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    default: { // any other index: a plain tile
        p.setPen(Qt::darkGray);
        // Neighbouring indices lie 37 degrees of hue apart: 12 gives 444 % 360 = 84, 13 gives 121.
        p.setBrush(QColor::fromHsv((index * 37) % 360, 90, 220));
        p.drawRect(3, 3, 10, 10);
        break;
    }
    }
    return pm;
}

} // namespace

QIcon Image(int index)
{
    // Each picture is painted once, on first request. The cache has no lock, and pixmaps belong to
    // the GUI thread, so call this from there.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, QIcon(draw(index)));
    return it.value();
}

// A null node reads as an empty key here and as image 0 in the two getters below, so callers need
// no null check.
QString KeyOf(const QTreeWidgetItem* node) { return node ? node->data(0, KeyRole).toString() : QString(); }
int ImageOf(const QTreeWidgetItem* node) { return node ? node->data(0, ImageRole).toInt() : 0; }
int SelectedImageOf(const QTreeWidgetItem* node) { return node ? node->data(0, SelectedImageRole).toInt() : 0; }

// Builds a new icon each time, so no picture of an earlier call stays behind. On a node already in
// a tree, a changed value makes QTreeWidget emit itemChanged unless its signals are blocked.
void SetImages(QTreeWidgetItem* node, int image, int selectedImage)
{
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    QIcon icon;
    if (image > 0)
        icon.addPixmap(Image(image).pixmap(16, 16), QIcon::Normal);
    if (selectedImage > 0)
        icon.addPixmap(Image(selectedImage).pixmap(16, 16), QIcon::Selected);
    node->setIcon(0, icon);
}

namespace {
// The line break keeps the two parts apart: key "ab" with text "c" must not equal key "a" with
// text "bc".
QString identityOf(const QTreeWidgetItem* node) { return KeyOf(node) + QLatin1Char('\n') + node->text(0); }
} // namespace

QSet<QString> ExpandedNodes(const QTreeWidget* tree)
{
    QSet<QString> out;
    // The iterator takes only a non-const tree; the cast is for that, and nothing is changed here.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->isExpanded())
            out.insert(identityOf(*it));
    return out;
}

void ExpandAgain(QTreeWidget* tree, const QSet<QString>& expanded)
{
    if (expanded.isEmpty())
        return;
    // Children must already be in place, since childless nodes are passed over. Nodes are only
    // opened, never closed, and all that share a key and text open together.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() > 0 && expanded.contains(identityOf(*it)))
            (*it)->setExpanded(true);
}

} // namespace SystemTree
