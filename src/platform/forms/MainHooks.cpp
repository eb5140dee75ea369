/*
 * Hands out the hook table and keeps the default for ShowCommsProperties outside it.
 */
#include "platform/forms/MainHooks.h"

#include "platform/LayerState.h"

#include <utility>

namespace {
std::function<void(ViewHost&)>& commsPropertiesDefault()
{
    // Built on first use, so even a static initializer elsewhere can set it.
    static std::function<void(ViewHost&)> show;
    return show;
}
} // namespace

MainHooks& Hooks() { return LayerState<MainHooks>(); }

std::function<void(ViewHost&)> MainHooks::defaultShowCommsProperties() { return commsPropertiesDefault(); }

void MainHooks::setDefaultShowCommsProperties(std::function<void(ViewHost&)> show)
{
    commsPropertiesDefault() = std::move(show);
}
