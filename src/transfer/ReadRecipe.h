#pragma once
// Reading the configuration back from the connected device (the read
// dialog's transfer). The read-back sequence itself is not built yet: this
// is the place it goes, called by the read dialog's third screen with the
// serial port open, writing its progress into the TransferProgress and
// checking TransferState::ReadCancelled between its requests.
//
// Until it is built the call says so in the status line and returns
// NotAvailable: it sends nothing, reads nothing and changes no part of the
// configuration, and never reports a completed read.
#include "transfer/TransferProgress.h"

enum class ReadOutcome {
    Completed,     // every module and both data assemblies read back
    NotAvailable,  // the read-back is not built: nothing was done
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::NotAvailable;
    bool ok() const { return outcome == ReadOutcome::Completed; }
};

ReadResult ReadDeviceRecipe(TransferProgress& progress);
