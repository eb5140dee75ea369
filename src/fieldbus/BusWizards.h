#pragma once
// The bus-module settings wizards as data: one frame (BusWizardModel, the
// window in src/fieldbus/forms/BusWizardDialog.h) driven by a description per
// fieldbus member. A description names the form, the Wizard_FileName that
// opens it, the title and screen language keys, the items in the order the
// opening and Finish take them (kind, control, list tag, screen), how the
// address box reads its limits, and the location texts its traps report.
#include <QString>
#include <QStringList>
#include <QVector>

enum class BusItemKind {
    Text,   // a text box showing default_value
    List,   // a drop-down list filled from the record's value list
    IpHalf, // two octet boxes showing one half of an IP address
};

struct BusItem {
    QString id; // wizard item id, "WizMB1"
    BusItemKind kind = BusItemKind::Text;
    QString control;                // the field; an IP half's first octet box ("IP1", "IP3")
    QString secondControl;          // an IP half's second octet box ("IP2", "IP4")
    QString screenTag;              // a list's tag for WizLoadCombo ("screen12")
    int screen = 1;                 // the screen that shows it, from 1
    bool addressBox = false;        // the text item with the key filter and the range check
    bool wholePort = false;         // Finish takes only a whole number (the TCP port)
    bool recomputeAtFinish = false; // Finish recomputes the records depending on it
};

struct BusScreen {
    QString descriptionKey; // lblDesc
    QString nameKey;        // lblName
    QStringList shown;      // the field controls the screen shows (the rest are hidden)
};

// The location texts the member's traps report.
struct BusLocations {
    QString opening;       // a failed opening
    QString addressBuffer; // a failure while the address buffer fills; empty: the opening's
    QString screenChange;
    QString loadCombo;
    QString next, back, cancel, finish;
};

struct BusWizardDescription {
    QString form;               // "WizModbus"
    QString wizardFileName;     // "wizModbus": the driver lookup's Wizard_FileName
    QString titleKey;           // caption and title label
    QString titleLabel;         // the title label's name, "WizMBlabel1"
    QVector<BusScreen> screens; // the last is the watchdog screen
    QVector<BusItem> items;     // in the order of the opening and Finish
    // The address box reads its text as the leading number with "." as the
    // decimal point; its limits the same way, or (CANopen) in the locale.
    bool addressLimitsInLocale = false;
    // A refused first octet when the stored half has no separator: the whole
    // stored value back (Modbus TCP) or "0" (EtherNet/IP).
    bool wholeFirstOctetWithoutPoint = false;
    BusLocations locations;

    // Every field control of the form, in item order (both boxes of an IP
    // half, then the dot labels when there are octet boxes).
    QStringList fieldControls() const;
    const BusItem* item(const QString& id) const;
    // The item a field control belongs to (an octet box's IP half too).
    const BusItem* itemOfControl(const QString& control) const;
};

// The six members: Modbus RTU, CANopen, DeviceNet, Profibus, EtherNet/IP,
// Modbus TCP.
const QVector<BusWizardDescription>& BusWizardDescriptions();

// The member by its form name ("WizModbus"); null when none.
const BusWizardDescription* BusWizardByForm(const QString& form);

// The dot labels between the octet boxes, in their row's order.
const QStringList& OctetDotLabels();
// The four octet boxes, IP1 to IP4.
const QStringList& OctetBoxes();
