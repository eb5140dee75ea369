#include "transfer/TransferScreen.h"

#include "documents/DocumentState.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "model/Delay.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "transfer/TransferState.h"

namespace {

bool online(const TransferScreenHost& host) { return host.workOnline && host.workOnline(); }

void linkStatus(const TransferScreenHost& host, const char* key)
{
    if (host.setLinkStatus)
        host.setLinkStatus(TransferText(key));
}

} // namespace

TransferScreenResult RunTransferScreen(TransferKind kind, TransferProgress& progress, const TransferScreenHost& host)
{
    TransferScreenResult result;
    linkStatus(host, "SBAR3");
    if (kind == TransferKind::Send)
        progress.setStatus(TransferText("DIAG6"));
    auto& link = SerialLink();
    if (!link.PortOpen) {
        if (!OpenPort(PortName(link.GNVComm.CommPort), link.GNVComm.Settings)) {
            // The panel tells the truth: no link.
            ShowLinkStateAfterTransfer(host);
            Prompt::msgBox(TransferText("START9"), Prompt::Exclamation);
            return result;
        }
    }
    result.portOpened = true;
    if (kind == TransferKind::Read)
        progress.setStatus(TransferText("DIAG56"));
    progress.setStepValue(0);
    progress.setOverallValue(0);
    progress.setCancelEnabled(true);
    if (host.transferStarts)
        host.transferStarts();
    Delay(2);

    if (kind == TransferKind::Send) {
        result.send = SendDeviceRecipe(progress);
        result.completed = result.send.ok();
    } else {
        Transfer().ReadCompleted = false;
        result.read = ReadDeviceRecipe(progress);
        result.completed = result.read.ok();
        if (result.completed) {
            Flags().ConfigurationModified = true;
            // The configuration is the device's now, not the file's: a
            // plain Save must not put it over that file.
            ForgetConfigurationFile();
            if (host.loadAllViewSimple)
                host.loadAllViewSimple();
            if (host.showSystemConfiguration)
                host.showSystemConfiguration();
            // The values a completed read could not hold, or kept though they
            // would not go back to the device as they are, in one box.
            result.read.report.show();
        }
        if (result.read.endAcknowledged && host.enableViewButtons)
            host.enableViewButtons();
        // A read that stopped leaves the bars where it stopped.
        if (result.completed)
            progress.fill();
    }

    if (!online(host))
        ClosePort();
    ShowLinkStateAfterTransfer(host);
    return result;
}

void ShowLinkStateAfterTransfer(const TransferScreenHost& host)
{
    if (!online(host))
        linkStatus(host, "SBAR17");
}
