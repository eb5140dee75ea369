/*
 * Builds the failures shared by the record templates: RaisePropertyError raises its own, while
 * duplicateKey only returns one, which RecordList::append throws.
 */
#include "model/RecordList.h"

namespace RecordDetail {

void RaisePropertyError(const char* className, const char* word, bool let)
{
    RaiseError(RecordPropertyError, QStringLiteral("%1:%2 Property %3")
                                        .arg(QLatin1String(className), QLatin1String(word),
                                             let ? QLatin1String("Let") : QLatin1String("Get")));
}

Failure duplicateKey()
{
    return Failure(457, QStringLiteral("This key is already associated with an element of this collection"));
}

} // namespace RecordDetail
