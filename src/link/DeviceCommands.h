#pragma once
// Registers of the bus module that the configuration transfer uses, and the
// four command words of its command register. One definition for the
// program and for the test device.
#include <QtGlobal>

namespace DeviceCommands {

// Slave address of configuration traffic; loop module n answers at 0x60 + n.
constexpr quint8 BusModuleAddress = 0x60;

constexpr quint16 CommandRegister = 0x0D14;
constexpr quint16 StartSendCommand = 0x5A01;
constexpr quint16 EndSendCommand = 0x5A02;
constexpr quint16 StartReadCommand = 0x5A03;
constexpr quint16 EndReadCommand = 0x5A04;

constexpr quint16 BusModuleIdentityRegister = 0xEF09;
constexpr quint16 WordMapFirstRegister = 0xE400;
constexpr quint16 AssemblyHeaderWord = 0xE4FF;
constexpr quint16 BitMapFirstRegister = 0xE500;

} // namespace DeviceCommands
