#pragma once
// Work on the scripted device without the pseudo-terminal's time: the
// program's port open on a line in memory that the device answers at once,
// on a clock that never waits. What the program sends reaches the device's
// image and its list of requests as over the pty, in milliseconds.
#include "ScriptedDevice.h"

#include <functional>

// Runs work with port 3 open on such a line (the device's faults play no
// part); false, with work not run, when the line does not open. The port
// is open on its own path again afterwards when it was open before, and
// the program clock is the one in use before.
bool OverLineInMemory(ScriptedDevice& device, const std::function<void()>& work);
