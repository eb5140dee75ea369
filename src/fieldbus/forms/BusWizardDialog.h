#pragma once
// The window of a bus-module settings wizard: the common wizard frame with
// one field row (field label, the member's fields of which the screen shows
// one - or the four octet boxes with their dots - and the "Seconds" unit on
// the watchdog screen). It shows a BusWizardModel and passes the entries
// back to it.
//
// The boxes: an address box takes the number-box keys and is checked when it
// is left (also by Next, Enter and Finish). An octet box takes digits and
// signs, moves the focus on when a key released in it leaves three or more
// characters, selects from its caret to the end when it is entered by the
// keyboard, and is checked when it is left; an empty octet box keeps the
// focus (a queued refocus) from the other fields, Next and Finish, never from
// Cancel, Escape, Back or the close box. A refused text (out of range, no
// number, an empty octet) is never dropped in silence: its stored value comes
// back, a message names the field and its range, the focus returns to the
// box and Next stays where it is.
#include "fieldbus/BusWizardModel.h"
#include "wizards/forms/WizardFrame.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class ViewHost;

class BusWizardDialog : public WizardFrame {
    Q_OBJECT
public:
    BusWizardDialog(QWidget* parent, const BusWizardDescription& description);

    // The opening (Form_Load): the model opened and screen 1 shown. False,
    // reported, when the opening failed: the window is then not shown.
    bool Form_Load();

    BusWizardModel& model() { return model_; }
    // A field control by name ("modAddress", "IP1", "Watchdog", ...), the
    // field label and the unit label.
    QWidget* field(const QString& name) const { return fields_.value(name); }
    QLineEdit* box(const QString& name) const;
    QComboBox* list(const QString& name) const;
    QLabel* lblName = nullptr;
    QLabel* Seconds = nullptr;

    // Seams for tests: what Finish passes to the model.
    BusWizardSeams seams;

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScreenChange();
    void showFields();
    void collect();
    void leaveAddress(const QString& name);
    void leaveOctet(QLineEdit* box);
    // True (and the focus put back) while an empty octet box holds it.
    bool holdingFocus();
    // A box's text refused: `message` is shown once the focus change under
    // way is done, then the focus goes back into the box with its text
    // chosen. Next and Finish do nothing until then. One message at a time.
    void refuse(QLineEdit* box, const QString& message);
    void commitFocusedOctet();
    QWidget* nextInRow(QLineEdit* octet) const;

    BusWizardModel model_;
    QHash<QString, QWidget*> fields_;
    QSet<QLineEdit*> octets_;
    QPointer<QLineEdit> held_;
    QPointer<QLineEdit> refused_; // a refusal whose message is on its way
    // The keys pressed in each octet box and not yet released there.
    QHash<QLineEdit*, QSet<int>> pressed_;
};

// Loads the member's wizard and shows it modally; returns when it closed.
// A failed opening is reported and shows nothing.
void ShowBusWizard(ViewHost& host, const BusWizardDescription& description);

// Installs the six members as the wizards view's bus-settings openers.
void InstallBusWizards();
