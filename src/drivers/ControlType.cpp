#include "drivers/ControlType.h"

bool IsControlType(QStringView controlType, QLatin1String name)
{
    return controlType.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsBitDataType(QStringView dataType) { return dataType.compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0; }
