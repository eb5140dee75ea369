#include "app/LinkAccess.h"

#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"

LinkAccess& Link()
{
    static LinkAccess access;
    return access;
}

namespace LinkOps {
qint16 commPort() { return Link().commPort ? Link().commPort() : State().link.GNVComm.CommPort; }
QString commSettings() { return Link().commSettings ? Link().commSettings() : State().link.GNVComm.Settings; }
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
bool portOpen() { return Link().portOpen ? Link().portOpen() : State().link.PortOpen; }
bool loopBackOnce() { return Link().loopBackOnce ? Link().loopBackOnce() : LoopBackOnce(); }
} // namespace LinkOps
