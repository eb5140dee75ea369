#pragma once
// The transfer screen of the send and read dialogs, without the window: the
// serial port opened when it is closed (with the serial settings holder's
// port and settings), the transfer, then the port closed again unless Work
// Online is on. Status bar panel 2 shows the text "SBAR3" while the
// transfer runs and "SBAR17" afterwards, and from the user's cancel on,
// when not working online; a port that cannot be opened shows the text
// "START9" in an exclamation box, runs nothing and leaves panel 2 as the
// online state says.
//
// After a completed read the configuration counts as modified and belongs
// to no file (the caption names none, Save asks for a name), every view is
// rebuilt and the System Configuration view comes to the front; both bars
// are full. A read that failed or was cancelled leaves the bars where it
// stopped. Once the
// device has confirmed the end of a read (whether the read completed or not:
// the configuration is then the one held before), the view buttons are
// enabled, the description-file button as the bus module allows.
#include "transfer/ReadRecipe.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"

#include <functional>

enum class TransferKind {
    Send,
    Read
};

// What the screen needs of the main window.
struct TransferScreenHost {
    std::function<bool()> workOnline;
    std::function<void(const QString&)> setLinkStatus; // status bar panel 2
    std::function<void()> loadAllViewSimple;
    std::function<void()> showSystemConfiguration; // the view switch
    std::function<void()> enableViewButtons;       // toolbar buttons 5 to 15
    // Called once the port is open, right before the transfer: the dialog
    // shows its status line and bars.
    std::function<void()> transferStarts;
};

struct TransferScreenResult {
    bool portOpened = false; // false: nothing ran
    bool completed = false;  // the send or the read completed
    SendResult send;
    ReadResult read;
};

TransferScreenResult RunTransferScreen(TransferKind kind, TransferProgress& progress, const TransferScreenHost& host);

// Status bar panel 2 once the user is done with a transfer: it has returned,
// or the user has cancelled it and the program only waits for the device's
// answer to the request on the line. "SBAR17" unless Work Online is on,
// which leaves the panel as that mode has it.
void ShowLinkStateAfterTransfer(const TransferScreenHost& host);

// The send and the read-back as user operations, one call each (the screen
// above for that kind). The result says whether the port opened, whether
// the transfer completed and, in `send` or `read`, what happened.
inline TransferScreenResult SendConfiguration(TransferProgress& progress, const TransferScreenHost& host)
{
    return RunTransferScreen(TransferKind::Send, progress, host);
}
inline TransferScreenResult ReadBackConfiguration(TransferProgress& progress, const TransferScreenHost& host)
{
    return RunTransferScreen(TransferKind::Read, progress, host);
}
