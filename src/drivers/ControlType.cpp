#include "drivers/ControlType.h"

bool IsControlType(QStringView controlType, QLatin1String name)
{
    // Every record of an open asks this several times, mostly of a type
    // written as its name is: the lengths, the exact text, the first letter
    // decide nearly every case before Qt's case folding is asked.
    if (controlType.size() != name.size())
        return false;
    if (controlType == name)
        return true;
    if (name.isEmpty())
        return false;
    const char16_t first = controlType.utf16()[0];
    if (first < 0x80 && (first | 0x20) != (uchar(name.data()[0]) | 0x20))
        return false;
    return controlType.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsBitDataType(QStringView dataType) { return IsControlType(dataType, QLatin1String("BIT")); }
