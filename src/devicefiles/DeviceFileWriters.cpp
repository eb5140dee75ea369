/*
 * Writes the device description text of four bus modules: the DeviceNet and EtherNet/IP data
 * sheets, the Profibus GSD and the CANopen EDS. Each writer wraps the caller's string in a Lines
 * object, which empties it, and appends the file from top to bottom, so the order of the calls is
 * the order of the file. Sizes come from the word counts of the two data assemblies, names and
 * codes from the vendor record. The CANopen writer also splits each assembly into PDOs of four
 * words, names each word by its kind in the tables and computes identifiers from the node address.
 */
#include "devicefiles/DeviceFileWriters.h"

#include "assemblies/DataAssemblies.h"
#include "drivers/NumberText.h"
#include "model/Conversions.h"
#include "model/Descriptor.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <cmath>

namespace {

using L = QLatin1String;
const QChar Q = QLatin1Char('"');

// The lines of one file, appended to the caller's buffer: every piece of a
// line in turn, then CR LF. Nothing already written is copied again.
class Lines {
public:
    // Clears the caller's string at once, so one file needs exactly one Lines object; a second one
    // on the same string would wipe the first one's lines. The expected length is a reservation,
    // not a limit: a longer text makes the string grow.
    Lines(QString& text, qsizetype expected) : text_(text)
    {
        text_.clear();
        text_.reserve(expected);
    }
    // The fold over the comma operator appends the pieces strictly from left to right. Arguments
    // are evaluated before the first append, so a failure while computing a piece leaves no
    // half-written line in the text.
    template <class... Pieces>
    void operator()(const Pieces&... pieces)
    {
        ((text_ += pieces), ...);
        text_ += L("\r\n");
    }
    // An empty line (a second line end after a line).
    void blank() { text_ += L("\r\n"); }

private:
    QString& text_;
};

// Keeps the last two decimal digits, padded with a zero: 7 gives 07 and 123 gives 23.
QString twoDigits(int v) { return QString(QLatin1Char(char('0' + v / 10 % 10))) + QLatin1Char(char('0' + v % 10)); }

QString upperHex(qint64 v) { return QString::number(v, 16).toUpper(); }

// n as two upper-case hexadecimal digits, 00 to FF.
QString hex2(int n)
{
    static const char digits[] = "0123456789ABCDEF";
    // Bits above the low eight are masked off, so a 16-bit index needs two calls: 0x1A05 is
    // written as hex2(0x1A) and hex2(0x05).
    return QString(QLatin1Char(digits[(n >> 4) & 15])) + QLatin1Char(digits[n & 15]);
}

// An assembly length counts 16-bit words while the files want bytes: 12 words give 24. The product
// is an int, so 20000 words give 40000 instead of wrapping in 16 bits.
QString bytesOf(qint16 words) { return QString::number(2 * int(words)); }

// Lines 1 to 22 of the DeviceNet and EtherNet/IP files, which differ in the
// first comment line, the description and the product code.
void edsHead(Lines& line, const DeviceFileInputs& in, L firstLine, L description, L productCodeLine)
{
    const QString date = DeviceFileDateText(in.now.date());
    const QString time = DeviceFileTimeText(in.now.time());
    const VendorRecord& v = in.vendor;
    line(firstLine);
    line(L("$"));
    line(L("$ Author : 5793 Kilnyard"));
    line(L("$ Created : 01-19-2001"));
    line(L("$ Modified : "), date);
    line.blank();
    line(L("[File]"));
    line(L("    DescText    = "), Q, description, Q, L(";  "));
    line(L("    CreateDate  = "), date, L(";"));
    line(L("    CreateTime  = "), time, L(";"));
    line(L("    ModDate = "), date, L(";"));
    line(L("    ModTime = "), time, L(";"));
    line(L("    Revision    = 1.0;  "));
    line.blank();
    line(L("[Device]"));
    // Vendor fields go in as they are, so an empty record yields a bare semicolon here and empty
    // quotes in VendName, ProdName and Catalog.
    line(L("    VendCode    =   "), v.VenderCode, L(";"));
    line(L("    VendName    =   "), Q, v.VenderName, Q, L("; "));
    line(L("    ProdType    =   0;  "));
    line(L("    ProdTypeStr =   "), Q, L("Generic"), Q, L(";   "));
    line(productCodeLine);
    line(L("    MajRev      =   1;     "));
    line(L("    MinRev      =   1;    "));
    line(L("    ProdName    =   "), Q, v.ProductName, Q, L(";   "));
    line(L("    Catalog     =   "), Q, v.Catalog, Q, L(";           "));
    line.blank();
}

} // namespace

QString DeviceFileDateText(const QDate& date)
{
    return twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day()) + QLatin1Char('-')
           + QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
}

QString DeviceFileTimeText(const QTime& time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
           + twoDigits(time.second());
}

QString DeviceFileTwelveHourText(const QTime& time)
{
    // Hours 0 and 12 both leave a remainder of 0 and are shown as 12, with the suffix telling them
    // apart: 00:30 gives 12:30 AM, 12:30 gives 12:30 PM and 13:05 gives 01:05 PM.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(time.minute()) + (time.hour() < 12 ? L(" AM") : L(" PM"));
}

// ------------------------------------------------------------------ DeviceNet

void MakeDeviceNetEDS(const DeviceFileInputs& in, QString& text)
{
    Lines line(text, 2048);
    edsHead(line, in, L("$ 5793 DeviceNet Bus Module Electronic Data Sheet"),
            L("5793 DeviceNet Bus Module Electronic Data Sheet"), L("    ProdCode    =   5;     "));
    // Each size stands three times in its connection: as the first field, as the fifth field and
    // in the closing caption. One string per side keeps them equal; with 12 read words Input1 says
    // 24 in all three places.
    const QString readBytes = bytesOf(in.RDALength);
    const QString writeBytes = bytesOf(in.WDALength);
    line(L("[IO_Info]"));
    line(L("    Default     =   0x0001;"));
    line(L("    PollInfo    =   0x0003, 1, 1;"));
    line.blank();
    // The input connection carries the read data assembly, the output
    // connection the write data assembly; the fifth field repeats the size.
    line(L("    Input1      =   "), readBytes, L(","));
    line(L("                    8,"));
    line(L("                    0x0001,"));
    line(L("                    "), Q, L("I/O Data"), Q, L(","));
    line(L("                    "), readBytes, L(","));
    line(L("                    "), Q, L("20 04 24 01 30 03"), Q, L(","));
    line(L("                    "), Q, L("Data Assembly Input "), readBytes, L(" bytes"), Q, L(";"));
    line.blank();
    line(L("    Output1     =   "), writeBytes, L(","));
    line(L("                    8,"));
    line(L("                    0x0001,"));
    line(L("                    "), Q, L("I/O Data"), Q, L(","));
    line(L("                    "), writeBytes, L(","));
    line(L("                    "), Q, L("20 04 24 01 30 03"), Q, L(","));
    line(L("                    "), Q, L("Data Assembly Output "), writeBytes, L(" bytes"), Q, L(";"));
    line.blank();
    line(L("$ End 5793 DeviceNet BCM [5793-DN] Electronic Data Sheet [EDS]"));
}

// ------------------------------------------------------------------ EtherNet/IP

namespace {

// Lines 29 to 33 (42 to 46) of a parameter of the EtherNet/IP file.
void paramFieldsHead(Lines& line)
{
    line(L("        0,                           $ first field shall equal 0"));
    line(L("        ,,                           $ path size,path"));
    line(L("        0x0000,                      $ descriptor"));
    line(L("        199,                           $ data type : 16-bit Unsigned Integer"));
    line(L("        2,                           $ data size in bytes"));
}

// Lines 35 to 36 (48 to 49).
void paramUnitsAndHelp(Lines& line)
{
    line(L("        "), Q, Q, L(",                          $ units"));
    line(L("        "), Q, Q, L(",                          $ help string"));
}

// Lines 38 to 40 (51 to 53), with the blank line after them.
void paramTail(Lines& line)
{
    line(L("        0,0,0,0,                     $ mult,dev,base,offset scaling not used"));
    line(L("        0,0,0,0,                     $ mult,dev,base,offset link not used"));
    line(L("        0;                           $ decimal places not used"));
    line.blank();
}

// Lines 62 to 66 (94 to 98) of a connection.
void connectionBitsLow(Lines& line)
{
    // These remarks explain the number the caller has just written. The remark for bits 24-27 is
    // left to the caller, because the two connections differ there, which is why the bit list is
    // split into a low and a high helper.
    line(L("                        $   0-15   = supported transport classes (class 1)"));
    line(L("                        $   16     = cyclic (1 = supported)"));
    line(L("                        $   17     = change of state (0 = not supported)"));
    line(L("                        $   18     = on demand (0 = not supported)"));
    line(L("                        $   19-23  = reserved (must be zero)"));
}

// Lines 68 to 83 (100 to 115).
void connectionBitsHigh(Lines& line)
{
    line(L("                        $   28-30  = reserved (must be zero)"));
    line(L("                        $   31     = client 0 (don't care for classes 0 and 1)"));
    // Read by hexadecimal digits from the right, the value matches the remarks below: 5 sets bits
    // 0 and 2 (fixed size both ways), 0 is reserved, 4 and 4 are the two headers, 4 is
    // point-to-point, 2 is multicast, and the last 4 and 4 are scheduled. A new number needs its
    // remarks changed too.
    line(L("        0x44244405,             $ point/multicast & priority & realtime format"));
    line(L("                                                $   0      = O=>T fixed (1 = supported)"));
    line(L("                                                $   1      = O=>T variable (0 = not supported)"));
    line(L("                                                $   2      = T=>O fixed (1 = supported)"));
    line(L("                                                $   3      = T=>O variable (0 = not supported)"));
    line(L("                        $   4-7    = reserved (must be zero)"));
    line(L("                        $   8-10   = O=>T header (4 byte run/idle)"));
    line(L("                        $   11     = reserved (must be zero)"));
    line(L("                        $   12-14  = T=>O header (4 byte run/idle)"));
    line(L("                        $   15     = reserved (must be zero)"));
    line(L("                        $   16-19  = O=>T point-to-point "));
    line(L("                        $   20-23  = T=>O multicast"));
    line(L("                        $   24-27  = O=>T scheduled"));
    line(L("                        $   28-31  = T=>O scheduled"));
}

// Lines 85 to 87 (117 to 119).
void connectionSizesAndConfig(Lines& line)
{
    line(L("        ,Param2,,               $ T=>O range,default,description (sizes in bytes)"));
    line(L("        ,,              $ config part 1 (private configuration)"));
    line(L("        ,,              $ config part 2 (module configuration)"));
}

// Lines 89 to 90 (121 to 122), with the blank line after them.
void connectionHelpAndPath(Lines& line)
{
    line(L("        "), Q, Q, L(",             $ Help string"));
    line(L("        "), Q, L("20 04 24 06 2C 02 2C 01"), Q, L(";  $ path"));
    line.blank();
}

} // namespace

// Puts the fragment helpers together in the order of the file's fields: a parameter is head, name,
// units and help, sizes, tail; a connection is trigger bits, sizes, name, path. The fields are
// told apart by position, so a helper moved or left out would shift the meaning of those after it.
void MakeEtherNetIPEDS(const DeviceFileInputs& in, QString& text)
{
    Lines line(text, 8192);
    edsHead(line, in, L("$ 5793 EtherNet/IP Bus Module Electronic Data Sheet"), L("EtherNet/IP Messaging"),
            L("    ProdCode    =   1024;     "));
    // Param1 ("Output Size", O=>T) holds the read data assembly, Param2
    // ("Input Size", T=>O) the write data assembly.
    const QString readBytes = bytesOf(in.RDALength);
    const QString writeBytes = bytesOf(in.WDALength);
    const QChar comma = QLatin1Char(',');

    line(L("[Device Classification]"));
    line(L("    Class1 = EtherNetIP;"));
    line(L("    $ Class2 = 1_RSNetWorx_1756,1_RSNetWorx_Adapter;"));
    line(L("    $ Class3 = 1_RSLinx_CLGateway_Tool;"));
    line.blank();

    line(L("[Params]"));
    line(L("    Param1 ="));
    paramFieldsHead(line);
    line(L("        "), Q, L("Output Size"), Q, L(",               $ name"));
    paramUnitsAndHelp(line);
    // Minimum, maximum and default are the same number, which leaves no other size to choose: 12
    // read words give 24,24,24.
    line(L("        "), readBytes, comma, readBytes, comma, readBytes,
         L(",                    $ min,max,default data values"));
    paramTail(line);
    line(L("    Param2 ="));
    paramFieldsHead(line);
    line(L("        "), Q, L("Input Size"), Q, L(",                $ name"));
    paramUnitsAndHelp(line);
    line(L("        "), writeBytes, comma, writeBytes, comma, writeBytes,
         L(",                      $ min,max,default data values"));
    paramTail(line);

    line(L("[Port]"));
    line(L("    Port2 = TCP,"));
    line(L("        "), Q, L("EtherNet/IP port"), Q, L(","));
    line(L("        "), Q, L("20 F5 24 01"), Q, L(","));
    line(L("        2;"));
    line.blank();

    line(L("[Connection Manager]"));
    line(L("    Connection1 ="));
    // By the remarks that follow, bit 1 marks class 1 and bit 16 cyclic, and the 4 in bits 24-27
    // stands for exclusive owner. Connection2 has a 2 in that place, for input only.
    line(L("        0x04010002,             $ trigger & transport "));
    connectionBitsLow(line);
    line(L("                        $   24-27  = exclusive owner"));
    connectionBitsHigh(line);
    line(L("        ,Param1,,               $ O=>T range,default,description (sizes in bytes)"));
    connectionSizesAndConfig(line);
    line(L("        "), Q, L("Discrete Exclusive Owner"), Q, L(",     $ connection name"));
    connectionHelpAndPath(line);
    line(L("    1_PLC5C_RTD_Format1 = 1_PLC5C_1794_Discrete_RTD_Format;"));
    line.blank();
    line(L("    Connection2 ="));
    line(L("        0x02010002,             $ trigger & transport "));
    connectionBitsLow(line);
    line(L("                        $   24-27  = input only"));
    connectionBitsHigh(line);
    // The input-only connection has a plain 0 as its O=>T size and does not refer to Param1; its
    // T=>O size is still Param2, from the shared helper below.
    line(L("        ,0,,                    $ O=>T range,default,description (sizes in bytes)"));
    connectionSizesAndConfig(line);
    line(L("        "), Q, L("Discrete Input Only"), Q, L(",      $ connection name"));
    connectionHelpAndPath(line);
    line(L("    1_PLC5C_RTD_Format2 = 1_PLC5C_1794_Discrete_RTD_Format;"));
    line.blank();
    line(L("$ End 5793 EtherNet/IP BCM [5793-EI] Electronic Data Sheet [EDS]"));
}

// ------------------------------------------------------------------ Profibus

namespace {

// The modules of one area, 32 words at most each, numbered on from `number`.
void gsdModules(Lines& line, int words, bool input, int& number)
{
    const bool several = words > 32;
    // An area of 40 words gives a module of 32 and one of 8, with the length bytes 03F (2 * 32 - 1
    // = 63) and 0F (2 * 8 - 1 = 15). An area of exactly 32 words is one module with 3F, and an
    // area of 0 words writes nothing.
    for (int left = words; left > 0; left -= 32) {
        const int size = left > 32 ? 32 : left;
        // Counts on through the reference, so the caller's next area continues the numbering and
        // no module number occurs twice.
        ++number;
        QString lengthByte = hex2(2 * size - 1);
        // A full module of an area of more than 32 words states its length
        // byte with a leading zero (03F), as the device's tools expect.
        if (several && size == 32)
            lengthByte.prepend(QLatin1Char('0'));
        line(L("Module = "), Q, input ? L("Read Parameters ") : L("Write Parameters "), QString::number(number), Q,
             input ? L(" 0x40, 0x") : L(" 0x80, 0x"), lengthByte);
        line(QString::number(number));
        line(L("EndModule"));
        line(L(";"));
    }
}

} // namespace

// The bulk is fixed text; the vendor and model names and the module list at the end follow the
// input. Unlike the other three writers it puts no date or time in the file, so in.now has no
// effect here.
void MakeProfibusGSD(const DeviceFileInputs& in, QString& text)
{
    Lines line(text, 4096);
    const VendorRecord& v = in.vendor;
    line(L("#Profibus_DP"));
    line(L(";"));
    line(L("PrmText = 1"));
    line(L("Text(0) = "), Q, L("Hi Byte then Lo Byte"), Q);
    line(L("Text(1) = "), Q, L("Lo Byte then Hi Byte"), Q);
    line(L("EndPrmText"));
    line(L(";"));
    line(L(";"));
    line(L("ExtUserPrmData = 1 "), Q, L("Byte Ordering"), Q);
    line(L("Unsigned8 0 0-1"));
    line(L("Prm_Text_Ref = 1"));
    line(L("EndExtUserPrmData"));
    line(L(";"));
    line(L("GSD_Revision=1"));
    line(L(";"));
    line(L("Vendor_Name         = "), Q, v.VenderName, Q);
    line(L("Model_Name          = "), Q, v.ProductName, Q);
    line(L("Revision            = "), Q, L("2"), Q);
    line(L("Ident_Number        = 0x"), hex2(ProfibusIdentNumber >> 8), hex2(ProfibusIdentNumber & 0xFF));
    line(L("Protocol_Ident      = 0"));
    line(L("Station_Type        = 0"));
    line(L("FMS_supp            = 0"));
    line(L("Hardware_Release    = "), Q, L("1"), Q);
    line(L("Software_Release    = "), Q, L("1"), Q);
    line(L(";"));
    line(L("9.6_supp            = 1"));
    line(L("19.2_supp           = 1"));
    line(L("93.75_supp          = 1"));
    line(L("187.5_supp          = 1"));
    line(L("500_supp            = 1"));
    line(L("1.5M_supp           = 1"));
    line(L("3M_supp             = 1"));
    line(L("6M_supp             = 1"));
    line(L("12M_supp            = 1"));
    line(L(";"));
    line(L("MaxTsdr_9.6         = 60"));
    line(L("MaxTsdr_19.2        = 60"));
    line(L("MaxTsdr_93.75       = 60"));
    line(L("MaxTsdr_187.5       = 60"));
    line(L("MaxTsdr_500         = 100"));
    line(L("MaxTsdr_1.5M        = 150"));
    line(L("MaxTsdr_3M          = 250"));
    line(L("MaxTsdr_6M          = 450"));
    line(L("MaxTsdr_12M         = 800"));
    line(L(";"));
    line(L("Redundancy          = 0"));
    line(L("Repeater_Ctrl_Sig   = 2"));
    line(L("24V_Pins            = 0"));
    line(L("Implementation_Type = "), Q, L("DPC31"), Q);
    line.blank();
    line(L(";"));
    line(L("Freeze_Mode_supp    = 1"));
    line(L("Sync_Mode_supp      = 1"));
    line(L("Auto_Baud_supp      = 1"));
    line(L("Set_Slave_Add_supp  = 1"));
    line(L("Min_Slave_Intervall=6"));
    line(L(";"));
    line(L("Modular_Station     = 1"));
    line(L("Max_Module          = 9"));
    line(L("Max_Input_Len           =   244"));
    line(L("Max_Output_Len          =   244"));
    line(L("Max_Data_Len            =   488"));
    line(L("Modul_Offset        = 0"));
    line(L("Max_User_Prm_Data_Len = 4"));
    line(L(";"));
    line(L("Fail_Safe           = 0"));
    line(L("Slave_Family        = 5"));
    line(L("Max_Diag_Data_Len   = 8"));
    line(L(";"));
    line(L("Ext_User_Prm_Data_Const(0) = 0xC0,0x00,0x00"));
    line(L("Ext_User_Prm_Data_Ref(3) = 1"));
    line(L(";"));
    // One counter serves both areas, the read area first: with 40 read words and 10 write words,
    // the read modules are 1 and 2 and the write module is 3.
    int number = 0;
    gsdModules(line, in.RDALength, true, number);
    gsdModules(line, in.WDALength, false, number);
}

// ------------------------------------------------------------------ CANopen

int PdoCount(int words) { return words <= 0 ? 0 : (words + 3) / 4; }

namespace {
// Sixteen distinct multiples of 8 from 0x00 to 0x78, one for each run of four PDOs. Combined with
// four steps of 0x100 they give 64 different bases; a repeated entry would give two PDOs the same
// identifier.
constexpr int CobIdOffsets[16] = {0x00, 0x40, 0x20, 0x60, 0x10, 0x30, 0x50, 0x70,
                                  0x08, 0x48, 0x28, 0x68, 0x18, 0x38, 0x58, 0x78};
} // namespace

// PDO n, counted from 0, picks the step of 0x100 by n % 4 and the offset by n / 4: n = 0 gives
// 0x200, n = 3 gives 0x500, and n = 5 gives 0x200 + 0x100 + 0x40 = 0x340. Sixteen offsets cover n
// up to 63; beyond that the call fails before the table is read. A side whose identifiers are
// computed can thus have 64 PDOs, or 256 words.
int RxPdoCobIdBase(int n)
{
    if (n < 0 || n > 63)
        throw Failure::subscriptOutOfRange();
    return 0x200 + 0x100 * (n % 4) + CobIdOffsets[n / 4];
}

// Shares the range check and the table of the receive side. The transmit base lies 0x80 lower: n =
// 0 gives 0x180 and n = 5 gives 0x2C0.
int TxPdoCobIdBase(int n) { return RxPdoCobIdBase(n) - 0x80; }

qint64 CobId(const QString& nodeAddress, int base)
{
    const double sum = ToDouble(nodeAddress) + base;
    // Tested before the cast, because converting a NaN or a value too large for the integer type
    // is undefined. The limit lies below 2 to the power 53, so a double within it still holds each
    // whole number exactly.
    if (!std::isfinite(sum) || std::fabs(sum) > 4.0e15)
        throw Failure::overflow();
    return static_cast<qint64>(std::nearbyint(sum)); // a half to the even neighbour
}

// The tables are referred to, not copied, so they must outlive the result. The node address may be
// absent; MakeCANopenEDS then leaves out the identifiers' default values.
CanopenWords CanopenWordsOf(const DataAssemblyTables& tables, std::optional<QString> nodeAddress)
{
    CanopenWords w;
    w.ReadWordValue = &tables.ReadWordValue;
    w.ReadWordSource = &tables.ReadWordSource;
    w.WriteWordValue = &tables.WriteWordValue;
    w.WriteWordSource = &tables.WriteWordSource;
    w.nodeAddress = std::move(nodeAddress);
    return w;
}

// Both bounds are included and must be positions the collection holds; the caller clips them. The
// first descriptor whose three fields match wins, and its default_value is returned unconverted,
// since CobId turns it into a number later. An empty range or one without a match gives no
// address.
std::optional<QString> FindNodeAddress(const coll_Descriptor& descriptors, int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const DescriptorPtr d = descriptors.Item(static_cast<qint32>(p));
        if (d->Class == 2 && d->Instance == 0 && d->parameter_address == 3)
            return d->default_value;
    }
    return std::nullopt;
}

namespace {

// The kinds of a data-assembly word.
enum class WordKind {
    Free,
    Parameter,
    BitPopulated
};

// A word's kind is told by its key, as the data-assembly views, lengths and
// send maps tell it: a word key or a bit-populated word's key in any letter
// case, or a free word's. A key the open would not have kept (it names
// neither) is told by its identifier's type mark, and one without the mark
// is reported.
WordKind kindOf(const IndexedArray<QString, 1, 600>& value, const IndexedArray<QString, 1, 600>& source, int w)
{
    // An empty display text decides before the key is looked at: such a word is free whatever its
    // key says.
    if (value[w].isEmpty())
        return WordKind::Free;
    switch (ClassifyWordKey(source[w])) {
    case WordEntry::Word: return WordKind::Parameter;
    case WordEntry::BitWord: return WordKind::BitPopulated;
    case WordEntry::Free: return WordKind::Free;
    case WordEntry::Unknown: break;
    }
    return BitORWord(source[w]) ? WordKind::Parameter : WordKind::BitPopulated;
}

// One side of the file: the receive PDOs and the read area, or the transmit
// PDOs and the write area.
struct Side {
    // words and count belong together: count is PdoCount(words), and entriesOf relies on that. The
    // struct is filled by position, so a reordered field needs both initialisers in MakeCANopenEDS
    // changed.
    int words;
    int count;
    const IndexedArray<QString, 1, 600>& value;
    const IndexedArray<QString, 1, 600>& source;
    L commHead; // "[14" / "[18"
    L commName; // "ParameterName=Receive PDO" / "...Transmit PDO"
    int (*cobIdBase)(int);
};

// The two runs of groups over the words of one side: the PDO mapping
// objects (one entry per word, mapped as a whole 16-bit word) and the
// data-assembly objects. They differ in these texts.
struct WordRun {
    // Most fields have the same type, and mappingRun and areaRun fill them by position: two
    // swapped texts would still compile and show up as wrong lines in the file.
    L head;            // "[16", "[1A" / "[20", "[21"
    L name;            // the group's name line
    bool numberedName; // the name is followed by the PDO number and " Mapping"
    L objectType;      // "ObjectType=9" / "ObjectType=8"
    L sub0Name;
    // Tells whether sub0 gets a PDOMapping=0 line: the area objects have one, the mapping objects
    // do not.
    bool sub0PdoMapping;
    L entrySuffix; // after a parameter word's display text
    L bitName;     // the name of a bit-populated word
    L dataType;
    L access;
    L value;           // the entry's default value line, or its start
    bool mappingValue; // the value goes on with NN, the entry number and "10"
    L pdoMapping;
};

// With 9 words, PDOs 0 and 1 take 4 entries each and PDO 2 takes 9 - 8 = 1. For an n below the
// side's PDO count the result is 1 to 4; a larger n would give 0 or less.
int entriesOf(const Side& side, int n)
{
    const int left = side.words - 4 * n;
    return left > 4 ? 4 : left;
}

// Writes one communication object per PDO, made of sub0 to sub2, hence SubNumber=3, while sub0
// itself states the two entries after it. Names count from 1 but indexes from 0, so [1400] is
// named "Receive PDO1 Parameter".
void communicationGroups(Lines& line, const Side& side, const std::optional<QString>& nodeAddress)
{
    for (int n = 0; n < side.count; ++n) {
        const QString nn = hex2(n);
        line(side.commHead, nn, L("]"));
        line(L("SubNumber=3"));
        line(side.commName, QString::number(n + 1), L(" Parameter"));
        line(L("ObjectType=9"));
        line.blank();
        line(side.commHead, nn, L("sub0]"));
        line(L("ParameterName=Number of entries"));
        line(L("ObjectType=7"));
        line(L("DataType=0x0005"));
        line(L("AccessType=RO"));
        line(L("DefaultValue=0x2"));
        line(L("PDOMapping=0"));
        line.blank();
        line(side.commHead, nn, L("sub1]"));
        line(L("ParameterName=COB-ID"));
        line(L("ObjectType=7"));
        line(L("DataType=0x0007"));
        line(L("AccessType=RO"));
        // Without a node address, sub1 keeps its other lines and has no DefaultValue. With address
        // 5 the first receive PDO gets 0x200 + 5 = 0x205 and the first transmit PDO 0x185; a sum
        // of -88 is written as FFFFFFA8. A failure in CobId or in the base lookup ends the text
        // after the AccessType line.
        if (nodeAddress) {
            const qint64 id = CobId(*nodeAddress, side.cobIdBase(n));
            // A negative sum is stated as its 32-bit pattern.
            line(L("DefaultValue=0x"), upperHex(id < 0 ? qint64(quint32(qint32(id))) : id));
        }
        line(L("PDOMapping=0"));
        line.blank();
        line(side.commHead, nn, L("sub2]"));
        line(L("ParameterName=Transmission type"));
        line(L("ObjectType=7"));
        line(L("DataType=0x0005"));
        line(L("AccessType=RO"));
        line(L("DefaultValue=255"));
        line(L("PDOMapping=0"));
        line.blank();
    }
}

// Serves the mapping and the area objects of both sides, taking what differs from run. An empty
// line opens each group and another closes each entry, so two stand between neighbouring groups.
void wordGroups(Lines& line, const Side& side, const WordRun& run)
{
    for (int n = 0; n < side.count; ++n) {
        const QString nn = hex2(n);
        const int e = entriesOf(side, n);
        line.blank();
        line(run.head, nn, L("]"));
        line(L("SubNumber="), QString::number(e + 1));
        if (run.numberedName)
            line(run.name, QString::number(n + 1), L(" Mapping"));
        else
            line(run.name);
        line(run.objectType);
        line.blank();
        line(run.head, nn, L("sub0]"));
        line(run.sub0Name);
        line(L("ObjectType=7"));
        line(L("DataType=0x0005"));
        line(L("AccessType=ro"));
        line(L("DefaultValue="), QString::number(e));
        if (run.sub0PdoMapping)
            line(L("PDOMapping=0"));
        line.blank();
        for (int k = 1; k <= e; ++k) {
            // Words count from 1 and PDOs from 0: entry 1 of PDO 2 is word 9. In the receive
            // mapping that entry's value is built as 0x20, 02, 01, 10, that is 0x20020110, which
            // points at sub-index 1 of the area object [2002]. Both runs must therefore number the
            // words alike.
            const int w = 4 * n + k;
            line(run.head, nn, L("sub"), QString::number(k), L("]"));
            // A free word still gets a full entry, so the words after it keep their sub-indexes.
            switch (kindOf(side.value, side.source, w)) {
            case WordKind::Free: line(L("ParameterName=No Parameter")); break;
            case WordKind::Parameter: line(L("ParameterName="), side.value[w], run.entrySuffix); break;
            case WordKind::BitPopulated: line(run.bitName); break;
            }
            line(L("ObjectType=7"));
            line(run.dataType);
            line(run.access);
            // A mapping entry: object 0x20nn (0x21nn), sub-index k, 16 bits.
            if (run.mappingValue)
                line(run.value, nn, twoDigits(k), L("10"));
            else
                line(run.value);
            line(run.pdoMapping);
            line.blank();
        }
    }
}

WordRun mappingRun(L head, L name, L value)
{
    return {head,
            name,
            true,
            L("ObjectType=9"),
            L("ParameterName=Number of mapped objects"),
            false,
            L(" Mapping"),
            L("ParameterName=Bit Populated Word Mapping"),
            L("DataType=0x0007"),
            L("AccessType=ro"),
            value,
            true,
            L("PDOMapping=0")};
}

// Read-area entries are write-only with the default 0x0, write-area
// entries read-only with an empty default.
WordRun areaRun(L head, L name, L access, L value)
{
    return {head,
            name,
            false,
            L("ObjectType=8"),
            L("ParameterName=Number of entries"),
            true,
            L(" Value"),
            L("ParameterName=Bit Populated Word Value"),
            L("DataType=0x0003"),
            access,
            value,
            false,
            L("PDOMapping=1")};
}

// A fixed section of a simple variable: header, six key lines, empty line.
void variable(Lines& line, L header, L name, L dataType, L access, const QString& value)
{
    line(header);
    line(L("ParameterName="), name);
    line(L("ObjectType=0x07"));
    line(L("DataType="), dataType);
    line(L("AccessType="), access);
    line(L("DefaultValue="), value);
    line(L("PDOMapping=0"));
    line.blank();
}

// Writes the sections of the three mandatory objects and the seven fixed optional ones that
// MakeCANopenEDS lists by index. An object added here must also enter one of those lists; a new
// optional one changes the 7 in the count and in the start of entry there.
void fixedObjects(Lines& line, const QString& vendorCode)
{
    variable(line, L("[1000]"), L("Device Type"), L("0x0007"), L("const"), L("0x000F0194"));
    variable(line, L("[1001]"), L("Error Register"), L("0x0005"), L("ro"), L("0"));
    variable(line, L("[1005]"), L("COB-ID SYNC Message"), L("0x0007"), L("ro"), L("0x00000080"));
    line(L("[1018]"));
    line(L("SubNumber=5"));
    line(L("ParameterName=Identity Object"));
    line(L("ObjectType=0x09"));
    line.blank();
    variable(line, L("[1018sub0]"), L("Number of Entries"), L("0x0005"), L("ro"), L("4"));
    variable(line, L("[1018sub1]"), L("Vendor ID"), L("0x0007"), L("ro"), vendorCode);
    variable(line, L("[1018sub2]"), L("Product Code"), L("0x0007"), L("ro"), L("1"));
    variable(line, L("[1018sub3]"), L("Revision Number"), L("0x0007"), L("ro"), L("1"));
    variable(line, L("[1018sub4]"), L("Serial Number"), L("0x0007"), L("ro"), L("1111"));
    variable(line, L("[1008]"), L("Manufacturer Device Name"), L("0x0009"), L("const"), L("QRV 6827 Plus Bus Module"));
    variable(line, L("[1009]"), L("Manufacturer Hardware Version"), L("0x0009"), L("const"), L("1.0.0"));
    variable(line, L("[100A]"), L("Manufacturer Software Version"), L("0x0009"), L("const"), L("1.0.0"));
    variable(line, L("[100C]"), L("Guard Time"), L("0x0006"), L("rw"), L("0"));
    variable(line, L("[100D]"), L("Life Time Factor"), L("0x0005"), L("rw"), L("0"));
    variable(line, L("[1017]"), L("Producer Heartbeat Time"), L("0x0006"), L("rw"), L("0"));
}

// "<entry>=0x<index>" for the objects base + 0 .. base + count - 1.
void objectList(Lines& line, int& entry, int base, int count)
{
    // entry is raised before it is written and stays at the last number used, so several calls
    // make one unbroken list; a count of 0 adds no line. After seven fixed entries, base 0x1400
    // with a count of 2 gives 8=0x1400 and 9=0x1401.
    for (int n = 0; n < count; ++n)
        line(QString::number(++entry), L("=0x"), hex2((base + n) >> 8), hex2((base + n) & 0xFF));
}

} // namespace

void MakeCANopenEDS(const DeviceFileInputs& in, const CanopenWords& words, QString& text)
{
    // Checked before the Lines object exists, so this failure leaves the caller's text untouched.
    if (!words.ReadWordValue || !words.ReadWordSource || !words.WriteWordValue || !words.WriteWordSource)
        throw Failure::objectRequired();
    // Four words go into a PDO, rounded up: 9 words need (9 + 3) / 4 = 3 PDOs, and 0 words none.
    // The two counts feed [DeviceInfo], the object lists and the sections, which have to agree
    // with one another.
    const int rx = PdoCount(in.RDALength);
    const int tx = PdoCount(in.WDALength);
    // About 1.2 kB per PDO on each side and 3 kB of fixed text.
    Lines line(text, 4096 + 2600 * (rx + tx));
    const VendorRecord& v = in.vendor;

    line(L("[FileInfo]"));
    line(L("FileName=5793-CO.eds"));
    line(L("FileVersion=1"));
    line(L("FileRevision=0"));
    line(L("EDSVersion=4.0"));
    line(L("Description=EDS File for CANopen Module of 5793 System"));
    line(L("CreationTime=11:20AM "));
    line(L("CreationDate=01-06-2004"));
    line(L("CreatedBy=5793 Kilnyard"));
    line(L("ModificationTime="), DeviceFileTwelveHourText(in.now.time()));
    line(L("ModificationDate="), DeviceFileDateText(in.now.date()));
    line(L("ModifiedBy=5793 Kilnyard"));
    line.blank();

    line(L("[DeviceInfo]"));
    line(L("VendorName="), v.VenderName);
    line(L("VendorNumber="), v.VenderCode);
    line(L("ProductName=5793 Bus Module"));
    line(L("ProductNumber=1"));
    line(L("RevisionNumber=1"));
    line(L("OrderCode=5793-CO"));
    line(L("BaudRate_10=0"));
    line(L("BaudRate_20=0"));
    line(L("BaudRate_50=0"));
    line(L("BaudRate_125=1"));
    line(L("BaudRate_250=1"));
    line(L("BaudRate_500=1"));
    line(L("BaudRate_800=0"));
    line(L("BaudRate_1000=1"));
    line(L("SimpleBootUpMaster=0"));
    line(L("SimpleBootUpSlave=1"));
    line(L("Granularity=0"));
    line(L("DynamicChannelsSupported=0"));
    line(L("GroupMessaging=0"));
    line(L("NrOfRXPDO="), QString::number(rx));
    line(L("NrOfTXPDO="), QString::number(tx));
    line(L("LSS_Supported=0"));

    line(L("[DummyUsage]"));
    for (const char* dummy :
         {"Dummy0001=0", "Dummy0002=0", "Dummy0003=0", "Dummy0004=0", "Dummy0005=0", "Dummy0006=0", "Dummy0007=0"})
        line(L(dummy));
    line.blank();

    line(L("[MandatoryObjects]"));
    line(L("SupportedObjects=3"));
    line(L("1=0x1000"));
    line(L("2=0x1001"));
    line(L("3=0x1018"));
    line.blank();

    line(L("[OptionalObjects]"));
    // Seven fixed objects plus a communication and a mapping object per PDO: 3 receive and 1
    // transmit PDOs give 7 + 6 + 2 = 15. The number must equal the entries that follow, here 8 to
    // 10 for 14nn, 11 to 13 for 16nn, then 14 and 15.
    line(L("SupportedObjects="), QString::number(7 + 2 * rx + 2 * tx));
    for (const char* fixed : {"1=0x1005", "2=0x1008", "3=0x1009", "4=0x100A", "5=0x100C", "6=0x100D", "7=0x1017"})
        line(L(fixed));
    int entry = 7;
    objectList(line, entry, 0x1400, rx);
    objectList(line, entry, 0x1600, rx);
    objectList(line, entry, 0x1800, tx);
    objectList(line, entry, 0x1A00, tx);
    line.blank();

    line(L("[ManufacturerObjects]"));
    line(L("SupportedObjects="), QString::number(rx + tx));
    // This list numbers its entries from 1 again. It has one area object per PDO, so 3 receive and
    // 1 transmit PDOs give 4 entries, the last being 4=0x2100.
    entry = 0;
    objectList(line, entry, 0x2000, rx);
    objectList(line, entry, 0x2100, tx);
    line.blank();

    line(L("[Comments]"));
    line(L("Lines=0"));
    line.blank();

    fixedObjects(line, v.VenderCode);

    const Side receive {in.RDALength,          rx,       *words.ReadWordValue,
                        *words.ReadWordSource, L("[14"), L("ParameterName=Receive PDO"),
                        &RxPdoCobIdBase};
    const Side transmit {in.WDALength,           tx,       *words.WriteWordValue,
                         *words.WriteWordSource, L("[18"), L("ParameterName=Transmit PDO"),
                         &TxPdoCobIdBase};
    // The sections follow in this order: receive communication and mapping, transmit communication
    // and mapping, then the two areas. A failure over a transmit identifier thus still leaves the
    // complete receive communication and mapping groups in the text.
    communicationGroups(line, receive, words.nodeAddress);
    wordGroups(line, receive, mappingRun(L("[16"), L("ParameterName=Receive PDO"), L("DefaultValue=0x20")));
    communicationGroups(line, transmit, words.nodeAddress);
    wordGroups(line, transmit, mappingRun(L("[1A"), L("ParameterName=Transmit PDO"), L("DefaultValue=0x21")));
    // The area runs use the same Side objects as the mapping runs, so their entry counts and word
    // names agree with the mappings that point at them.
    wordGroups(
        line, receive,
        areaRun(L("[20"), L("ParameterName=Data Assembly Read Area"), L("AccessType=wo"), L("DefaultValue=0x0")));
    wordGroups(line, transmit,
               areaRun(L("[21"), L("ParameterName=Data Assembly Write Area"), L("AccessType=ro"), L("DefaultValue=")));
    line.blank();
}
