/*
 * Hands out the program-wide transfer record and turns a caption lookup that throws into empty
 * text.
 */
#include "transfer/TransferState.h"

#include "model/ProgramState.h"

TransferState& Transfer() { return LayerState<TransferState>(); }

QString TransferText(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        return QString();
    }
}
