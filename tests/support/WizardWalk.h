#pragma once
// A wizard window walked as a user who only looks: Enter (Next) through
// every page while the focus stays where the page put it, the mouse on Back
// back to the first page and on Next to the first page that offers Finish,
// then Finish. With the
// stored values of the configuration to compare before and after, and the
// fields each page showed empty.
#include "support/StoredValues.h"
#include "wizards/forms/WizardFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>

// Shows the window active (so that focus moves reach its boxes).
inline bool ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    const bool active = QTest::qWaitForWindowActive(&w);
    QApplication::processEvents();
    return active;
}

// The lists and boxes the window shows with nothing in them (a list
// without a chosen entry, a box without text), by name; enabled or not.
// `typed` names the boxes the user fills in (an access code).
inline QStringList EmptyFields(const QWidget& w, const QStringList& typed = {})
{
    QStringList empty;
    for (const QComboBox* list : w.findChildren<QComboBox*>())
        if (list->isVisibleTo(&w) && list->currentText().isEmpty())
            empty << list->objectName();
    for (const QLineEdit* box : w.findChildren<QLineEdit*>())
        if (box->isVisibleTo(&w) && box->text().isEmpty() && !qobject_cast<QComboBox*>(box->parentWidget())
            && !typed.contains(box->objectName()))
            empty << box->objectName();
    return empty;
}

// Walks the pages up to the first that offers Finish; the answer lists each
// step's page and enabled buttons ("Screen2 BN-"), to show that every page
// was seen. `page` names the page shown (the current screen's name by
// default). When `empty` is given, it receives every field a page showed
// empty, once each, as "page: field".
template <typename PageName>
QStringList WalkPages(WizardFrame& w, PageName page, QStringList* empty = nullptr)
{
    QStringList seen;
    auto note = [&] {
        QApplication::processEvents();
        seen << QStringLiteral("%1 %2%3%4")
                    .arg(page(), w.cmdCalibPrev->isEnabled() ? "B" : "-", w.cmdCalibNext->isEnabled() ? "N" : "-",
                         w.cmdCalibFinish->isEnabled() ? "F" : "-");
        if (empty)
            for (const QString& field : EmptyFields(w))
                if (const QString entry = page() + QStringLiteral(": ") + field; !empty->contains(entry))
                    *empty << entry;
    };
    note();
    auto more = [&w] { return w.cmdCalibNext->isEnabled() && !w.cmdCalibFinish->isEnabled(); };
    for (int k = 0; k < 20 && more(); ++k) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && w.isAncestorOf(focused) ? focused : &w, Qt::Key_Return);
        note();
    }
    for (int k = 0; k < 20 && w.cmdCalibPrev->isEnabled(); ++k) {
        QTest::mouseClick(w.cmdCalibPrev, Qt::LeftButton);
        note();
    }
    for (int k = 0; k < 20 && more(); ++k) {
        QTest::mouseClick(w.cmdCalibNext, Qt::LeftButton);
        note();
    }
    return seen;
}

// The walk, then Finish.
template <typename PageName>
QStringList WalkAndFinish(WizardFrame& w, PageName page, QStringList* empty = nullptr)
{
    const QStringList seen = WalkPages(w, page, empty);
    QTest::mouseClick(w.cmdCalibFinish, Qt::LeftButton);
    QApplication::processEvents();
    return seen;
}

inline QStringList WalkAndFinish(WizardFrame& w, QStringList* empty = nullptr)
{
    return WalkAndFinish(
        w, [&w] { return w.screens()->currentWidget()->objectName(); }, empty);
}
