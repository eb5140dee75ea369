#pragma once
// The alarm bit-mask editor: one box per alarm of the word (alarm 1, alarm 2,
// the loop alarm, and the three heater-break alarms where the module type has
// them). OK (Enter) takes the word of the boxes, a change only when a box is
// not as it opened; Cancel, Esc and the close box change nothing.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmCheckBox : public QDialog {
    Q_OBJECT
public:
    // word: the value cell's text; heaterBreakAlarms: rows 4 to 6 offered.
    frmCheckBox(const QString& word, bool heaterBreakAlarms, QWidget* parent = nullptr);

    // Row k (0 to 5) top to bottom: alarm 1, alarm 2, loop alarm, low,
    // high and short-circuit heater-break alarm.
    QCheckBox* box(int k) const { return boxes_[k]; }
    QLabel* label(int k) const { return labels_[k]; }
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The word of the boxes (a disabled box counts as clear).
    int word() const;
    // A box is not as the dialog opened it.
    bool changed() const { return word() != opened_; }

private:
    QCheckBox* boxes_[6] = {};
    QLabel* labels_[6] = {};
    bool heaterBreak_ = false;
    int opened_ = 0; // the word of the boxes as they opened
};
