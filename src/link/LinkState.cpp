#include "link/LinkState.h"

#include "model/ProgramState.h"

LinkState& SerialLink() { return LayerState<LinkState>(); }
