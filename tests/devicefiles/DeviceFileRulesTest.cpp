// The files of the sample systems and of the extremes pass the rule checker
// tools/check_device_file.py; the checker itself catches the faults it is
// there for.
#include "devicefiles/DeviceDescription.h"
#include "devicefiles/support/DeviceFileFixture.h"

#include "devicefiles/VendorDetails.h"
#include "model/ProgramState.h"
#include "support/TempInstallation.h"
#include "platform/XmlFile.h"
#include "support/SampleOpenings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The path climbs one level out of the source data folder, so the tools folder has to stand beside
// that folder. The script is run from there and is not copied into the test's temporary folder.
const QString Checker = TempInstallation::sourceData() + QStringLiteral("/../tools/check_device_file.py");

// The code stays -1 when python3 is not found or the run does not finish, so such a run can pass
// neither for a clean result (0) nor for a found fault (1).
struct Outcome {
    int code = -1;
    QString output;
};

Outcome runChecker(const QStringList& arguments)
{
    Outcome o;
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        return o;
    QProcess p;
    // Errors on standard error, a Python traceback for one, land in the same text. A test that
    // expects empty output thereby demands silence on both channels.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, QStringList {Checker} + arguments);
    // The wait also returns false when the process could not start. The limit is 60000 ms for the
    // whole run, which in the larger tests covers all files at once.
    if (!p.waitForFinished(60000))
        return o;
    o.code = p.exitCode();
    o.output = QString::fromUtf8(p.readAll());
    return o;
}

// An ASSERT leaves only this function, so after a failed open the calling test goes on with the
// failure recorded. The file is opened without the Text flag, which keeps CR LF and lone LF as
// given, and it is closed on return, before the checker reads it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The checker's argument for a file of the given lengths.
QString argumentOf(const QString& path, int read, int write)
{
    // For path p, 10 read words and 6 write words this gives "p=10,6". The lengths are in words,
    // not bytes.
    return QStringLiteral("%1=%2,%3").arg(path).arg(read).arg(write);
}

} // namespace

// Every sample system whose bus module has a device description file, with
// every PLC product of the vendor file: the file passes, its vendor fields
// filled, and the CANopen file names the module and loop of each word.
TEST(DeviceFileRules, SampleSystemsPassWithTheVendorFilled)
{
    // Asked before any work, because runChecker would answer -1 without an interpreter and the
    // test would fail instead of being skipped.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The folder and its files vanish with this object, so the checker has to run before the test
    // returns.
    QTemporaryDir out;
    QStringList arguments {QStringLiteral("--vendor")};
    QStringList busesWithFile;
    DeviceFileInstallation fixture;
    pugi::xml_document vendors;
    ASSERT_TRUE(Xml::load(vendors, fixture.vendorFile()));
    QStringList products = VendorProductNames(vendors.root());
    // The file names below are made from indexOf(product), which gives the first position of a
    // name. A name listed twice would write the same path twice.
    products.removeDuplicates();
    ASSERT_FALSE(products.isEmpty());
    const QStringList samples = QDir(fixture.install.path("data")).entryList({"*.qrv"}, QDir::Files, QDir::Name);
    for (const QString& file : samples) {
        ASSERT_TRUE(fixture.openSample(file)) << file.toStdString();
        const QStringList boxes = fixture.prompter.boxTexts();
        if (OpensInItsLocale(file, QStringLiteral("."))) {
            EXPECT_EQ(boxes, QStringList()) << file.toStdString(); // nothing skipped
        } else { // a sample of the other locale: its decimal numbers (if any) named and kept
            ASSERT_LE(boxes.size(), 1) << file.toStdString();
            if (!boxes.isEmpty())
                EXPECT_TRUE(boxes.first().startsWith(NamedValuesHeading)) << file.toStdString();
        }
        // The prompter is shared by all samples; without this the boxes of one sample would be
        // counted against the next.
        fixture.prompter.clear();
        // Samples without a device file have had their boxes checked by now and add nothing to the
        // checker's arguments.
        if (DeviceFileType().isEmpty())
            continue;
        busesWithFile << Slots().SlotModuleType[9];
        for (const QString& product : products) {
            // BuildDeviceDescription takes only the moment, so the product has to stand in the
            // program state before the call. The record is looked up separately to prove that the
            // vendor file really has a code for this product and bus.
            State().PLCProductName = product;
            const auto record = FindVendorRecord(vendors.root(), product, Slots().SlotModuleType[9]);
            ASSERT_TRUE(record.has_value());
            EXPECT_FALSE(record->VenderCode.isEmpty()) << product.toStdString() << " " << file.toStdString();
            const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
            ASSERT_TRUE(d.showSave) << file.toStdString();
            EXPECT_FALSE(d.showWarning);
            const QString path =
                out.filePath(QStringLiteral("%1-%2.%3").arg(file).arg(products.indexOf(product)).arg(d.fileType));
            writeBytes(path, DeviceFileBytes(d.text));
            // The lengths come from the opened sample and not from the text just written, so a
            // file that states wrong sizes cannot confirm itself.
            arguments << argumentOf(path, Assemblies().RDALength, Assemblies().WDALength);
        }
        if (file == QLatin1String("full-system-co.qrv")) {
            // The node address the sample stores.
            const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
            // 0x20C is 0x200, the base of the first receive PDO, plus the sample's node address
            // 12.
            EXPECT_TRUE(d.text.contains("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=7\r\nDataType=0x0007\r\n"
                                        "AccessType=RO\r\nDefaultValue=0x20C\r\n"));
            EXPECT_TRUE(d.text.contains("\r\nParameterName=Setpoint<Quench Tank,Control-1> Mapping\r\n"));
        }
    }
    // The samples are visited in order of their file names; sorting frees the comparison from that
    // order. Duplicates are kept, so a second sample with the same bus would also fail here.
    busesWithFile.sort();
    EXPECT_EQ(busesWithFile, (QStringList {"c5793-co", "c5793-dn", "c5793-ei", "c5793-pb"}));
    const Outcome o = runChecker(arguments);
    EXPECT_EQ(o.code, 0) << o.output.toStdString();
    EXPECT_EQ(o.output, "");
}

// Four writers times seven pairs of lengths make 28 files for one checker run. The vendor fields
// are empty, so --vendor is not passed.
TEST(DeviceFileRules, ExtremesPass)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir out;
    QStringList arguments;
    // Every writer at the extremes, with empty vendor fields and a display
    // text that holds characters Latin-1 cannot.
    auto tables = std::make_unique<DataAssemblyTables>();
    // Steps of 3 fill words 1, 4, 7 up to 253 and leave the two between them free. The filled
    // words are odd and even in turn, so the choice by w % 2 below alternates parameter words and
    // bit-populated words.
    for (int w = 1; w <= 255; w += 3) {
        tables->ReadWordValue[w] = tables->WriteWordValue[w] = QString::fromUtf8("Zone \u2264 %1 \"x\"").arg(w);
        // Keys count words from 0 in three digits: word 4 gives "003", and its key ends in
        // "ChangedBit_00300".
        const QString nnn = QStringLiteral("%1").arg(w - 1, 3, 10, QLatin1Char('0'));
        tables->ReadWordSource[w] = tables->WriteWordSource[w] =
            w % 2 ? QStringLiteral("1_15-Control-0#T-Setpoint-RW_ChangedWord") + nnn
                  : nnn + QStringLiteral("_1_22-Control-0#F-Autotune Request-RW_ChangedBit_") + nnn
                        + QStringLiteral("00");
    }
    // 33 and 32 lie on the two sides of the 32-word block at which Profibus starts another module;
    // 127 leaves the last CANopen group of four words one short.
    const struct {
        qint16 read, write;
    } sizes[] = {{0, 0}, {1, 1}, {255, 0}, {0, 255}, {128, 127}, {33, 32}, {255, 255}};
    using Writer = std::function<void(const DeviceFileInputs&, QString&)>;
    // The CANopen writer needs the word tables as well, so a lambda brings its signature in line
    // with the others. It holds the tables by reference, and they outlive the loop. Node 127 is
    // the highest address CANopen allows.
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"dn.eds", &MakeDeviceNetEDS},
        {"ei.eds", &MakeEtherNetIPEDS},
        {"pb.gsd", &MakeProfibusGSD},
        {"co.eds", [&](const DeviceFileInputs& in,
                       QString& text) { MakeCANopenEDS(in, CanopenWordsOf(*tables, QStringLiteral("127")), text); }},
    };
    for (const auto& w : writers)
        for (const auto& s : sizes) {
            DeviceFileInputs in;
            in.RDALength = s.read;
            in.WDALength = s.write;
            in.now = DeviceFileInstallation::Moment;
            QString text;
            w.write(in, text);
            const QString path = out.filePath(QStringLiteral("x-%1-%2-%3").arg(s.read).arg(s.write).arg(w.name));
            writeBytes(path, DeviceFileBytes(text));
            arguments << argumentOf(path, s.read, s.write);
        }

    const Outcome o = runChecker(arguments);
    EXPECT_EQ(o.code, 0) << o.output.toStdString();
    EXPECT_EQ(o.output, "");
}

// Each fault the checker is for, made in a good file, is found.
TEST(DeviceFileRules, TheCheckerFindsFaults)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir out;
    // EXPECT is used since ASSERT cannot stand in a function that returns a value. An unreadable
    // file gives empty bytes.
    auto good = [](const char* name) {
        QFile f(TempInstallation::testsFolder(QStringLiteral("devicefiles/golden/") + QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Each case changes one text of a good file or, where from and to are empty, leaves the file
    // alone and states a wrong size: 7 write words ask for 14 bytes where the file has 12. In the
    // euro sign's bytes E2 82 AC, the 82 is a control character in Latin-1. The Profibus byte 0x11
    // is 17 and stands for 18 bytes, one more than its value, where 10 words need 20.
    const struct {
        const char* golden;
        const char* sizes;
        const char* from;
        const char* to;
        const char* found;
    } cases[] = {
        {"devicenet-10-6.eds", "10,6", "[Device]\r\n", "[Device]\n", "LF alone"},
        {"devicenet-10-6.eds", "10,6", "Generic", "G\xc3\xa9n\xc3\xa9ric", "UTF-8 text"},
        {"devicenet-10-6.eds", "10,6", "Generic", "5 \xe2\x82\xac", "control character 0x82"},
        {"devicenet-10-6.eds", "10,6", "    PollInfo    =   0x0003, 1, 1;", "    PollInfo    =   0x0003, 1, 1",
         "does not end with ';'"},
        {"devicenet-10-6.eds", "10,6", "\"I/O Data\",\r\n                    20,",
         "\"I/O Data,\r\n                    20,", "unbalanced quotes"},
        {"devicenet-10-6.eds", "10,7", "", "", "Output1 does not state 14 bytes"},
        {"ethernetip-3-7.eds", "3,7", "        6,6,6,", "        6,6,7,", "Param1 does not state 6 bytes"},
        {"profibus-10-6.gsd", "10,6", "2\r\nEndModule\r\n", "2\r\n", "Module without EndModule"},
        {"profibus-10-6.gsd", "10,6", "0x40, 0x13", "0x40, 0x11", "input modules hold 18 bytes, not 20"},
        {"canopen-10-5.eds", "10,5", "[1A01]", "[1A00]", "configparser"},
        {"canopen-10-5.eds", "10,5", "SubNumber=2\r\nParameterName=Transmit PDO2",
         "SubNumber=3\r\nParameterName=Transmit PDO2", "[1A01] SubNumber=3 with 2 sub-sections"},
        {"canopen-10-5.eds", "10,5", "SupportedObjects=17", "SupportedObjects=18",
         "SupportedObjects=18 with 17 entries"},
        {"canopen-10-5.eds", "10,5", "17=0x1A01", "17=0x1A05", "0x1A05 has no section"},
        {"canopen-10-5.eds", "10,5", "NrOfTXPDO=2", "NrOfTXPDO=3", "NrOfRXPDO/NrOfTXPDO"},
        {"canopen-10-5.eds", "10,9", "", "", "for 10 and 9 words"},
    };
    int n = 0;
    for (const auto& c : cases) {
        QByteArray bytes = good(c.golden);
        if (*c.from) {
            ASSERT_TRUE(bytes.contains(c.from)) << c.from;
            // Only the first occurrence is replaced, which keeps the fault to one place even if
            // the text recurs.
            bytes.replace(bytes.indexOf(c.from), qsizetype(qstrlen(c.from)), c.to);
        }
        // Many cases share a golden file; the running number keeps their paths apart, and the
        // ending stays as it was.
        const QString path = out.filePath(QStringLiteral("%1-%2").arg(++n).arg(QLatin1String(c.golden)));
        writeBytes(path, bytes);
        const Outcome o = runChecker({path + "=" + c.sizes});
        // Python itself also ends with 1 on an uncaught exception, so the code alone proves little
        // and the message is checked too.
        EXPECT_EQ(o.code, 1) << n << " " << c.found << "\n" << o.output.toStdString();
        EXPECT_TRUE(o.output.contains(QLatin1String(c.found))) << c.found << "\n" << o.output.toStdString();
    }
    // Empty vendor fields are a fault only when asked for.
    QByteArray bytes = good("devicenet-10-6.eds");
    bytes.replace("VendName    =   \"Northwind Automation\";", "VendName    =   \"\";");
    const QString path = out.filePath("no-vendor.eds");
    writeBytes(path, bytes);
    // A path without sizes is accepted as well. The same file passes here and fails below, so the
    // option alone makes the difference.
    EXPECT_EQ(runChecker({path}).code, 0);
    const Outcome o = runChecker({"--vendor", path});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.output.contains("VendName is empty")) << o.output.toStdString();
}
