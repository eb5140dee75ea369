// The parameter walk reads a driver record's parts (Record_Number, Class,
// Instance, Data_Type, Data_Assembly_Access: the first child of each name)
// alike whether it reads them from the record itself or from the fields the
// loader read of the same document before it.
#include "support/DriverFixture.h"

#include "drivers/DriverDocument.h"
#include "drivers/ModuleParameters.h"
#include "drivers/ParameterListDocument.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

using namespace DriverSamples;

namespace {

// What the walk shows of the module, or the failure it raised.
QString walked(const DriverDocument& driver, const ParameterListDocument& texts,
               const std::vector<LoopModuleClass>& classes)
{
    QString out;
    try {
        for (const ModuleParameterClass& c : ModuleParameters(1, SingleLoop, classes, driver, texts))
            for (const ModuleParameterInstance& i : c.instances)
                for (const ModuleParameter& p : i.parameters)
                    out += p.key + '|' + p.screenText + '\n';
    } catch (const Failure& f) {
        out += "failure: " + f.description();
    }
    return out;
}

// In the sample driver's record 15 (Setpoint, shown as "RW"): its parts in
// another order, one twice, a processing instruction named like a part
// before it (which a file the program parses never holds: it reads none),
// and one missing.
TEST(ParameterWalkFields, ARecordsPartsReadAlikeWhetherOrNotTheLoaderReadItsFieldsFirst)
{
    const struct {
        const char* from;
        const char* to;
        const char* shows; // in what the walk shows
        const char* why;
    } cases[] = {
        {"", "", "1-Par-15-Control-0#T-Setpoint-RW|", "the drivers' own layout"},
        {"<Record_Number>15</Record_Number>", "", "1-Par-15-Control-0#T-Setpoint-RW|", "the number last"},
        {"<Data_Assembly_Access>", "<Data_Assembly_Access>RO</Data_Assembly_Access><Data_Assembly_Access>",
         "1-Par-15-Control-0#T-Setpoint-RO|", "the access twice"},
        {"<Data_Assembly_Access>", "<?Data_Assembly_Access RO?><Data_Assembly_Access>",
         "1-Par-15-Control-0#T-Setpoint-|", "an instruction named like the access"},
        {"<Data_Type>WORD</Data_Type>", "", "failure: Record without element Data_Type", "no data type"},
    };
    DriverInstallation drivers;
    ASSERT_TRUE(drivers.install.ok());
    SetDecimalSeparator(".");
    const std::optional<std::vector<LoopModuleClass>> classes = LoopModuleClasses();
    ASSERT_TRUE(classes);
    ParameterListDocument texts;
    ASSERT_TRUE(texts.load(SingleLoop, false));
    QFile f(TempInstallation::sourceData() + "/Drivers/" + SingleLoop + "/En/" + SingleLoop + "_drv_En.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sample = f.readAll();
    const QByteArray element = (SingleLoop + "_drv_en").toLatin1();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = sample;
        if (*c.from) {
            const qsizetype number = bytes.indexOf("<Record_Number>15</Record_Number>");
            const qsizetype start = bytes.lastIndexOf("<" + element + ">", number);
            const qsizetype end = bytes.indexOf("</" + element + ">", number);
            const qsizetype at = bytes.indexOf(c.from, start);
            ASSERT_TRUE(start > 0 && at > 0 && at < end);
            bytes.replace(at, qsizetype(std::strlen(c.from)), c.to);
            if (!*c.to && QByteArray(c.from).startsWith("<Record_Number>"))
                bytes.insert(bytes.indexOf("</" + element + ">", start), c.from);
        }
        auto doc = std::make_shared<pugi::xml_document>();
        ASSERT_TRUE(doc->load_buffer(bytes.constData(), size_t(bytes.size()), Xml::LoadOptions | pugi::parse_pi));
        DriverDocument own;
        own.adopt(doc, SingleLoop);
        DriverDocument loaded;
        loaded.adopt(doc, SingleLoop);
        ASSERT_TRUE(loaded.recordFields()); // as the loader reads them
        ASSERT_TRUE(loaded.recordFieldsRead());
        const QString fromRecords = walked(own, texts, *classes);
        EXPECT_TRUE(fromRecords.contains(QString::fromLatin1(c.shows))) << fromRecords.left(400).toStdString();
        EXPECT_EQ(walked(loaded, texts, *classes).toStdString(), fromRecords.toStdString());
    }
}

} // namespace
