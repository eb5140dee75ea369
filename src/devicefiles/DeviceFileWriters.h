#pragma once
// The four writers of the bus module's fieldbus device description file: the
// DeviceNet EDS, the EtherNet/IP EDS, the Profibus GSD and the CANopen EDS.
//
// Each writer is a function of its inputs alone: the vendor record, the
// lengths of the read and write data assemblies, the moment of generation,
// and for CANopen the words of both data assemblies and the bus module's
// node address. It empties `text`, then appends its lines one by one, each
// ended by CR LF, to that one buffer. A writer that fails part-way (only the
// CANopen writer can, on a node address that is not a number) throws and
// leaves the lines written so far in `text`.
#include "model/IndexedArray.h"

#include <QDateTime>
#include <QString>
#include <optional>

class coll_Descriptor;
struct DataAssemblyTables;

// The vendor record of the chosen PLC product (from vender_details.xml),
// copied into the file unchanged; empty texts when no record matched.
struct VendorRecord {
    QString VenderCode;
    QString VenderName;
    QString ProductName;
    QString Catalog;
    bool operator==(const VendorRecord&) const = default;
};

struct DeviceFileInputs {
    VendorRecord vendor;
    qint16 RDALength = 0; // read data assembly, words (0 to 255)
    qint16 WDALength = 0; // write data assembly, words (0 to 255)
    QDateTime now;        // the moment of generation, local time
};

// The device's Profibus ident number, stated in the GSD file. The one place
// to change it.
inline constexpr quint16 ProfibusIdentNumber = 0x0C93;

// The date and time texts of the files: "MM-dd-yyyy" and 24-hour
// "hh:mm:ss", whatever the locale; and the CANopen file's 12-hour
// "hh:mm AM" / "hh:mm PM", always with ":".
QString DeviceFileDateText(const QDate& date);
QString DeviceFileTimeText(const QTime& time);
QString DeviceFileTwelveHourText(const QTime& time);

void MakeDeviceNetEDS(const DeviceFileInputs& in, QString& text);
void MakeEtherNetIPEDS(const DeviceFileInputs& in, QString& text);
void MakeProfibusGSD(const DeviceFileInputs& in, QString& text);

// ---- CANopen

// What the CANopen writer reads beyond the common inputs: the display texts
// and source keys of the words of both data assemblies (word w at index w),
// and the text of the bus module's node address, none when the bus module
// has no node-address parameter.
struct CanopenWords {
    const IndexedArray<QString, 1, 600>* ReadWordValue = nullptr;
    const IndexedArray<QString, 1, 600>* ReadWordSource = nullptr;
    const IndexedArray<QString, 1, 600>* WriteWordValue = nullptr;
    const IndexedArray<QString, 1, 600>* WriteWordSource = nullptr;
    std::optional<QString> nodeAddress;
};

// The words of the program's data-assembly tables, and the node address of
// the bus module's descriptors.
CanopenWords CanopenWordsOf(const DataAssemblyTables& tables, std::optional<QString> nodeAddress);

// The bus module's node address: the default_value of the first descriptor
// at positions first..last of `descriptors` with class 2, instance 0 and
// parameter address 3; none when there is no such descriptor (or the range
// is empty).
std::optional<QString> FindNodeAddress(const coll_Descriptor& descriptors, int first, int last);

// One PDO per four words, or part of four words: 0 for 0 words, 64 for 255.
int PdoCount(int words);

// COB-ID bases of the receive and transmit PDOs 0 to 63 (without the node
// address).
int RxPdoCobIdBase(int n);
int TxPdoCobIdBase(int n);

// A COB-ID: the node address text read as the locale reads numbers, plus
// the base, rounded half to even. A text that is not a number fails.
qint64 CobId(const QString& nodeAddress, int base);

// Throws a Failure when the node address is not a number, after writing the
// lines that come before the first COB-ID value.
void MakeCANopenEDS(const DeviceFileInputs& in, const CanopenWords& words, QString& text);
