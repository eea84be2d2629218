/*
 * Tests a fixed-point money value whose raw integer counts ten-thousandths of a unit, so "12" is
 * 120000. The first test parses text into raw values and rejects malformed input. The second
 * formats raw values as two-decimal money text with space-grouped thousands, and as plain text.
 * The third converts to and from other decimal scales and checks unit arithmetic, all with integer
 * results.
 */
#include "money/Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesPlainDecimalsExactly)
{
    struct Case { const char* text; std::int64_t raw; };
    // Spaces group thousands. Four decimals are kept exactly, as in "10.005" giving 100050. A
    // fifth decimal of 5 rounds away from zero: "0.00005" gives 1 and "-0.00005" gives -1.
    const Case cases[] = {
        {"0", 0}, {"12", 120000}, {"12.5", 125000}, {"-0.01", -100}, {"1 234 567.89", 12345678900},
        {"10.005", 100050}, {"0.00005", 1}, {"-0.00005", -1}, {".5", 5000}, {"+3", 30000},
        {"9999999999999.99", 99999999999999900},
    };
    for (const Case& c : cases) {
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "1,5", "--1", "1e5", " . ", "12a"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Currency, FormatsMoneyAndPlainText)
{
    struct Case { std::int64_t raw; const char* money; const char* plain; };
    // Money text rounds to two decimals, half away from zero: raw 50 is 0.005 and shows 0.01,
    // while raw 5 shows 0.00. Plain text keeps all four decimals but drops trailing zeros.
    const Case cases[] = {
        {0, "0.00", "0"}, {12345000, "1 234.50", "1234.5"}, {-12345000, "-1 234.50", "-1234.5"},
        {800500, "80.05", "80.05"}, {1000000000000, "100 000 000.00", "100000000"},
        {5, "0.00", "0.0005"}, {50, "0.01", "0.005"}, {-50, "-0.01", "-0.005"},
    };
    for (const Case& c : cases) {
        const Currency v = Currency::fromRaw(c.raw);
        EXPECT_EQ(v.formatMoney(), QString::fromUtf8(c.money)) << c.raw;
        EXPECT_EQ(v.formatMask(), QString::fromUtf8(c.money)) << c.raw;
        EXPECT_EQ(v.toPlainText(), QString::fromUtf8(c.plain)) << c.raw;
    }
}

TEST(Currency, ScalesToTheDatabaseDecimalsWithoutFloatingPoint)
{
    EXPECT_EQ(Currency::fromScaled(12345, 2).raw(), 1234500);
    // 123456 at five decimals is 1.23456, which rounds to 1.2346, raw 12346. The negative case
    // rounds away from zero the same way.
    EXPECT_EQ(Currency::fromScaled(123456, 5).raw(), 12346);
    EXPECT_EQ(Currency::fromScaled(-123455, 5).raw(), -12346);
    // 123.4550 is 12345.5 hundredths, which rounds up to 12346.
    EXPECT_EQ(Currency::fromRaw(1234550).toScaled(2), 12346);
    EXPECT_EQ(Currency::fromRaw(-1234550).toScaled(2), -12346);
    EXPECT_EQ(Currency::fromRaw(99999999999999900).toScaled(2), 999999999999999);
    // fromUnits(3) is raw 30000, and subtracting one raw step gives 29999.
    EXPECT_EQ((Currency::fromUnits(3) - Currency::fromRaw(1)).raw(), 29999);
}
