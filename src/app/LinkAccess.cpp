#include "app/LinkAccess.h"

namespace {
// Holds the port number while no link is installed.
qint16 g_fallbackPort = 1;
} // namespace

LinkAccess& Link()
{
    static LinkAccess access;
    return access;
}

namespace LinkOps {
QString readIniPort() { return Link().readIniPort ? Link().readIniPort() : QStringLiteral("<no value>"); }
bool portExists(qint16 n) { return Link().portExists ? Link().portExists(n) : false; }
bool setCommPort(qint16 n)
{
    if (Link().setCommPort)
        return Link().setCommPort(n);
    if (n < 1)
        return false;
    g_fallbackPort = n;
    return true;
}
qint16 commPort() { return Link().commPort ? Link().commPort() : g_fallbackPort; }
QString commSettings() { return Link().commSettings ? Link().commSettings() : QStringLiteral("57600,N,8,1"); }
bool openPort(const QString& portName, const QString& settings)
{
    return Link().openPort ? Link().openPort(portName, settings) : false;
}
void closePort()
{
    if (Link().closePort)
        Link().closePort();
}
bool portOpen() { return Link().portOpen ? Link().portOpen() : false; }
bool loopBackOnce() { return Link().loopBackOnce ? Link().loopBackOnce() : false; }
} // namespace LinkOps
