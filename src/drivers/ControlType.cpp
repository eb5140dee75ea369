#include "drivers/ControlType.h"

bool IsControlType(QStringView controlType, QLatin1String name)
{
    return controlType.compare(name, Qt::CaseInsensitive) == 0;
}
