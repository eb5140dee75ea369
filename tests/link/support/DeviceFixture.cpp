#include "DeviceFixture.h"

#include "LinkTestSetup.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"

#include <QStringList>

void DeviceFixture::SetUp()
{
    ASSERT_TRUE(device.ok());
    LinkTestSetup::installLanguageTexts();
    SetCommunicationDefaults();
    LinkTestSetup::shortenTimings();
    LinkTestSetup::mapPort(3, device.portPath());
    ASSERT_TRUE(OpenPort(QStringLiteral("Com3:"), QStringLiteral("57600,N,8,1")));
}

void DeviceFixture::TearDown()
{
    ClosePort();
    LinkTestSetup::unmapAllPorts();
}

QString DeviceFixture::responseBytes(int from, int to)
{
    QStringList l;
    for (int k = from; k <= to; ++k)
        l << link().ResponseBytes[k];
    return l.join(',');
}
