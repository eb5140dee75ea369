#pragma once
// Windows tests: an entry of a drop-down list picked with the mouse, as the
// user does it: a click on the closed box opens its list, a click on the
// entry picks it (the list then closes).
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

// False when the list did not open or holds no entry with that text.
inline bool PickFromListByMouse(QComboBox* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QApplication::processEvents();
    QAbstractItemView* list = box->view();
    const int entry = box->findText(text);
    if (!list->isVisible() || entry < 0)
        return false;
    // A release this soon after the opening click would count as part of it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint at = list->visualRect(list->model()->index(entry, box->modelColumn())).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    return true;
}
