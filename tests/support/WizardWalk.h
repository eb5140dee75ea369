#pragma once
// A wizard window walked as a user who only looks: Enter (Next) through
// every page while the focus stays where the page put it, the mouse on Back
// back to the first page and on Next to the first page that offers Finish,
// then Finish. With the
// stored values of the configuration to compare before and after.
#include "support/StoredValues.h"
#include "wizards/forms/WizardFrame.h"

#include <QApplication>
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

// Walks the pages and presses Finish; the answer lists each step's page
// and enabled buttons ("Screen2 BN-"), to show that every page was seen.
// `page` names the page shown (the current screen's name by default).
template <typename PageName>
QStringList WalkAndFinish(WizardFrame& w, PageName page)
{
    QStringList seen;
    auto note = [&] {
        QApplication::processEvents();
        seen << QStringLiteral("%1 %2%3%4")
                    .arg(page(), w.cmdCalibPrev->isEnabled() ? "B" : "-", w.cmdCalibNext->isEnabled() ? "N" : "-",
                         w.cmdCalibFinish->isEnabled() ? "F" : "-");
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
    QTest::mouseClick(w.cmdCalibFinish, Qt::LeftButton);
    QApplication::processEvents();
    return seen;
}

inline QStringList WalkAndFinish(WizardFrame& w)
{
    return WalkAndFinish(w, [&w] { return w.screens()->currentWidget()->objectName(); });
}
