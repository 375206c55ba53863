/*
 * Formats a double in the general number format by printing it in %e form, taking its digits and
 * exponent, and placing the decimal separator according to the exponent.
 */
#include "spreadsheets/model/floattext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lorvane::spreadsheets {

std::string FloatToStrGeneral(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0 and prints as "0" too.
    if (value == 0) return "0";
    // %.14e rounds to 15 significant digits and gives the exponent after
    // rounding, so 999999999999999.9 moves to 1E15 as it should.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        // The exponent gives the leading zeros: 0.00012 is 1.2e-4, so "0", the separator, three
        // zeros and "12".
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // 1234.5 has digits 12345 and exponent 3, so four integer digits: "1234", separator, "5";
    // 1.5E3 with digits 15 is padded to "1500".
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out += decimalSeparator;
        out.append(digits, intDigits, std::string::npos);
    }
    return out;
}

}  // namespace lorvane::spreadsheets
