/*
 * Hands callers the shared AppState that LayerState provides.
 */
#include "model/AppState.h"

#include "model/ProgramState.h"

AppState& App() { return LayerState<AppState>(); }
