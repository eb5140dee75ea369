#pragma once
// One bus-module settings wizard without its window: the opening that fills
// the fields from slot 9's descriptors, the screen counter, the leave checks
// of the address box and of the octet boxes, and Finish, which stores every
// item through the one value-edit path. The window
// (src/fieldbus/forms/BusWizardDialog.h) shows the fields and passes the
// user's entries back.
//
// Fields are kept by control name: a text box's or an octet box's text, a
// list's shown text and its entries. Between the opening and Finish nothing
// but the fields changes; Cancel leaves every descriptor as it was.
#include "fieldbus/BusWizards.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// Numbers of the boxes

// An address box's text is taken when it is a number in the locale's
// notation (as the key filter lets it be typed); its value is then the
// leading number with "." as the decimal point, so "12,5" under "," counts as
// 12. The limits are read the same way or, for CANopen, in the locale (a
// limit that is no number there lets no value pass). An empty or non-number
// text, or one outside the limits (both included), gives the stored value
// back. Returns the text the box shows afterwards.
QString CheckAddressText(const QString& typed, const QString& minimum, const QString& maximum, const QString& stored,
                         bool limitsInLocale);

// An octet box's text is taken when it is a whole number, an optional sign
// and at most three digits, from 0 to 254 ("+12", "-0" and "007" are; "+",
// "1-2" and 255 are not): the expert view's octet rule less 255.
bool WizardOctetAccepted(const QString& text);

// The two octets of a stored IP half, split at its first "." (at the
// locale's separator when it has no "."); a text with neither goes whole
// into the first. Nothing when the text is empty or a part is not a number.
struct StoredIpHalf {
    QString first, second;
    bool split = false; // a separator was found
};
std::optional<StoredIpHalf> ReadStoredIpHalf(const QString& stored);

// The half written back: the two octets joined by "." in every locale.
QString JoinIpHalf(const QString& first, const QString& second);

// ---------------------------------------------------------------------------

// What Finish did.
struct BusFinishOutcome {
    bool done = false; // everything stored: the wizard closes
    QString control;   // when refused: the field to show and focus
    QString message;   // when refused: why (empty when a trap reported it)
};

// Seams for tests.
struct BusWizardSeams {
    // Told before the relation walk of every record Finish stores (its
    // record number), while the later items are not yet stored.
    std::function<void(qint32 recordNumber)> beforeRelationWalk;
};

class BusWizardModel {
public:
    explicit BusWizardModel(const BusWizardDescription& description);

    const BusWizardDescription& description() const { return d_; }

    // The opening: a new address buffer, then every item's field from its
    // descriptor, in item order. False when the opening failed; the failure
    // is reported with the member's location text and the wizard must not be
    // shown (its Finish would write empty fields).
    bool open();

    // The screen counter, 1 to screenCount() after the opening.
    int screen() const { return screen_; }
    int screenCount() const { return static_cast<int>(d_.screens.size()); }
    const BusScreen& currentScreen() const { return d_.screens.at(screen_ - 1); }
    bool backEnabled() const { return screen_ > 1; }
    bool nextEnabled() const { return screen_ < screenCount(); }
    bool finishEnabled() const { return screen_ == screenCount(); }
    bool isWatchdogScreen() const { return finishEnabled(); }
    void next();
    void back();
    // Shows the screen of a field (Finish's refusals).
    void showScreenOf(const QString& control);

    // Fields by control name.
    QString text(const QString& control) const { return texts_.value(control); }
    void setText(const QString& control, const QString& text) { texts_[control] = text; }
    QStringList entries(const QString& control) const { return entries_.value(control); }
    // True when the opening found the item's descriptor.
    bool hasDescriptor(const QString& itemId) const { return found_.contains(itemId); }

    // The leave check of an address box: the text it shows afterwards.
    QString leaveAddress(const QString& control, const QString& typed) const;
    // Why an address box refuses a text: the field, by its screen's name,
    // and the range it takes. Empty when the text is taken.
    QString addressRefusal(const QString& control, const QString& typed) const;
    // Why an octet box refuses its text (empty, or no whole number from 0
    // to 254): the field by its screen's name, and the range.
    QString octetRefusal(const QString& control) const;
    // The leave check of an octet box with text: the text it shows
    // afterwards (the stored octet back for a refused one, as the table of
    // restores gives; the refused text when nothing can be put back). An
    // empty box is not checked here: it keeps the focus.
    QString leaveOctet(const QString& control, const QString& typed) const;

    // Finish: the address boxes checked again (a refused text is put back
    // and refused with its message), the octets and the port checked, then
    // every item stored through the value-edit path, all or nothing. A refusal shows its field's screen and names it; a
    // failure is reported with the member's Finish location; either way slot 9's descriptors and the flags are as
    // before.
    BusFinishOutcome finish(const BusWizardSeams& seams = {});

private:
    void openItem(const BusItem& item);
    QString storedValue(const QString& itemId) const;
    QString fieldName(const BusItem& item) const;
    std::optional<BusFinishOutcome> refusal(const BusItem& item);

    const BusWizardDescription& d_;
    int screen_ = 0;
    QHash<QString, QString> texts_;
    QHash<QString, QStringList> entries_;
    QHash<QString, bool> found_;
};
