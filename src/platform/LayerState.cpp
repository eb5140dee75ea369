/*
 * Keeps the resets in a function-local static, so registering works even during another file's
 * static initialisation.
 */
#include "platform/LayerState.h"

#include <vector>

namespace {
std::vector<void (*)()>& layerResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

void RegisterStateReset(void (*reset)()) { layerResets().push_back(reset); }

void ResetLayerStates()
{
    for (auto reset : layerResets())
        reset();
}
