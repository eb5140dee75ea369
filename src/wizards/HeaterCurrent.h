#pragma once
// The heater-current wizard without its window: the screens of the two paths
// (three screens for a one-loop module, six for the others), the fields each
// screen fills from the module's descriptors on its first showing, the leave
// check of the number boxes, and Finish, which stores the fields of every
// screen on the path through the one value-edit path. The window
// (src/wizards/forms/HeaterCurrentWizard.h) shows the model's state and
// passes the user's entries back into it.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct HeaterCurrentItem {
    enum Kind {
        List,
        Number,
        Check
    };
    const char* id;    // wizard item id, "WizHC1" ...
    const char* field; // the field's control name, "HCInputRange" ...
    Kind kind;
    int frame; // the screen frame 1 to 6 that holds it
    const char* labelKey;
};

// The twelve items in item order.
const QVector<HeaterCurrentItem>& HeaterCurrentItems();

// What one screen shows.
struct HeaterCurrentScreen {
    int frame = 1;          // the visible frame
    QString descriptionKey; // empty: the description stays as it was
    bool back = false, next = false, finish = false;
    QStringList items; // the items the screen fills on its first showing
};

class HeaterCurrentModel {
public:
    // One field of the window.
    struct Field {
        QString text;         // a number box's text, the list's shown text
        QStringList entries;  // the list's entries
        bool checked = false; // a check box
        bool visible = true;  // a check box and its label
    };

    // The opening step: the address buffer loaded anew, the module of the
    // slot, its loop count, screen 1. A module id whose loop-count character
    // is no digit throws a Failure (the opening then reports it). A lookup
    // file that does not load shows its message and the opening goes on.
    void open(int slot);

    int slot() const { return slot_; }
    int loopCount() const { return loopCount_; }
    bool shortPath() const { return loopCount_ == 1; }
    int screenCounter() const { return counter_; }
    int filledCount() const { return filled_; }

    // The screen the counter names on this module's path.
    HeaterCurrentScreen screen() const;

    // ScreenChange's fill: on a screen's first showing (counter above the
    // filled count) its items are filled from their descriptors and the
    // filled count goes up by 1. A failure (an item id the buffer lacks, a
    // malformed value list) throws after the items before it were filled;
    // the filled count then stays.
    void fillScreen();

    // Next and Back: the counter moves by one within the path, and the new
    // screen is filled when it is shown for the first time.
    void next();
    void back();

    Field& field(const QString& itemId) { return fields_[itemId]; }
    const Field field(const QString& itemId) const { return fields_.value(itemId); }

    // The leave check of a number box: the text it shows afterwards (the
    // stored value back when the typed text is no number or out of range).
    // The heater-period box, when it puts the stored value back, shows screen
    // 6 again, filled anew from its descriptor.
    QString leave(const QString& itemId, const QString& typed);

    // The items Finish writes: WizHC1 to WizHC5, and on the six-screen path
    // WizHC6 to WizHC12 as well.
    QStringList finishItems() const;

    // Finish: stores the field of every item on the path into its descriptor
    // through the value-edit path (list and check items by their list entry,
    // number boxes by their text); an item whose address matches no
    // descriptor of the slot, or whose list has no entry chosen, is skipped,
    // and an item whose value is the stored one is left alone. All or
    // nothing: when one value is refused, every descriptor of the slot and
    // the modified flag are put back and the refusal is returned (empty on
    // success). A store changes the configuration: it is marked modified.
    QString finish();

private:
    void fillItem(const HeaterCurrentItem& item);

    int slot_ = 0;
    QString moduleId_;
    int loopCount_ = 0;
    int counter_ = 1;
    int filled_ = 0;
    QHash<QString, Field> fields_;
};
