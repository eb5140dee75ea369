#pragma once
// What every wizard of the program shares: the wizard address buffer (item id
// -> parameter address, from wizard_address_lookup.xml), the rule by which a
// wizard item finds its descriptor, the value-list walks behind the wizards'
// drop-down lists, the bit-string conversions, the keystroke filters of the
// wizards' boxes and the range check of a number box. No widgets here: the
// wizard windows (src/wizards/forms/WizardFrame.h and the other subsystems'
// wizards) put what these return into their controls.
#include "drivers/ValueLists.h"
#include "model/Descriptor.h"
#include "model/ProgramState.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// The wizard address buffer

// Item id -> address text. Ids compare without regard to letter case; an id
// keeps the spelling (blanks included) it was added with.
class WizardAddressMap {
public:
    // Adds a pair; false (and nothing added) when the id is there already.
    bool insert(const QString& itemId, const QString& address);
    // The address of an id, or nothing.
    std::optional<QString> address(const QString& itemId) const;
    bool contains(const QString& itemId) const { return map_.contains(itemId.toLower()); }
    int count() const { return static_cast<int>(map_.size()); }
    void clear() { map_.clear(); }

private:
    QHash<QString, QString> map_; // lower-case id -> address
};

// The program-wide buffer (WizardAddressBuffer), reset with the program state.
WizardAddressMap& WizardAddressBuffer();

// <app>\data\core\<En|Eu>\wizard_address_lookup.xml
QString WizardAddressLookupFile();
// What the program does without that file, for the message that names it.
QString WithoutWizardAddressLookupText();

// Get_Address_Buffer: loads the lookup file and adds its pairs to the buffer.
// Every child of a wizard_address_lookup element is visited in document
// order; a WizItemID child gives the waiting id, an Address child the waiting
// address, and when both are non-empty the pair is added and both are
// forgotten. A file that does not load is named with its path and what the
// program does without it (WithoutWizardAddressLookupText), once per
// operation, and adds nothing (returns false). A duplicate id (case ignored)
// throws a Failure after the pairs before it were added.
bool Get_Address_Buffer();

// A wizard's opening step: an empty buffer, then Get_Address_Buffer.
bool LoadWizardAddressBuffer();

// An address text: class, instance, parameter address, and for some loop
// wizard items a bit offset.
struct WizardAddress {
    qint16 Class = 0;
    qint16 Instance = 0;
    qint16 parameter_address = 0;
    std::optional<qint16> bitOffset;
};

// Splits "class.instance.parameter[.bit]". A text without its two "." or
// with a part that is not a whole number throws a Failure.
WizardAddress ParseWizardAddress(const QString& text);

// The address of an item from the buffer; an id missing from it, or a
// malformed address, throws a Failure.
WizardAddress WizardItemAddress(const QString& itemId);

// ---------------------------------------------------------------------------
// The WizardItem rule: the first descriptor whose Class, Instance and
// parameter_address equal the item's address, and, for an address with a
// fourth part, whose bit_offset equals that part.

struct WizardItemMatch {
    DescriptorPtr descriptor; // null when no descriptor matched
    qint32 position = 0;      // its 1-based position in the walked collection
    explicit operator bool() const { return descriptor != nullptr; }
};

// Walks the slot's range of LiveDescriptors (SlotFirstDescriptor to
// SlotLastDescriptor). `instance`, when given, replaces the address's
// instance (the loop and output wizards put the loop or output number minus
// one there). A missing id or a malformed address throws a Failure; no match
// is an empty result.
WizardItemMatch FindWizardItem(const QString& itemId, int slot, std::optional<qint16> instance = {});

// The same over a whole collection (a wizard's working set).
WizardItemMatch FindWizardItemIn(const coll_Descriptor& set, const QString& itemId,
                                 std::optional<qint16> instance = {});

// ---------------------------------------------------------------------------
// Value lists behind the wizards' drop-down lists (ValueListEntry: the
// entry of drivers/ValueLists.h)

// Which entries a list takes (the output wizard offers only codes within the
// record's limits); null accepts every entry.
using ValueListFilter = std::function<bool(const ValueListEntry&)>;

// The walk of WizLoadCombo: the entries of the value-list record of
// `recordNumber` in the module's value-list file, in file order, appended to
// `out` as they are accepted. Returns false when the file does not load (its
// message shown) or holds no such record (no message). A malformed list
// throws a Failure; the entries appended before it stay in `out`.
bool WizardValueListEntries(const QString& moduleId, const QString& recordNumber, QVector<ValueListEntry>& out,
                            const ValueListFilter& accept = {});

// WizLoadCombo on a list of texts: the accepted descriptions go in front of
// what the list holds, in file order (a second call puts its entries before
// the first call's). Failures as WizardValueListEntries; the entries inserted
// before a malformed one stay.
void WizLoadCombo(QStringList& list, const QString& moduleId, const QString& recordNumber,
                  const ValueListFilter& accept = {});

// The output wizard's filter: a code, read as a 16-bit whole number, lies
// within the limits of the record's copy in the working set (position record
// number + 1 - the set's first Record_number; limits read in the locale,
// both ends included). A code or limit that is no number, or a record the
// set lacks, throws a Failure from the filter.
ValueListFilter WorkingSetLimitFilter(const coll_Descriptor& workingSet, qint32 recordNumber);

// WizGetCombo: the device code of a shown text in the record's value list;
// when several entries show that text the last one counts; an empty text when
// the record or the text is missing. A file that does not load shows the load
// message; a malformed list is reported under `location` and the code found
// until then is returned.
QString WizGetCombo(const QString& moduleId, const QString& recordNumber, const QString& shownText,
                    const QString& location = QStringLiteral("ErrLoopCalibWizGetComboHandler"));

// ---------------------------------------------------------------------------
// Bit strings

// A whole number as bits, least significant first, at least six characters
// ("5" -> "101000"). A text that is not a whole number throws a Failure; a
// negative number is written as its 32-bit two's-complement pattern.
QString WordToBin(const QString& numberText);

// A digit string read with its last character weighing 1 ("000101" -> "5");
// a digit above 1 counts with its own value. A character that is not a digit
// throws a Failure; 31 or more characters, or a sum beyond the 32-bit signed
// range, throws an overflow Failure.
QString BinToWord(const QString& bits);

// ---------------------------------------------------------------------------
// Keystroke filters and the number-box check

constexpr char16_t BackspaceKey = 8;

// Number boxes: Backspace passes; with "." or "," as the decimal separator
// the signs, the digits and that separator pass and everything else is
// dropped; with any other separator everything passes.
bool NumericKeyFilter(QChar typed, const QString& decimalSeparator);
// Octet boxes: Backspace, "+", "-" and the digits pass.
bool OctetKeyFilter(QChar typed);

// The character a key typed into a number box enters, given the box's text
// and its selection (start -1 or length 0: none), which the key replaces.
// Under a "," separator the "." key enters "," (as a keypad's decimal key
// does), so 3.5 is never taken as 35. Otherwise the key itself when
// NumericKeyFilter lets it pass. A null character drops the key: one the
// filter refuses, or a separator when the text outside the selection holds
// one already.
QChar NumberBoxKey(QChar typed, const QString& decimalSeparator, const QString& text, int selectionStart,
                   int selectionLength);

// The leave check of a wizard number box: the typed text stays when it is
// wholly a number in the locale and lies within the descriptor's limits, read
// as the value-edit path reads them (ValueSpanOf: in the locale, both ends
// included, an empty limit setting no bound but the register's, swapped
// limits put right; a limit that is no number lets no value pass). Otherwise - out of range, empty, a sign alone,
// "12abc" - the descriptor's stored default_value comes back, unchanged. Returns the text the box shows afterwards.
QString ValueFieldRangeCheck(const QString& typed, const clsDescriptor& descriptor);

// The same for an item of a slot: a box whose item finds no descriptor, or
// whose id or address cannot be read, keeps its text.
QString ValueFieldRangeCheck(const QString& typed, const QString& itemId, int slot);

// True when the text would stay (the test behind ValueFieldRangeCheck).
bool WithinDescriptorRange(const QString& text, const clsDescriptor& descriptor);

// ---------------------------------------------------------------------------
// All or nothing

// Every descriptor of a slot as it is now, and the flags, to put back when a
// multi-step change (a wizard's Finish) is refused or fails part-way.
class SlotSnapshot {
public:
    explicit SlotSnapshot(int slot);
    void restore();
    // True when a value, raw value, limit or the decimal places of one of the
    // slot's descriptors differs from the snapshot.
    bool changed() const;
    const ProgramFlags& flags() const { return flags_; }

private:
    std::vector<std::pair<DescriptorPtr, clsDescriptor>> saved_;
    ProgramFlags flags_;
};
