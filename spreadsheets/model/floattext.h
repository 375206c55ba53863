// The general float format: up to 15 significant digits, trailing zeros
// dropped, the given decimal separator; scientific notation (1E20, 1.5E-7)
// when the decimal exponent is below -5 or at least 15; NAN, INF and -INF for
// the values that are not finite.
#pragma once

#include <string>

namespace lorvane::spreadsheets {

std::string FloatToStrGeneral(double value, char decimalSeparator);

}  // namespace lorvane::spreadsheets
