#include "drivers/ParameterKey.h"

#include "drivers/ControlType.h"
#include <QStringList>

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
    const int hash = key.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    const QStringList head = key.left(hash).split(QLatin1Char('-'));
    if (head.size() != 5 || head[1].compare(QLatin1String("Par"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    ParameterKeyParts p;
    bool ok = false;
    p.slot = head[0].toInt(&ok);
    if (!ok || head[0].size() != 1 || p.slot < 1 || p.slot > 8)
        return std::nullopt;
    p.recordNumber = head[2];
    p.className = head[3];
    p.instanceText = head[4];
    p.instance = head[4].trimmed().toInt(&ok);
    if (!ok)
        p.instance = 0;
    const QString tail = key.mid(hash + 1);
    if (tail.size() < 2 || tail[1] != QLatin1Char('-'))
        return std::nullopt;
    const QChar kind = tail[0].toUpper();
    p.bit = kind == QLatin1Char('F');
    if (!p.bit && kind != QLatin1Char('T'))
        return std::nullopt;
    const QString rest = tail.mid(2);
    const int dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    p.screenText = rest.left(dash);
    p.access = rest.mid(dash + 1);
    return p;
}

bool IsReadOnlyParameterKey(const QString& key) { return !AccessGrantsWrite(QStringView(key).right(2)); }

QString AssemblyDisplayText(const ParameterKeyParts& parts, const QString& moduleName)
{
    return parts.screenText + AssemblyDisplayTrailer(parts, moduleName);
}

QString AssemblyDisplayTrailer(const ParameterKeyParts& parts, const QString& moduleName)
{
    return QLatin1Char('<') + moduleName + QLatin1Char(',') + parts.className + QLatin1Char('-')
           + QString::number(parts.instance + 1) + QLatin1Char('>');
}
