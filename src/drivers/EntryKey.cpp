/*
 * Takes apart and puts together the text keys of assembly words, assembly bits and monitor
 * entries. An assembly key is recognised from its end, where the fixed word and the number of
 * digits settle its kind, and the part before that is split at its first underscores. Readers
 * ignore the letter case of the fixed words while the makers write one spelling, so reading an
 * assembly key and writing it back normalises it.
 */
#include "drivers/EntryKey.h"

namespace {

const QString ChangedWord = QStringLiteral("_ChangedWord");
const QString ChangedWordTurnedBack = QStringLiteral("_ChangedWord_");
const QString ChangedBit = QStringLiteral("_ChangedBit_");
const QString ReadParam = QStringLiteral("_ReadParam-");
const QString MonPar = QStringLiteral("MonPar");
const QString FreshBit = QStringLiteral("FreshBit");
const QString FreshWord = QStringLiteral("FreshWord");

// True when key ends in `fixed` (any letter case) and `digits` ASCII digits.
bool endsIn(const QString& key, const QString& fixed, int digits)
{
    // Where the fixed word would start; negative when the key is too short. "1_5-2_ChangedWord012"
    // has 20 characters, so 20 - 3 - 12 = 5.
    const qsizetype at = key.size() - digits - fixed.size();
    if (at < 0)
        return false;
    for (qsizetype i = key.size() - digits; i < key.size(); ++i)
        if (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9'))
            return false;
    return QStringView(key).mid(at, fixed.size()).compare(fixed, Qt::CaseInsensitive) == 0;
}

// Splits head at its first "_" into before and after; false when it has none.
bool splitAtUnderscore(QStringView head, QString& before, QString& after)
{
    // Only the first underscore splits, so the identifier, which comes last, may hold underscores
    // itself.
    const qsizetype u = head.indexOf(QLatin1Char('_'));
    if (u < 0)
        return false;
    before = head.left(u).toString();
    after = head.mid(u + 1).toString();
    return true;
}

} // namespace

int AssemblyKeyParts::slotNumber() const
{
    bool ok = false;
    const int s = slot.toInt(&ok);
    return ok ? s : -1;
}

int AssemblyKeyParts::recordNumber() const
{
    bool ok = false;
    // Without a dash indexOf gives -1 and left(-1) is the whole view, so "12" and "12-3" both give
    // 12.
    const int r = QStringView(identifier).left(identifier.indexOf(QLatin1Char('-'))).trimmed().toInt(&ok);
    return ok ? r : -1;
}

bool AssemblyKeyParts::freeBitZero() const
{
    return bit && slot == QLatin1String("0") && identifier.compare(FreshBit, Qt::CaseInsensitive) == 0;
}

std::optional<AssemblyKeyParts> ReadAssemblyKey(const QString& key)
{
    AssemblyKeyParts p;
    qsizetype fixedAt = -1;
    // The three endings exclude one another: before the last three digits stands a digit, an
    // underscore or the "d" of the fixed word.
    if (endsIn(key, ChangedBit, 5)) {
        p.bit = true;
        fixedAt = key.size() - 5 - ChangedBit.size();
    } else if (endsIn(key, ChangedWordTurnedBack, 3)) {
        p.turnedBack = true;
        fixedAt = key.size() - 3 - ChangedWord.size() - 1;
    } else if (endsIn(key, ChangedWord, 3)) {
        fixedAt = key.size() - 3 - ChangedWord.size();
    } else {
        return std::nullopt;
    }
    p.number = key.right(p.bit ? 5 : 3);
    QString rest;
    // A bit key has its word in front of the slot, so it needs a second split:
    // "012_3_7-1_ChangedBit_01204" gives word 012, slot 3, identifier 7-1 and number 01204.
    if (!splitAtUnderscore(QStringView(key).left(fixedAt), p.bit ? p.word : p.slot, rest))
        return std::nullopt;
    if (!p.bit)
        p.identifier = rest;
    else if (!splitAtUnderscore(rest, p.slot, p.identifier))
        return std::nullopt;
    return p;
}

bool IsTakenBitKey(const QString& key)
{
    // As ReadAssemblyKey reads it, without making texts of its parts: NNN
    // "_" s "_" P before the fixed word, and no free bit 00.
    if (!endsIn(key, ChangedBit, 5))
        return false;
    const QStringView head = QStringView(key).left(key.size() - 5 - ChangedBit.size());
    const qsizetype first = head.indexOf(QLatin1Char('_'));
    if (first < 0)
        return false;
    const QStringView rest = head.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('_'));
    if (second < 0)
        return false;
    // Must stay in step with freeBitZero: slot "0" with another identifier still counts as taken.
    return rest.left(second) != QLatin1String("0") || rest.mid(second + 1).compare(FreshBit, Qt::CaseInsensitive) != 0;
}

// Tests the beginning only; the digits are not checked.
bool IsFreeWordKey(const QString& key) { return key.startsWith(FreshWord, Qt::CaseInsensitive); }

QString MakeWordKey(const QString& slot, const QString& identifier, const QString& nnn, bool turnedBack)
{
    return slot + QLatin1Char('_') + identifier + ChangedWord + (turnedBack ? QStringLiteral("_") : QString()) + nnn;
}

QString MakeBitKey(const QString& nnn, const QString& slot, const QString& identifier, const QString& nnnbb)
{
    // The word number is written twice, so nnnbb has to begin with the same nnn.
    return nnn + QLatin1Char('_') + slot + QLatin1Char('_') + identifier + ChangedBit + nnnbb;
}

QString AssemblyKeyText(const AssemblyKeyParts& parts)
{
    if (parts.bit)
        return MakeBitKey(parts.word, parts.slot, parts.freeBitZero() ? FreshBit : parts.identifier, parts.number);
    return MakeWordKey(parts.slot, parts.identifier, parts.number, parts.turnedBack);
}

std::optional<MonitorEntryKey> ReadMonitorKey(const QString& key)
{
    const qsizetype u = key.indexOf(QLatin1Char('_'));
    // A key too short to hold the fixed word after its "_" (a free entry's
    // "5_MonPar") is none, without a comparison.
    if (u < 1 || key.size() - u < ReadParam.size()
        || QStringView(key).mid(u, ReadParam.size()).compare(ReadParam, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    MonitorEntryKey m;
    m.position = key.left(u);
    m.parameterKey = key.mid(u + ReadParam.size());
    // "4_ReadParam-2-15" gives position 4, parameter key "2-15" and slot 2. Where no number leads,
    // the key is still a monitor key, with slot left unset.
    const qsizetype dash = m.parameterKey.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int slot = QStringView(m.parameterKey).left(dash).toInt(&ok);
    if (ok)
        m.slot = slot;
    return m;
}

QString MakeMonitorKey(const QString& position, const QString& parameterKey)
{
    return position + ReadParam + parameterKey;
}

// The second test keeps out a taken entry whose parameter key happens to contain the free word.
bool IsFreeMonitorKey(const QString& key) { return key.contains(MonPar, Qt::CaseInsensitive) && !ReadMonitorKey(key); }
