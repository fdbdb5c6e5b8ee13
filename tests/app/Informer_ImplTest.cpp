// The value texts of the info report, against Qt's number formatting.
#include "app/Informer_Impl.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <QString>

#include "data/Vec.h"

#include <gtest/gtest.h>

namespace {

QString informerTestQtFloat(float value)
{
    return QString::number(double(value), 'g', 6);
}

/// Floats where a shortcut could part from Qt: exact halfway values at six
/// digits, the edges of the exponent form, signed zeros, infinities,
/// not-a-numbers, the smallest and largest floats.
std::vector<float> informerTestEdgeFloats()
{
    std::vector<float> values = {0.001953125f, 0.00390625f, 1234565.0f, 1234575.0f, 1000005.0f, 9999995.0f,
                                 999999.5f,    999998.5f,   100000.0f,  1000000.0f, 0.0001f,    0.00001f,
                                 1e-5f,        1e20f,       123456789.0f, 0.1f,     -1.5f,      0.5f,
                                 -0.0f,        0.0f,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest()};
    // Every power of two a float holds, and its neighbours: the negative
    // powers end in 5 and some of them are halfway at six digits.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float power = std::ldexp(1.0f, exponent);
        values.push_back(power);
        values.push_back(-power);
        values.push_back(std::nextafter(power, 0.0f));
        values.push_back(std::nextafter(power, std::numeric_limits<float>::infinity()));
    }
    // Floats read from short decimal texts (six digits or fewer, and a few
    // longer) at every decimal exponent a float reaches: most values of a
    // package look like these, with trailing zeros, at the edges of the
    // exponent form and rounding up to the next power of ten.
    for (const char* mantissa : {"1", "2", "5", "15", "25", "125", "1234", "12345", "99999", "123456", "999999",
                                 "100001", "314159", "9999995", "1000001", "1234567", "100", "1.5", "9.99999"}) {
        for (int exponent = -46; exponent <= 39; ++exponent) {
            const std::string text = std::string(mantissa) + "e" + std::to_string(exponent);
            const float value = std::strtof(text.c_str(), nullptr);
            values.push_back(value);
            values.push_back(-value);
        }
    }
    // Integers whose seventh digit is 5 (halfway when exact).
    for (std::uint32_t i = 100000; i < 1677721; i += 7)
        values.push_back(float(i * 10 + 5));
    return values;
}

} // namespace

TEST(InformerValueText, FloatsAreWrittenAsQtWritesThem)
{
    std::vector<float> values = informerTestEdgeFloats();
    // And a spread of bit patterns over the whole range.
    std::uint32_t bits = 12345u;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        values.push_back(std::bit_cast<float>(bits));
    }
    int mismatches = 0;
    for (const float value : values) {
        const QString expected = informerTestQtFloat(value);
        const QString text = ProgramCommand::Informer_Impl::valueToText(boost::any(value), 0x100);
        if (text != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ": "
                          << text.toStdString() << " instead of " << expected.toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(InformerValueText, FloatVectorsJoinTheirComponentsWithCommas)
{
    const std::vector<float> values = informerTestEdgeFloats();
    for (std::size_t i = 0; i + 3 < values.size(); i += 3) {
        const Ptv::Data::Vec<float, 3> vector{values[i], values[i + 1], values[i + 2]};
        const QString expected = informerTestQtFloat(values[i]) + QLatin1Char(',') +
                                 informerTestQtFloat(values[i + 1]) + QLatin1Char(',') +
                                 informerTestQtFloat(values[i + 2]);
        ASSERT_EQ(ProgramCommand::Informer_Impl::valueToText(boost::any(vector), 0x400), expected) << i;
    }
}
