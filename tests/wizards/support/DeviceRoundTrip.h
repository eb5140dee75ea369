#pragma once
// The configuration sent to a scripted device over a line in memory and
// read back from it: the device holds the configuration's bus module (its
// identity record), the send writes every module, the program's modules
// are cleared and the read fills them again from the device.
#include "transfer/ReadRecipe.h"
#include "transfer/SendRecipe.h"

struct DeviceRoundTrip {
    bool sentOverLine = false, readOverLine = false; // the line opened for each
    SendResult sent;
    ReadResult read;
};

DeviceRoundTrip SendAndReadBack();
