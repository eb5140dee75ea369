// A number text times ten to a scale, as the send and the register checks
// read it: plain texts (read at once) and texts that need rounding, an
// exponent or a range check (read digit by digit) give the same results.
#include "drivers/ScaledNumber.h"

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
    // Rounding, exponent, separators and range.
    {"3276.74", ".", 1, true, 32767},
    {"3276.75", ".", 1, true, 32768},
    {"2.5", ".", 0, true, 2},
    {"3.5", ".", 0, true, 4},
    {"-2.51", ".", 0, true, -3},
    {"1e3", ".", 1, true, 10000},
    {"1.5E-1", ".", 1, true, 2},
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
