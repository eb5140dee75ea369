// Fuzz target: the INI file. The input is the file (in a folder held in
// memory); the port is read, set and read again. What was set must read
// back, and a value of another section must read as it did before.
#include "link/IniFile.h"
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Fuzz::writeInMemory(QStringLiteral("Kilnyard.ini"), Fuzz::bytes(data, size));
    const QString connection = QStringLiteral("Connection");
    const QString port = QStringLiteral("Port");
    const QString portMap = QStringLiteral("PortMap");
    const QString com1 = QStringLiteral("COM1");
    (void)ReadIniValue(path, connection, port);
    const QString mappedBefore = ReadIniValue(path, portMap, com1, QStringLiteral("none"));
    if (!WriteIniValue(path, connection, port, QStringLiteral("7")))
        return 0;
    const QString portAfter = ReadIniValue(path, connection, port);
    const QString mappedAfter = ReadIniValue(path, portMap, com1, QStringLiteral("none"));
    if (portAfter != QLatin1String("7") || mappedAfter != mappedBefore) {
        std::fprintf(stderr, "Port read back as \"%s\"; COM1 \"%s\" before, \"%s\" after\n", qPrintable(portAfter),
                     qPrintable(mappedBefore), qPrintable(mappedAfter));
        std::abort();
    }
    return 0;
}
