#pragma once
// The decisions of the expert grid's editors, apart from their windows:
// which editor a row opens, which keys the text editor takes, which entries
// the list editor offers, the alarm word's boxes and the IP editor's row pair
// and octets. What an accepted value does is the value-edit path's
// (editing/ValueEdit.h).
#include "drivers/ValueLists.h"
#include "editing/ValuesOutside.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

enum class ExpertEditor {
    None,
    Text,
    List,
    AlarmMask,
    IpAddress
};

// The editor of a row by its control type (letter case ignored) and value: a
// list only for a row with a value; "HEX", "VER" and the rest none.
ExpertEditor EditorFor(const QString& controlType, const QString& value);

// A row is editable in the grid when its access holds an upper-case "W".
bool RowEditable(const QString& access);

// The text editor's key filter. With "." or "," as the decimal separator the
// signs, the digits and that separator pass, every other character is
// dropped; with another separator, or for a parameter whose value at the
// opening was marked "Engineering_Units", everything passes.
bool TextEditorKeyPasses(QChar typed, const QString& decimalSeparator, bool engineeringUnits);
// The character a key typed into the text editor enters, given the editor's
// text and selection; null when the key is dropped. Every key for an
// engineering-units parameter; otherwise as a wizard's number box takes it
// (NumberBoxKey): the "." key enters a comma locale's separator, and a
// second separator is dropped.
QChar TextEditorKey(QChar typed, const QString& decimalSeparator, bool engineeringUnits, const QString& text,
                    int selectionStart, int selectionLength);

// The list editor's entries for record `recordNumber` (its text, matched
// exactly) of the slot: the value-list entries whose code, a 16-bit whole
// number, lies within the descriptor's limits (both included). A file that
// does not load shows its message and gives none; a malformed list, a limit
// or code that is no number, is reported as "ErrMainLoadComboHandler" and
// gives the entries taken before it.
QVector<ValueListEntry> ListEditorEntries(qint16 slot, const QString& recordNumber);

// The alarm word's six boxes (alarm 1, alarm 2, loop alarm, low, high and
// short-circuit heater-break alarms: bits 0 to 5). Bits above the sixth are
// not shown; a negative word shows every box clear.
using AlarmBoxes = std::array<bool, 6>;
AlarmBoxes AlarmBoxesOf(qint64 word);
// The word of the boxes; the heater-break boxes count only where offered.
int AlarmWordOf(const AlarmBoxes& boxes, bool heaterBreakAlarms);
// Whether the slot's module type has heater-break alarms (from its id; a
// character that is no digit is a failure).
bool HasHeaterBreakAlarms(const QString& moduleId);

// The IP editor's row pair around row r (rows from 0; isIp tells whether a
// row holds an IP record). Two IP rows form a pair counted from the top of
// their run, so a run of four rows holds two addresses. False when no pair
// holds r.
bool FindIpPair(int r, int rowCount, const std::function<bool(int)>& isIp, int& firstRow);

// The octet box's check when it is left: a whole number 0 to 255, with an
// optional sign ("+7" and "-0" pass). Anything else puts the last accepted
// text back.
bool OctetAccepted(const QString& text);
