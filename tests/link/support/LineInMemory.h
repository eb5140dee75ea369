#pragma once
// Work on the scripted device without the pseudo-terminal's time: the
// program's port open on a line in memory that the device answers at once,
// on a clock that never waits. What the program sends reaches the device's
// image and its list of requests as over the pty, in milliseconds.
#include "ScriptedDevice.h"

#include <functional>
#include <memory>

// Runs work with port 3 open on such a line (the device's faults play no
// part); false, with work not run, when the line does not open. The port
// is open on its own path again afterwards when it was open before, and
// the program clock is the one in use before.
bool OverLineInMemory(ScriptedDevice& device, const std::function<void()>& work);

class MemoryLine;

// Port 3 open on a line in memory that a device model answers at once, on
// whatever clock is in use (a fake one makes every wait instant). It keeps
// the function code of the last frame sent, so that a test can act in the
// wait that follows a given request; the port is closed again, and the line
// dropped, when it goes.
class ModelOnLine {
public:
    ModelOnLine();
    ~ModelOnLine();
    ModelOnLine(const ModelOnLine&) = delete;
    ModelOnLine& operator=(const ModelOnLine&) = delete;

    // Opens port 3 on the line with the program's timings.
    bool connect();
    // The last request was of this function, and the program has taken the
    // whole reply from the line.
    bool answered(quint8 function) const;
    // The last request was of this function, and its reply still waits on
    // the line, untaken.
    bool awaiting(quint8 function) const;

    DeviceModel device;

private:
    std::shared_ptr<MemoryLine> line_;
    quint8 lastFunction_ = 0;
};
