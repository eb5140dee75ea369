/*
 * Builds the text key that names one loop-module parameter, takes such a key apart again, and
 * makes the display text of a parsed key. A key reads
 * slot-Par-record-class-instance#kind-text-access, such as 4-Par-5-Control-0#T-Setpoint-RW. Writer
 * and parser share this layout, so a change to one needs the same change in the other.
 */
#include "drivers/ParameterKey.h"

#include "drivers/ControlType.h"
#include <QStringView>
#include <array>

QString MakeParameterKey(int slot, const QString& recordNumber, const QString& className, int instance, bool bit,
                         const QString& screenText, const QString& access)
{
    // Made in one text: a walk of a module's parameters makes one for each.
    const QString slotText = QString::number(slot);
    const QString instanceText = QString::number(instance);
    QString key;
    key.reserve(slotText.size() + 5 + recordNumber.size() + 1 + className.size() + 1 + instanceText.size() + 3
                + screenText.size() + 1 + access.size());
    key += slotText;
    key += QLatin1String("-Par-");
    key += recordNumber;
    key += QLatin1Char('-');
    key += className;
    key += QLatin1Char('-');
    key += instanceText;
    key += QLatin1Char('#');
    key += QLatin1Char(bit ? 'F' : 'T');
    key += QLatin1Char('-');
    key += screenText;
    key += QLatin1Char('-');
    key += access.toUpper();
    return key;
}

std::optional<ParameterKeyParts> ParseParameterKey(const QString& key)
{
    // Read in place: only the parts kept are copied.
    const QStringView k(key);
    // The first "#" ends the head, so a screen text may hold further "#" characters, but a class
    // name may not.
    const qsizetype hash = k.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    // Five pieces before the "#", four dashes apart.
    const QStringView before = k.first(hash);
    std::array<QStringView, 5> head;
    qsizetype from = 0;
    for (size_t i = 0; i + 1 < head.size(); ++i) {
        const qsizetype dash = before.indexOf(QLatin1Char('-'), from);
        if (dash < 0)
            return std::nullopt;
        head[i] = before.sliced(from, dash - from);
        from = dash + 1;
    }
    // A fifth dash means a class name with a dash or a negative instance; the pieces would be
    // ambiguous, so the key is refused.
    if (before.indexOf(QLatin1Char('-'), from) >= 0)
        return std::nullopt;
    head[4] = before.sliced(from);
    if (head[1].compare(QLatin1String("Par"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    ParameterKeyParts p;
    bool ok = false;
    p.slot = head[0].toInt(&ok);
    // The length test refuses forms that toInt would accept, such as "04" or "+4".
    if (!ok || head[0].size() != 1 || p.slot < 1 || p.slot > 8)
        return std::nullopt;
    p.recordNumber = head[2].toString();
    p.className = head[3].toString();
    p.instanceText = head[4].toString();
    p.instance = head[4].trimmed().toInt(&ok);
    // An unreadable instance does not reject the key: it counts as 0, while instanceText keeps
    // what was written.
    if (!ok)
        p.instance = 0;
    const QStringView tail = k.sliced(hash + 1);
    if (tail.size() < 2 || tail[1] != QLatin1Char('-'))
        return std::nullopt;
    const QChar kind = tail[0].toUpper();
    p.bit = kind == QLatin1Char('F');
    if (!p.bit && kind != QLatin1Char('T'))
        return std::nullopt;
    const QStringView rest = tail.sliced(2);
    // Splitting at the last dash lets the screen text hold dashes: "Set-Point-RW" gives
    // "Set-Point" and "RW".
    const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    p.screenText = rest.first(dash).toString();
    p.access = rest.sliced(dash + 1).toString();
    return p;
}

// Looks at the last two characters without parsing, so a malformed key is judged by its ending
// too.
bool IsReadOnlyParameterKey(const QString& key) { return !AccessGrantsWrite(QStringView(key).right(2)); }

QString AssemblyDisplayText(const ParameterKeyParts& parts, const QString& moduleName)
{
    return parts.screenText + AssemblyDisplayTrailer(parts, moduleName);
}

QString AssemblyDisplayTrailer(const ParameterKeyParts& parts, const QString& moduleName)
{
    // Instances count from 0 in the key but from 1 on display: Control-0 shows as Control-1.
    return QLatin1Char('<') + moduleName + QLatin1Char(',') + parts.className + QLatin1Char('-')
           + QString::number(parts.instance + 1) + QLatin1Char('>');
}
