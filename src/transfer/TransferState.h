#pragma once
// What the configuration transfer keeps program-wide: the cancel flags the
// send and read dialogs set and the running transfer reads between its
// requests, the outcome flag of a read, and the module header tables that
// every send gathers afresh (the read-back stores the identities it reads in
// them). Reset by ResetProgramState.
#include "link/Modbus.h"

struct TransferState {
    // True after Cancel in the send dialog (or its close box during a send);
    // false again at each Next of that dialog.
    bool SendCancelled = false;
    // True after Cancel in the read dialog; false again when it opens.
    bool ReadCancelled = false;
    // True once a read-back has read every module and both data assemblies.
    bool ReadCompleted = false;
    // The header registers and values of every module, gathered before each
    // send.
    RecipeHeaderTables headers;
};

TransferState& Transfer();

// Marks a transfer as running (SerialLink().TransferRunning) for its
// lifetime: the monitor poll skips and a second transfer is refused.
class RunningTransfer {
public:
    RunningTransfer() { SerialLink().TransferRunning = true; }
    ~RunningTransfer() { SerialLink().TransferRunning = false; }
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;
};

// The text of a language key, or the empty text when the table lacks it: a
// transfer never stops half-way for a caption.
QString TransferText(const char* key);
