#include "drivers/ControlType.h"

bool IsControlType(QStringView controlType, QLatin1String name)
{
    // Every record of an open asks this several times, mostly of a type
    // written as its name is: the lengths and a pass over the few ASCII
    // characters decide nearly every case before Qt's case folding is asked
    // (which alone knows what folds to an ASCII letter from outside ASCII).
    if (controlType.size() != name.size())
        return false;
    const char16_t* c = controlType.utf16();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t a = c[i];
        const char16_t b = uchar(name.data()[i]);
        if (a == b)
            continue;
        if (a >= 0x80 || b >= 0x80)
            return controlType.compare(name, Qt::CaseInsensitive) == 0;
        const char16_t folded = a | 0x20;
        if (folded != (b | 0x20) || folded < u'a' || folded > u'z')
            return false;
    }
    return true;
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
