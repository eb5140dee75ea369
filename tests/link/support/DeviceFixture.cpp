/*
 * Opens the program's port on the scripted device before each test, once texts and defaults are in
 * place; afterwards the port is closed before its mapping is dropped.
 */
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
    ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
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
