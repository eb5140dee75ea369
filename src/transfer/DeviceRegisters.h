#pragma once
// Register and coil numbers of the configuration transfer. A number is
// module × 4096 + class × 256 + instance × 32 + parameter (Calc_Address;
// slot 9 is module field 14). The fields are added, not masked: a class
// above 15, an instance above 7 or a parameter above 31 would carry into the
// next field up and name another module's register, so the send forms
// numbers only from fields that fit (RegisterFieldsFit).
//
// The fixed registers (command register, bus identity, maps, assembly
// header word) and the command words are in link/DeviceCommands.h, shared
// with the test device.
#include "model/Descriptor.h"

#include <QtGlobal>

constexpr int MaxClassField = 15;
constexpr int MaxInstanceField = 7;
constexpr int MaxParameterField = 31;

bool RegisterFieldsFit(int cls, int instance, int parameter);

// The coil of a bit parameter among the 32 of its class instance: its
// bit_offset below parameter address 16, bit_offset + 16 from 16 on.
int CoilBitNumber(const clsDescriptor& d);

// The first register of block b (1 to 4) of 64 entries of the word map and
// of the bit map.
quint16 WordMapBlockRegister(int block);
quint16 BitMapBlockRegister(int block);
constexpr int MapBlocks = 4;
constexpr int MapBlockRegisters = 64;

// The assembly header word: high byte the read assembly's words, low byte
// the words of both assemblies.
qint32 AssemblyHeaderWordOf(int readWords, int writeWords);
