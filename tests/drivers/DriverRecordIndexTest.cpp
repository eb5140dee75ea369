// The driver records found by number: a plain number by value, any other
// text exactly as written, every record of a number in document order.
#include "drivers/DriverDocument.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

// Numbers out of order, repeated, and written other than plainly; the
// Instance text tells the records apart.
const char* DriverXml = R"(<r>
<T00_drv_en><Record_Number>30</Record_Number><Instance>a</Instance></T00_drv_en>
<T00_drv_en><Record_Number>7</Record_Number><Instance>b</Instance></T00_drv_en>
<T00_drv_en><Record_Number>007</Record_Number><Instance>c</Instance></T00_drv_en>
<T00_drv_en><Instance>d</Instance></T00_drv_en>
<T00_drv_en><Record_Number>30</Record_Number><Instance>e</Instance></T00_drv_en>
<T00_drv_en><Record_Number>7.5</Record_Number><Instance>f</Instance></T00_drv_en>
<T00_drv_en><Record_Number>2</Record_Number><Instance>g</Instance></T00_drv_en>
<T00_drv_en><Record_Number>30</Record_Number><Instance>h</Instance></T00_drv_en>
<T00_drv_en><Record_Number>007</Record_Number><Instance>i</Instance></T00_drv_en>
</r>)";

std::string instances(const DriverRecords& found)
{
    std::string out;
    for (const pugi::xml_node& r : found)
        out += r.child_value("Instance");
    return out;
}

TEST(DriverRecordIndex, FindsEveryRecordOfANumberInDocumentOrder)
{
    State().locale.NumberFormatFolder = QStringLiteral("En"); // records named T00_drv_en
    auto doc = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string(DriverXml));
    DriverDocument driver;
    driver.adopt(doc, "T00");
    const struct {
        const char* number;
        const char* expected;
    } cases[] = {
        {"30", "aeh"}, {"7", "b"}, {"007", "ci"}, {"7.5", "f"}, {"2", "g"},
        {"1", ""},     {"31", ""}, {"07", ""},    {"0", ""},    {"99999999999", ""},
    };
    // Asked twice, in two orders: the index is built at the first look-up.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ(instances(driver.recordsNumbered(QString::fromLatin1(c.number))), c.expected) << c.number;
    EXPECT_THROW(driver.recordsNumbered(QStringLiteral("1]")), Failure);
}

} // namespace
