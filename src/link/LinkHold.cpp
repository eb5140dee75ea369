/*
 * Counts living holds, so overlapping sequences keep the link held until the last ends.
 */
#include "link/LinkHold.h"

#include "model/ProgramState.h"

namespace {

struct LinkHolds {
    int count = 0;
};

LinkHolds& holds() { return LayerState<LinkHolds>(); }

} // namespace

LinkHold::LinkHold() { ++holds().count; }

LinkHold::~LinkHold() { --holds().count; }

bool LinkHeld() { return holds().count > 0; }
