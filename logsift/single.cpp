#include "single.h"

namespace {

constexpr uint32_t sign_bit = 0x80000000;
constexpr uint32_t magnitude_mask = 0x7FFFFFFF;
constexpr uint32_t exponent_mask = 0x7F800000;
constexpr uint32_t fraction_mask = 0x007FFFFF;
constexpr uint32_t hidden_bit = 0x00800000;
constexpr uint32_t quiet_bit = 0x00400000;
constexpr int exponent_bias = 150;  // value = significand * 2^(exponent - 150)
constexpr uint16_t significant_digits = 7;

bool is_nan(uint32_t bits) { return (bits & magnitude_mask) > exponent_mask; }
bool is_infinite(uint32_t bits) { return (bits & magnitude_mask) == exponent_mask; }

// Significand (hidden bit included) and exponent of a finite value; a
// subnormal has the exponent of the smallest normal and no hidden bit.
void unpack(uint32_t bits, uint32_t& significand, int& exponent) {
    significand = bits & fraction_mask;
    exponent = static_cast<int>((bits >> 23) & 0xFF);
    if (exponent) significand |= hidden_bit;
    else exponent = 1;
}

// A shift right that keeps every lost bit as the lowest (sticky) bit.
uint32_t shift_right_sticky(uint32_t value, int count) {
    if (count == 0) return value;
    if (count >= 32) return value ? 1 : 0;
    uint32_t lost = value & ((uint32_t{1} << count) - 1);
    return (value >> count) | (lost ? 1 : 0);
}

// An unsigned whole number of up to 384 bits, in 16-bit limbs, lowest first:
// enough for the exact value of any single times 10 to the number of its
// binary fraction digits (2^24 * 5^149 < 2^371).
struct BigNumber {
    static constexpr int limb_count = 24;
    uint16_t limb[limb_count];
    int used;  // limbs in use; the others are 0
};

void big_set(BigNumber& n, uint32_t value) {
    for (uint16_t& l : n.limb) l = 0;
    n.limb[0] = static_cast<uint16_t>(value & 0xFFFF);
    n.limb[1] = static_cast<uint16_t>(value >> 16);
    n.used = 2;
}

void big_multiply(BigNumber& n, uint16_t factor) {
    uint32_t carry = 0;
    for (int i = 0; i < n.used; ++i) {
        uint32_t t = static_cast<uint32_t>(n.limb[i]) * factor + carry;
        n.limb[i] = static_cast<uint16_t>(t & 0xFFFF);
        carry = t >> 16;
    }
    if (carry && n.used < BigNumber::limb_count) n.limb[n.used++] = static_cast<uint16_t>(carry);
}

// n becomes n / divisor; returns the remainder. 32-bit division only.
uint16_t big_divide(BigNumber& n, uint16_t divisor) {
    uint32_t remainder = 0;
    for (int i = n.used - 1; i >= 0; --i) {
        uint32_t t = (remainder << 16) | n.limb[i];
        n.limb[i] = static_cast<uint16_t>(t / divisor);
        remainder = t % divisor;
    }
    while (n.used > 0 && n.limb[n.used - 1] == 0) --n.used;
    return static_cast<uint16_t>(remainder);
}

// A nonzero finite magnitude rounded to 7 significant digits: the value is
// digits * 10^exponent, digits without trailing zeros.
struct Decimal {
    uint32_t digits;
    int exponent;
};

Decimal to_decimal(uint32_t significand, int binary_exponent) {
    // significand * 2^e is exactly significand * 2^e for e >= 0, and
    // significand * 5^-e * 10^e for e < 0.
    BigNumber n;
    big_set(n, significand);
    int exponent = 0;
    if (binary_exponent >= 0) {
        int e = binary_exponent;
        for (; e >= 15; e -= 15) big_multiply(n, 1u << 15);
        if (e) big_multiply(n, static_cast<uint16_t>(1u << e));
    } else {
        int k = -binary_exponent;
        exponent = binary_exponent;
        for (; k >= 6; k -= 6) big_multiply(n, 15625);  // 5^6
        for (; k > 0; --k) big_multiply(n, 5);
    }

    // All decimal digits, lowest first.
    char all[120];
    int count = 0;
    while (n.used > 0 && count + 4 <= static_cast<int>(sizeof all)) {
        uint16_t group = big_divide(n, 10000);
        for (int i = 0; i < 4; ++i) {
            all[count++] = static_cast<char>(group % 10);
            group /= 10;
        }
    }
    while (count > 1 && all[count - 1] == 0) --count;

    int kept = count < significant_digits ? count : significant_digits;
    Decimal d{0, exponent + (count - kept)};
    for (int i = count - 1; i >= count - kept; --i) d.digits = d.digits * 10 + all[i];
    if (count > kept && all[count - kept - 1] >= 5) ++d.digits;  // half up
    while (d.digits % 10 == 0) {  // also takes 10,000,000 back to 1,000,000
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

struct Writer {
    char* out;
    uint16_t length;
    void put(char c) { out[length++] = c; }
    void put_text(const char* s) {
        while (*s) put(*s++);
    }
};

}  // namespace

Single single_add(Single a, Single b) {
    uint32_t x = a.bits, y = b.bits;
    if (is_nan(x)) return Single{x | quiet_bit};
    if (is_nan(y)) return Single{y | quiet_bit};
    if (is_infinite(x)) {
        if (is_infinite(y) && ((x ^ y) & sign_bit)) return Single{exponent_mask | quiet_bit};
        return a;
    }
    if (is_infinite(y)) return b;

    if ((x & magnitude_mask) < (y & magnitude_mask)) {  // x is the larger magnitude
        uint32_t t = x;
        x = y;
        y = t;
    }
    uint32_t sign = x & sign_bit;
    uint32_t mx, my;
    int ex, ey;
    unpack(x, mx, ex);
    unpack(y, my, ey);
    mx <<= 3;  // room for the guard, round and sticky bits
    my = shift_right_sticky(my << 3, ex - ey);

    uint32_t m;
    if ((x ^ y) & sign_bit) {
        m = mx - my;
        if (m == 0) return single_zero;  // exact cancellation gives +0
        while (m < (hidden_bit << 3) && ex > 1) {
            m <<= 1;
            --ex;
        }
    } else {
        m = mx + my;
        if (m >= (hidden_bit << 4)) {
            m = shift_right_sticky(m, 1);
            ++ex;
        }
    }

    uint32_t low = m & 7;  // round to nearest, ties to even
    m >>= 3;
    if (low > 4 || (low == 4 && (m & 1))) {
        ++m;
        if (m == (hidden_bit << 1)) {
            m >>= 1;
            ++ex;
        }
    }
    if (ex >= 255) return Single{sign | exponent_mask};
    if (m < hidden_bit) return Single{sign | m};  // subnormal
    return Single{sign | (static_cast<uint32_t>(ex) << 23) | (m & fraction_mask)};
}

uint16_t list_form(Single value, char* out) {
    Writer w{out, 0};
    uint32_t bits = value.bits;
    bool negative = (bits & sign_bit) != 0;
    if (is_nan(bits)) {
        w.put_text(" NAN ");
        return w.length;
    }
    w.put(negative && (bits & magnitude_mask) ? '-' : ' ');
    if (is_infinite(bits)) {
        w.put_text("INF ");
        return w.length;
    }
    if ((bits & magnitude_mask) == 0) {
        w.put_text("0 ");
        return w.length;
    }

    uint32_t significand;
    int exponent;
    unpack(bits, significand, exponent);
    Decimal d = to_decimal(significand, exponent - exponent_bias);

    char digit[significant_digits] = {};
    int n = 0;
    for (uint32_t v = d.digits; v; v /= 10) ++n;
    uint32_t v = d.digits;
    for (int i = n - 1; i >= 0; --i) {
        digit[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }

    int e = d.exponent;
    if (e >= -7 && e <= 7 && n + e <= 7) {
        if (e >= 0) {
            for (int i = 0; i < n; ++i) w.put(digit[i]);
            for (int i = 0; i < e; ++i) w.put('0');
        } else if (n + e > 0) {
            for (int i = 0; i < n + e; ++i) w.put(digit[i]);
            w.put('.');
            for (int i = n + e; i < n; ++i) w.put(digit[i]);
        } else {
            w.put('.');
            for (int i = 0; i < -(n + e); ++i) w.put('0');
            for (int i = 0; i < n; ++i) w.put(digit[i]);
        }
    } else {
        w.put(digit[0]);
        if (n > 1) {
            w.put('.');
            for (int i = 1; i < n; ++i) w.put(digit[i]);
        }
        int power = n + e - 1;
        w.put('E');
        w.put(power < 0 ? '-' : '+');
        if (power < 0) power = -power;
        if (power >= 100) w.put(static_cast<char>('0' + power / 100));
        w.put(static_cast<char>('0' + power / 10 % 10));
        w.put(static_cast<char>('0' + power % 10));
    }
    w.put(' ');
    return w.length;
}
