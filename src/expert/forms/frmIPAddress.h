#pragma once
// The IP address editor: four octet boxes for the two records of an
// address. A box takes signs and digits, moves on after its third character,
// selects its text on entry and, when left, puts back its last accepted text
// unless it holds a whole number 0 to 255; an empty box keeps the focus from
// the other boxes and OK, never from Cancel, Esc or the close box. OK is
// refused while a box is empty or holds no octet; OK with every box as it
// opened is no change.
#include <QDialog>

class QLineEdit;
class QPushButton;

class frmIPAddress : public QDialog {
    Q_OBJECT
public:
    // The two records' texts ("a.b"; the halves split at "." or the locale's
    // separator).
    frmIPAddress(const QString& first, const QString& second, QWidget* parent = nullptr);

    QLineEdit* octet(int k) const { return boxes_[k]; } // IP1 to IP4, k from 0
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // "IP1.IP2" and "IP3.IP4" as the boxes hold them.
    QString firstHalf() const;
    QString secondHalf() const;
    QString lastAccepted(int k) const { return last_[k]; }
    // A box does not hold the text it opened with.
    bool changed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClicked();
    void leaveBox(int k);
    QLineEdit* boxes_[4] = {};
    QString last_[4];
    QString opened_[4];
};
