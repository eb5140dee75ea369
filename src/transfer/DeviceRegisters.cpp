/*
 * Checks address fields and works out coil numbers, block registers and the header word by plain
 * arithmetic on the arguments.
 */
#include "transfer/DeviceRegisters.h"

#include "link/DeviceCommands.h"

bool RegisterFieldsFit(int cls, int instance, int parameter)
{
    return cls >= 0 && cls <= MaxClassField && instance >= 0 && instance <= MaxInstanceField && parameter >= 0
           && parameter <= MaxParameterField;
}

int CoilBitNumber(const clsDescriptor& d) { return d.parameter_address < 16 ? d.bit_offset : d.bit_offset + 16; }

quint16 WordMapBlockRegister(int block)
{
    return static_cast<quint16>(DeviceCommands::WordMapFirstRegister + MapBlockRegisters * (block - 1));
}

quint16 BitMapBlockRegister(int block)
{
    return static_cast<quint16>(DeviceCommands::BitMapFirstRegister + MapBlockRegisters * (block - 1));
}

// 3 read and 2 write words give 3 * 256 + 5 = 773; a sum above 255 would carry into the high byte.
qint32 AssemblyHeaderWordOf(int readWords, int writeWords) { return readWords * 256 + (readWords + writeWords); }
