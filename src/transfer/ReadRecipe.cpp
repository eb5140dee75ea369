#include "transfer/ReadRecipe.h"

#include "model/ProgramState.h"
#include "transfer/TransferState.h"

ReadResult ReadDeviceRecipe(TransferProgress& progress)
{
    const QString status = QStringLiteral("Reading the configuration back from the device is not available in this "
                                          "version. Nothing was read and the configuration is unchanged.");
    State().diagnosticsLog.write(QStringLiteral("\r\n\r\n") + status);
    progress.setStatus(status);
    progress.setCancelEnabled(true);
    Transfer().ReadCompleted = false;
    return {};
}
