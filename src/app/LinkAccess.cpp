/*
 * Sends each serial-link operation to the function installed in Link() if there is one, and
 * otherwise to the link's own state or routine.
 */
#include "app/LinkAccess.h"
#include "link/LinkState.h"

#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"

LinkAccess& Link() { return LayerState<LinkAccess>(); }

namespace LinkOps {
// Calling an empty std::function throws, so the member is tested before it is called.
qint16 commPort() { return Link().commPort ? Link().commPort() : SerialLink().GNVComm.CommPort; }
QString commSettings() { return Link().commSettings ? Link().commSettings() : SerialLink().GNVComm.Settings; }
bool openPort(const QString& portName, const QString& settings)
{
    return Link().openPort ? Link().openPort(portName, settings) : OpenPort(portName, settings);
}
void closePort()
{
    if (Link().closePort)
        Link().closePort();
    else
        ClosePort();
}
bool portOpen() { return Link().portOpen ? Link().portOpen() : SerialLink().PortOpen; }
bool loopBackOnce() { return Link().loopBackOnce ? Link().loopBackOnce() : LoopBackOnce(); }
} // namespace LinkOps
