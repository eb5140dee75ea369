/*
 * Turns wizard item ids into descriptors and supplies the wizards' list entries, bit strings, key
 * filters and range check. An id is looked up in the address buffer, its text is split into
 * numbers, and a slot or a set is walked for the first descriptor that fits them, so the buffer
 * has to be loaded before a lookup by id. Malformed addresses and lists leave as exceptions,
 * except where WizGetCombo and the item form of ValueFieldRangeCheck catch them. SlotSnapshot
 * stands apart: it copies a slot's descriptors and the flags so that a change can be undone.
 */
#include "editing/WizardSupport.h"

#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// The wizard address buffer

bool WizardAddressMap::insert(const QString& itemId, const QString& address)
{
    const QString key = itemId.toLower();
    // QHash::insert would overwrite an existing key, so this test is what keeps the address that
    // was added first.
    if (map_.contains(key))
        return false;
    map_.insert(key, address);
    return true;
}

std::optional<QString> WizardAddressMap::address(const QString& itemId) const
{
    const auto it = map_.constFind(itemId.toLower());
    if (it == map_.constEnd())
        return std::nullopt;
    return *it;
}

WizardAddressMap& WizardAddressBuffer() { return LayerState<WizardAddressMap>(); }

QString WizardAddressLookupFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + State().locale.NumberFormatFolder
                          + QStringLiteral("\\wizard_address_lookup.xml"));
}

QString WithoutWizardAddressLookupText()
{
    return QStringLiteral("Without it the configuration wizards do not work and no value is written to the device "
                          "online.");
}

bool Get_Address_Buffer()
{
    pugi::xml_document doc;
    if (!Xml::loadOrReport(doc, WizardAddressLookupFile(), WithoutWizardAddressLookupText()))
        return false;
    WizardAddressMap& buffer = WizardAddressBuffer();
    QString waitingId, waitingAddress;
    // Every child element of a wizard_address_lookup element, in document
    // order (a pre-order walk of the whole document meets them so).
    pugi::xml_node cur = doc.first_child();
    // Goes down to the first child where there is one; otherwise climbs to the nearest ancestor
    // with a next sibling and steps to it. Climbing past the document gives a null node, which
    // ends the loop.
    while (cur) {
        if (cur.type() == pugi::node_element && cur.parent().type() == pugi::node_element
            && std::strcmp(cur.parent().name(), "wizard_address_lookup") == 0) {
            if (std::strcmp(cur.name(), "WizItemID") == 0)
                waitingId = Xml::text(cur);
            else if (std::strcmp(cur.name(), "Address") == 0)
                waitingAddress = Xml::text(cur);
            // Id and address may come in either order. Until both are there a later one replaces
            // the waiting one: ids "a" and "b" followed by one address add only "b".
            if (!waitingId.isEmpty() && !waitingAddress.isEmpty()) {
                if (!buffer.insert(waitingId, waitingAddress))
                    throw Failure(457,
                                  QStringLiteral("This key is already associated with an element of this collection"));
                // Both have to go together; an address left waiting would be paired with the next
                // id at once.
                waitingId.clear();
                waitingAddress.clear();
            }
        }
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && !cur.next_sibling())
            cur = cur.parent();
        if (cur)
            cur = cur.next_sibling();
    }
    return true;
}

bool LoadWizardAddressBuffer()
{
    // Get_Address_Buffer throws on an id the buffer already holds, so a second load without this
    // step would fail on its first pair. When the file does not load, the buffer stays empty.
    WizardAddressBuffer().clear();
    return Get_Address_Buffer();
}

namespace {

// Reads one part of an address as a signed 16-bit number, blanks around it allowed. "40000" is a
// number but overflows; "4x" is a type mismatch, and so is a number too large for int, because
// toInt already refuses it.
qint16 addressPart(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Failure::typeMismatch();
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw Failure::overflow();
    return static_cast<qint16>(v);
}

// The instance is a parameter of its own because callers may replace the one in the address;
// a.Instance is not looked at here.
bool matches(const clsDescriptor& d, const WizardAddress& a, qint16 instance)
{
    // An address with a fourth part names one bit: the bit offset must match too.
    return d.Class == a.Class && d.Instance == instance && d.parameter_address == a.parameter_address
           && (!a.bitOffset || d.bit_offset == *a.bitOffset);
}

} // namespace

WizardAddress ParseWizardAddress(const QString& text)
{
    const int first = text.indexOf(QLatin1Char('.'));
    const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0)
        throw Failure::invalidArgument();
    WizardAddress a;
    a.Class = addressPart(text.left(first));
    a.Instance = addressPart(text.mid(first + 1, second - first - 1));
    const QString rest = text.mid(second + 1);
    const int third = rest.indexOf(QLatin1Char('.'));
    if (third < 0) {
        a.parameter_address = addressPart(rest);
    } else {
        a.parameter_address = addressPart(rest.left(third));
        a.bitOffset = addressPart(rest.mid(third + 1));
    }
    return a;
}

WizardAddress WizardItemAddress(const QString& itemId)
{
    const std::optional<QString> text = WizardAddressBuffer().address(itemId);
    if (!text)
        throw Failure(5, QStringLiteral("Invalid procedure call or argument: no wizard item ") + itemId);
    return ParseWizardAddress(*text);
}

WizardItemMatch FindWizardItem(const QString& itemId, int slot, std::optional<qint16> instance)
{
    // Resolved before the slot is checked, so a missing id is reported as such even when the slot
    // is out of range too.
    const WizardAddress a = WizardItemAddress(itemId);
    if (slot < FirstSlot || slot > BusSlot)
        throw Failure::subscriptOutOfRange();
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = Slots().SlotLastDescriptor[slot];
    // A slot whose first position is below 1 counts as having no descriptors: the result is empty,
    // not a failure.
    if (first < 1)
        return {};
    const coll_Descriptor& live = LiveDescriptors();
    const qint16 wanted = instance.value_or(a.Instance);
    // The second bound keeps Item within the collection when the slot's last position lies beyond
    // it.
    for (qint32 n = first; n <= last && n <= live.Count(); ++n) {
        DescriptorPtr d = live.Item(n);
        if (matches(*d, a, wanted))
            return {d, n};
    }
    return {};
}

WizardItemMatch FindWizardItemIn(const coll_Descriptor& set, const QString& itemId, std::optional<qint16> instance)
{
    const WizardAddress a = WizardItemAddress(itemId);
    const qint16 wanted = instance.value_or(a.Instance);
    qint32 n = 0;
    for (const DescriptorPtr& d : set) {
        // Counted before the test, so the first descriptor gets position 1.
        ++n;
        if (matches(*d, a, wanted))
            return {d, n};
    }
    return {};
}

// ---------------------------------------------------------------------------
// Value lists

namespace {

// A missing child element is a failure here; one that is present but empty comes back as an empty
// text, which walkEntries then refuses for its missing ";".
QString requiredText(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = record.child(name);
    if (!child)
        throw Failure::objectRequired();
    return Xml::text(child);
}

// Walks the two lists of a record in step, calling visit for every entry,
// up to the closing "#" of the description list. An entry without its ";"
// is a format failure.
template <class Visit>
void walkEntries(const pugi::xml_node& record, Visit visit)
{
    // Descriptions "Off;On;#" with codes "0;1;" give Off with 0 and On with 1, and the remaining
    // "#" ends the loop. Codes left over at that point are ignored. Too few codes fail, but only
    // after the earlier entries were visited, so a visitor must cope with a partial walk.
    QString descriptions = requiredText(record, "Value_Description");
    QString codes = requiredText(record, "Value_List");
    while (descriptions != QLatin1String("#")) {
        const int d = descriptions.indexOf(QLatin1Char(';'));
        const int c = codes.indexOf(QLatin1Char(';'));
        if (d < 0 || c < 0)
            throw Failure::invalidArgument();
        visit(ValueListEntry {descriptions.left(d), codes.left(c)});
        descriptions.remove(0, d + 1);
        codes.remove(0, c + 1);
    }
}

} // namespace

bool WizardValueListEntries(const QString& moduleId, const QString& recordNumber, QVector<ValueListEntry>& out,
                            const ValueListFilter& accept)
{
    const ValueListDocument file(moduleId);
    if (!file.loaded())
        return false;
    const pugi::xml_node record = file.record(recordNumber);
    if (!record)
        return false;
    walkEntries(record, [&](const ValueListEntry& e) {
        if (!accept || accept(e))
            out.append(e);
    });
    // True means the record was found and walked, even if the filter accepted none of its entries.
    return true;
}

void WizLoadCombo(QStringList& list, const QString& moduleId, const QString& recordNumber,
                  const ValueListFilter& accept)
{
    QVector<ValueListEntry> entries;
    // Inserting at the running index keeps the file order and pushes the old texts back: A and B
    // put into a list holding X give A, B, X.
    auto insertInFront = [&] {
        for (int k = 0; k < entries.size(); ++k)
            list.insert(k, entries[k].description);
    };
    try {
        WizardValueListEntries(moduleId, recordNumber, entries, accept);
    } catch (...) {
        // The entries accepted before the failure still go into the list; only then does the
        // exception travel on to the caller.
        insertInFront();
        throw;
    }
    insertInFront();
}

ValueListFilter WorkingSetLimitFilter(const coll_Descriptor& workingSet, qint32 recordNumber)
{
    // The set is captured by reference and read anew for each entry, so it must outlive the
    // filter.
    return [&workingSet, recordNumber](const ValueListEntry& e) {
        if (workingSet.Count() < 1)
            throw Failure::invalidArgument();
        // With a first record number of 120, record 123 is taken from position 123 + 1 - 120 = 4.
        // This holds only while the set's record numbers run without gaps.
        const DescriptorPtr copy =
            workingSet.Item(WorkingSetPosition(workingSet.Item(qint32(1))->Record_number, recordNumber));
        bool ok = false;
        const int code = e.code.trimmed().toInt(&ok, 10);
        if (!ok)
            throw Failure::typeMismatch();
        if (code < std::numeric_limits<qint16>::min() || code > std::numeric_limits<qint16>::max())
            throw Failure::overflow();
        const std::optional<ValueSpan> span = ValueSpanOf(*copy);
        if (!span)
            throw Failure::typeMismatch();
        return span->holds(code);
    };
}

QString WizGetCombo(const QString& moduleId, const QString& recordNumber, const QString& shownText,
                    const QString& location)
{
    // Declared outside the try block so that a code found before a malformed entry survives the
    // catch.
    QString code;
    try {
        const ValueListDocument file(moduleId);
        if (!file.loaded())
            return QString();
        const pugi::xml_node record = file.record(recordNumber);
        if (!record)
            return QString();
        // The walk does not stop at a hit: a later entry with the same text replaces the code, and
        // a malformed entry further on is still reported.
        walkEntries(record, [&](const ValueListEntry& e) {
            if (e.description == shownText)
                code = e.code;
        });
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, location);
    }
    return code;
}

// ---------------------------------------------------------------------------
// Bit strings

QString WordToBin(const QString& numberText)
{
    bool ok = false;
    const qint64 value = numberText.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw Failure::typeMismatch();
    // A negative number is cut to its low 32 bits before it is widened, so -1 gives thirty-two
    // ones and not sixty-four. Other numbers keep their full width.
    quint64 n = value < 0 ? quint64(quint32(qint32(value))) : quint64(value);
    QString bits;
    // The first digit is written before the loop so that 0 yields a digit as well. For 5 the
    // digits come out as 1, 0, 1, and the padding makes that "101000".
    bits += QLatin1Char(char('0' + n % 2));
    for (n /= 2; n != 0; n /= 2)
        bits += QLatin1Char(char('0' + n % 2));
    while (bits.size() < 6)
        bits += QLatin1Char('0');
    return bits;
}

QString BinToWord(const QString& bits)
{
    constexpr qint64 Max = std::numeric_limits<qint32>::max();
    qint64 sum = 0;
    qint64 weight = 1;
    // Runs from the last character to the first, the opposite of WordToBin's order: that function
    // writes 5 as "101000", which read here gives 32 + 8 = 40. A caller going both ways has to
    // reverse the text.
    for (int i = static_cast<int>(bits.size()) - 1; i >= 0; --i) {
        const QChar c = bits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Failure::typeMismatch();
        sum += weight * (c.unicode() - '0');
        if (sum > Max)
            throw Failure::overflow();
        // The weight is doubled after the leftmost character too, so a text of 31 characters
        // reaches 2^31 and overflows even when all of them are "0"; 30 characters are the most
        // that pass.
        weight *= 2;
        if (weight > Max)
            throw Failure::overflow();
    }
    return QString::number(sum);
}

// ---------------------------------------------------------------------------
// Keystroke filters and the number-box check

bool NumericKeyFilter(QChar typed, const QString& decimalSeparator)
{
    if (typed.unicode() == BackspaceKey)
        return true;
    if (decimalSeparator != QLatin1String(".") && decimalSeparator != QLatin1String(","))
        return true;
    // Only the character is judged, not its place: "1-2" can be typed, and it is left to the range
    // check to refuse it.
    return (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QLatin1Char('+')
           || typed == QLatin1Char('-') || QString(typed) == decimalSeparator;
}

bool OctetKeyFilter(QChar typed)
{
    return typed.unicode() == BackspaceKey || typed == QLatin1Char('+') || typed == QLatin1Char('-')
           || (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'));
}

QChar NumberBoxKey(QChar typed, const QString& decimalSeparator, const QString& text, int selectionStart,
                   int selectionLength)
{
    // The swap comes before the filter, which would drop "." under a "," separator.
    const QChar key =
        typed == QLatin1Char('.') && decimalSeparator == QLatin1String(",") ? QChar(QLatin1Char(',')) : typed;
    if (!NumericKeyFilter(key, decimalSeparator))
        return QChar();
    // The length test guards the index and leaves a separator of several characters out of the
    // duplicate check.
    if (decimalSeparator.size() == 1 && key == decimalSeparator[0]) {
        // The key replaces the selection, so a separator inside it does not count: in "3,5" with
        // ",5" selected a new "," is accepted.
        QString kept = text;
        if (selectionStart >= 0 && selectionLength > 0)
            kept.remove(selectionStart, selectionLength);
        if (kept.contains(key))
            return QChar();
    }
    return key;
}

bool WithinDescriptorRange(const QString& text, const clsDescriptor& descriptor)
{
    double value = 0;
    if (!ReadNumber(TrimmedBlanks(text), LocaleSeparator(), value))
        return false;
    // Limits that cannot be read give no span, and then the answer is false for every text.
    const std::optional<ValueSpan> span = ValueSpanOf(descriptor);
    return span && span->holds(value);
}

QString ValueFieldRangeCheck(const QString& typed, const clsDescriptor& descriptor)
{
    return WithinDescriptorRange(typed, descriptor) ? typed : descriptor.default_value;
}

QString ValueFieldRangeCheck(const QString& typed, const QString& itemId, int slot)
{
    try {
        const WizardItemMatch item = FindWizardItem(itemId, slot);
        return item ? ValueFieldRangeCheck(typed, *item.descriptor) : typed;
    } catch (const std::exception&) {
        return typed;
    }
}

// ---------------------------------------------------------------------------
// All or nothing

SlotSnapshot::SlotSnapshot(int slot) : flags_(Flags())
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = Slots().SlotLastDescriptor[slot];
    const coll_Descriptor& live = LiveDescriptors();
    for (qint32 n = first; first > 0 && n <= last && n <= live.Count(); ++n) {
        const DescriptorPtr d = live.Item(n);
        // The pointer is kept beside the copy so that restore can write into the same object,
        // where other holders of the pointer see the old values again.
        saved_.emplace_back(d, *d);
    }
}

void SlotSnapshot::restore()
{
    // Whole descriptors are assigned back, including fields that changed() does not compare. The
    // slot's first and last positions are not part of the snapshot, so a step that moves them is
    // not undone here.
    for (auto& [d, copy] : saved_)
        *d = copy;
    Flags() = flags_;
}

bool SlotSnapshot::changed() const
{
    // Only these five fields count; a change to the flags or to another field of a descriptor goes
    // unnoticed.
    for (const auto& [d, copy] : saved_)
        if (d->default_value != copy.default_value || d->raw_Value != copy.raw_Value
            || d->maximum_value != copy.maximum_value || d->minimum_value != copy.minimum_value
            || d->decimal_points != copy.decimal_points)
            return true;
    return false;
}
