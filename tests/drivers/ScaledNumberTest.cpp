// A number text times ten to a scale, as the send and the register checks
// read it: plain texts (read at once) and texts that need rounding or a
// range check (read digit by digit) give the same results.
#include "drivers/ScaledNumber.h"
#include "drivers/ControlType.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* mark;
    int scale;
    bool ok;
    qint64 scaled;
};

const Case cases[] = {
    // Plain.
    {"12", ".", 0, true, 12},
    {"12", ".", 2, true, 1200},
    {" -12.5 ", ".", 1, true, -125},
    {"+3,25", ",", 2, true, 325},
    {"5.", ".", 1, true, 50},
    {".5", ".", 1, true, 5},
    {"-0", ".", 1, true, 0},
    {"0003276.7", ".", 1, true, 32767},
    {"999999999999999999", ".", 0, true, 999999999999999999},
    // Rounding, no exponent, separators and range.
    {"3276.74", ".", 1, true, 32767},
    {"3276.75", ".", 1, true, 32768},
    {"2.5", ".", 0, true, 2},
    {"3.5", ".", 0, true, 4},
    {"-2.51", ".", 0, true, -3},
    {"1e3", ".", 1, false, 0},
    {"1.5E-1", ".", 1, false, 0},
    {"12.5", ",", 1, false, 0},
    {"99999999999999999", ".", 2, false, 0},
    {"1234567890123456789", ".", 0, false, 0},
    {".", ".", 1, false, 0},
    {"-", ".", 0, false, 0},
    {"", ".", 0, false, 0},
    {"1 2", ".", 0, false, 0},
    {"12", ".", -1, true, 1},
};

TEST(ScaledNumber, PlainAndWholeReadingsAgree)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("\"%1\" with \"%2\" at %3").arg(c.text, c.mark).arg(c.scale).toStdString());
        qint64 scaled = -1;
        ASSERT_EQ(ScaledWholeNumber(QString::fromLatin1(c.text), QString::fromLatin1(c.mark), c.scale, &scaled), c.ok);
        if (c.ok)
            EXPECT_EQ(scaled, c.scaled);
    }
}

} // namespace

// Control and data types match their name in any case and nothing else.
TEST(ScaledNumber, ControlTypesMatchInAnyCase)
{
    const struct {
        const char16_t* type;
        bool number, list, bit;
    } types[] = {
        {u"TEXT", true, false, false},        {u"text", true, false, false},   {u"TeXt", true, false, false},
        {u"COMBO", false, true, false},       {u"Combo", false, true, false},  {u"BIT", false, false, true},
        {u"bit", false, false, true},         {u"TEXT ", false, false, false}, {u" TEXT", false, false, false},
        {u"TEX", false, false, false},        {u"TEXTS", false, false, false}, {u"T3XT", false, false, false},
        {u"T\u00c9XT", false, false, false},  {u"", false, false, false},      {u"BI[", false, false, false},
        {u"COMB\u00d6", false, false, false},
    };
    for (const auto& t : types) {
        const QString type = QString::fromUtf16(t.type);
        SCOPED_TRACE(type.toStdString());
        EXPECT_EQ(IsNumberControl(type), t.number);
        EXPECT_EQ(IsListControl(type), t.list);
        EXPECT_EQ(IsBitDataType(type), t.bit);
        // The same answer as Qt's own comparison without regard to case.
        EXPECT_EQ(IsControlType(type, QLatin1String("TEXT")),
                  type.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0);
    }
}
