// The count's arithmetic and the list form of single-precision values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "harness.h"
#include "single.h"

namespace {

using harness::float_of;
using harness::single_of;

// Runs list_form on a buffer eight bytes longer than the largest form and returns exactly the
// bytes its length covers, so the result never depends on a terminator.
std::string form_of(Single value) {
    char out[list_form_size + 8];
    // The fill acts as a guard: the byte just past the largest form must still be 0xF6 after the
    // call.
    std::memset(out, 0xF6, sizeof out);
    uint16_t length = list_form(value, out);
    EXPECT_LE(length, list_form_size);
    // The cast matters because plain char may be signed; 0xF6 would then read as -10 and never
    // equal 246.
    EXPECT_EQ(static_cast<unsigned char>(out[list_form_size]), 0xF6) << "wrote past the form";
    return std::string(out, length);
}

// Inputs are bit patterns, so a case can name negative zero, a subnormal or a NaN payload exactly,
// without going through a decimal conversion.
struct FormCase {
    uint32_t bits;
    const char* form;
    const char* why;
};

// Each form starts with a minus or a space and ends with a space. Small values stay in fixed form
// while their digits need at most seven decimals: .0000175 needs seven, but 1.234567E-03 would
// need nine and takes an exponent.
const FormCase form_cases[] = {
    {0x00000000, " 0 ", "zero"},
    {0x80000000, " 0 ", "negative zero has no minus sign"},
    {0x40E00000, " 7 ", "7"},
    {0xC0E00000, "-7 ", "-7"},
    {0x42C80000, " 100 ", "trailing zeros of a whole number are kept"},
    {0x49742400, " 1000000 ", "1,000,000: e = 6"},
    {0x4B18967F, " 9999999 ", "the largest plain 7-digit number"},
    {0x4B189680, " 1E+07 ", "10,000,000 goes to exponent form"},
    {0x4B3C614E, " 1.234568E+07 ", "12,345,678 rounds up"},
    {0x4B7FFFFF, " 1.677722E+07 ", "16,777,215"},
    {0x4B800000, " 1.677722E+07 ", "16,777,216"},
    {0xCB800000, "-1.677722E+07 ", "negative exponent form"},
    {0x4C000000, " 3.355443E+07 ", "33,554,432"},
    {0x4CBEBC1F, " 9.999999E+07 ", "99,999,990: seven digits and e = 1"},
    {0x4996B43C, " 1234568 ", "1,234,567.5: an eighth digit 5 rounds up"},
    {0x4996B444, " 1234569 ", "1,234,568.5: half up, not half even"},
    {0x4AFFFFFF, " 8388608 ", "8,388,607.5 rounds up into the next whole number"},
    {0x47F1205A, " 123456.7 ", "123,456.7"},
    {0x42F6E979, " 123.456 ", "123.456 (exactly 123.456001...)"},
    {0x3FC00000, " 1.5 ", "1.5"},
    {0x3F000000, " .5 ", "no 0 before the point"},
    {0xBE800000, "-.25 ", "-0.25"},
    {0x3DCCCCCD, " .1 ", "0.1 is 0.100000001..."},
    {0x3E99999A, " .3 ", "0.3"},
    {0x3F2AAAAB, " .6666667 ", "2/3"},
    {0x3C23D70A, " .01 ", "0.01 is 0.00999999977...: rounds up to 1E-2"},
    {0x3C800000, " .015625 ", "1/64"},
    {0x38D1B717, " .0001 ", "0.0001"},
    {0x3792CCF7, " .0000175 ", "n + e = -4"},
    {0x33D6BF95, " .0000001 ", "1E-07 is still fixed form"},
    {0x3400D959, " 1.2E-07 ", "1.2E-07 has e = -8"},
    {0x34000000, " 1.192093E-07 ", "2^-23"},
    {0x322BCC77, " 1E-08 ", "1E-08"},
    {0x3AA1D132, " 1.234567E-03 ", "seven digits below 0.01"},
    {0x9E3CE508, "-1E-20 ", "negative small exponent"},
    {0x3F800001, " 1 ", "the single after 1 is 1 to 7 digits"},
    {0x3F800004, " 1 ", "1.00000047...: rounded on the exact value, not on 1.0000005"},
    {0x3F800005, " 1.000001 ", "1.000000596..."},
    {0x7149F2CA, " 1E+30 ", "1E+30"},
    {0x7E967699, " 1E+38 ", "1E+38 is 9.99999968E+37: the carry raises the exponent"},
    {0x7F7FFFFF, " 3.402823E+38 ", "the largest single"},
    {0x00800000, " 1.175494E-38 ", "the smallest normal single"},
    {0x007FFFFF, " 1.175494E-38 ", "the largest subnormal"},
    {0x00000001, " 1.401298E-45 ", "the smallest subnormal"},
    {0x7F800000, " INF ", "infinity"},
    {0xFF800000, "-INF ", "negative infinity"},
    {0x7FC00000, " NAN ", "NaN"},
    {0xFFC00001, " NAN ", "a negative NaN with a payload"},
};

TEST(ListForm, TableOfValues) {
    for (const FormCase& c : form_cases)
        EXPECT_EQ(form_of(Single{c.bits}), c.form) << c.why << " (0x" << std::hex << c.bits << ")";
}

TEST(ListForm, EveryWholeNumberBelowTenMillionIsPlain) {
    // A sample around changes of digit count and powers of two. All lie below 2^24 = 16,777,216,
    // so the conversion to float is exact.
    for (uint32_t n : {1u, 9u, 10u, 99u, 1000u, 65535u, 65536u, 999999u, 1048576u, 8388608u, 9999998u}) {
        EXPECT_EQ(form_of(single_of(static_cast<float>(n))), " " + std::to_string(n) + " ");
        EXPECT_EQ(form_of(single_of(-static_cast<float>(n))), "-" + std::to_string(n) + " ");
    }
}

TEST(ListForm, PowersOfTenCrossFromFixedToExponentForm) {
    const char* expected[] = {
        " 1E-09 ", " 1E-08 ", " .0000001 ", " .000001 ", " .00001 ", " .0001 ", " .001 ",
        " .01 ", " .1 ", " 1 ", " 10 ", " 100 ", " 1000 ", " 10000 ", " 100000 ",
        " 1000000 ", " 1E+07 ", " 1E+08 ", " 1E+09 ",
    };
    for (int p = -9; p <= 9; ++p) {
        // Most negative powers of ten have no exact single, so the form must round the nearest one
        // back to a lone digit 1.
        float f = std::stof("1e" + std::to_string(p));
        // The table starts at 1E-09, hence the offset: p = -9 reads entry 0 and p = 9 reads entry
        // 18.
        EXPECT_EQ(form_of(single_of(f)), expected[p + 9]) << "1E" << p;
    }
}

// The host's own single-precision addition is the reference.
TEST(SingleAdd, AgreesWithTheHardwareOnEdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // The values crowd the rounding limits. 5.9604645e-8 is 2^-24, half a step above 1, so 1 plus
    // it ties back to 1; the next single, 5.9604652e-8, must round up to 1.0000001.
    const float edge[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 1.5f, 16777215.0f, 16777216.0f, 16777218.0f,
        -16777216.0f, 8388607.5f, 1e30f, -1e30f, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f,
        1.4e-45f, -1.4e-45f, 5.877472e-39f, 5.9604645e-8f, 5.9604652e-8f, 1.1920929e-7f,
        0.99999994f, 1.0000001f, -0.99999994f, 2.0f, -2.0f, 33554432.0f, inf, -inf,
    };
    for (float a : edge)
        for (float b : edge) {
            float sum = a + b;
            Single got = single_add(single_of(a), single_of(b));
            // Infinity plus the opposite infinity gives NaN, whose sign and payload are not
            // compared.
            if (std::isnan(sum)) {
                EXPECT_TRUE(std::isnan(float_of(got))) << a << " + " << b;
                continue;
            }
            // Comparing bits tells 0 from -0, which float equality would treat as the same.
            EXPECT_EQ(got.bits, single_of(sum).bits) << a << " + " << b;
        }
}

TEST(SingleAdd, AgreesWithTheHardwareOnRandomValues) {
    // The fixed seed repeats the same sequence on each run, so a failing pair can be reproduced.
    std::mt19937 random(1995);
    for (int i = 0; i < 200000; ++i) {
        uint32_t x = random(), y = random();
        // Keeps x's exponent except perhaps its lowest bit, and randomizes sign and fraction. An
        // exponent field of 0x80 gives 0x80 or 0x81, so many pairs nearly cancel.
        if (i % 4 == 0) y = (x & 0xFF800000) ^ (random() & 0x80FFFFFF);  // near in magnitude
        // Keeps y's sign and fraction but sets its exponent field to 127, giving a magnitude from
        // 1 up to just below 2.
        if (i % 4 == 1) y = (y & 0x807FFFFF) | 0x3F800000;                // near 1
        Single a{x}, b{y};
        float sum = float_of(a) + float_of(b);
        Single got = single_add(a, b);
        if (std::isnan(sum)) {
            ASSERT_TRUE(std::isnan(float_of(got))) << std::hex << x << " + " << y;
            continue;
        }
        // ASSERT ends the test at the first mismatch instead of reporting up to 200,000 of them.
        ASSERT_EQ(got.bits, single_of(sum).bits) << std::hex << x << " + " << y;
    }
}

// From 2^24 on, neighbouring singles are 2 apart, so adding 1 to 16,777,216 gives a tie that
// rounds back and the count stands still.
TEST(SingleAdd, CountingStopsAt16777216) {
    struct Step {
        float from, to;
    } steps[] = {
        {0.0f, 1.0f},
        {16777214.0f, 16777215.0f},
        {16777215.0f, 16777216.0f},
        {16777216.0f, 16777216.0f},  // 16,777,217 lies halfway: to the even neighbour
        {16777218.0f, 16777220.0f},  // 16,777,219 lies halfway: to the even neighbour
        {-1.0f, 0.0f},
        {-0.25f, 0.75f},
        {1e30f, 1e30f},
    };
    for (const Step& s : steps) {
        Single got = single_add_one(single_of(s.from));
        EXPECT_EQ(got.bits, single_of(s.to).bits) << s.from << " + 1";
    }
}

TEST(SingleAdd, ACountOfTenMillionPrintsInExponentForm) {
    Single count = single_zero;
    // Every sum here is a whole number below 2^24, hence exact, so the count reaches 9,999,999
    // without drift and one more step crosses into exponent form.
    for (int i = 0; i < 9999999; ++i) count = single_add_one(count);
    EXPECT_EQ(form_of(count), " 9999999 ");
    count = single_add_one(count);
    EXPECT_EQ(form_of(count), " 1E+07 ");
}

}  // namespace
