#include "drivers/ControlType.h"

bool IsControlType(QStringView controlType, QLatin1String name)
{
    // Every record of an open asks this several times, mostly of a type
    // written as its name is: the lengths, the exact text, the first letter
    // decide nearly every case before Qt's case folding is asked.
    const qsizetype n = name.size();
    if (controlType.size() != n)
        return false;
    // The exact text, unit by unit in place (a short name's comparison costs
    // less so than a call into Qt's).
    const char16_t* text = controlType.utf16();
    qsizetype same = 0;
    while (same < n && text[same] == uchar(name.data()[same]))
        ++same;
    if (same == n)
        return true;
    const char16_t first = text[0];
    if (first < 0x80 && (first | 0x20) != (uchar(name.data()[0]) | 0x20))
        return false;
    return controlType.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsBitDataType(QStringView dataType) { return IsControlType(dataType, QLatin1String("BIT")); }

bool IsReadOnlyAccess(QStringView access) { return IsControlType(access, QLatin1String("RO")); }

bool IsWriteOnlyAccess(QStringView access) { return IsControlType(access, QLatin1String("WO")); }

bool IsNoAccess(QStringView access) { return IsControlType(access, QLatin1String("NA")); }

bool AccessGrantsRead(QStringView access) { return access.contains(QLatin1Char('R'), Qt::CaseInsensitive); }

bool AccessGrantsWrite(QStringView access) { return access.contains(QLatin1Char('W'), Qt::CaseInsensitive); }

bool IsVolatileStorage(QStringView storageLocation)
{
    return storageLocation.contains(QLatin1String("VOLATILE"), Qt::CaseInsensitive);
}

bool IsModuleName(QStringView moduleName, QStringView moduleId)
{
    return moduleName.compare(moduleId, Qt::CaseInsensitive) == 0;
}

QString VersionText(std::optional<quint16> word)
{
    // The digits as received: four, or the two stand-in zeros.
    const QString digits =
        word ? QStringLiteral("%1").arg(*word, 4, 16, QLatin1Char('0')).toUpper() : QStringLiteral("00");
    QString text;
    for (qsizetype k = digits[0] == QLatin1Char('0') ? 1 : 0; k < digits.size(); ++k) {
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += digits[k];
    }
    return text;
}
