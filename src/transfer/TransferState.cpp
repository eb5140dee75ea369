#include "transfer/TransferState.h"

#include "model/ProgramState.h"

TransferState& Transfer() { return LayerState<TransferState>(); }
