// The extractor tests build their archives with the shared test writer
// (faults and features listed there); a member made here is stored unless
// a method is named.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/testzip.h"

namespace lorvane::ziptest {

using testzip::Build;
using testzip::Layout;
using testzip::Member;
using testzip::RawDeflate;

Member Make(std::string name, std::string content, uint16_t method = 0);

}  // namespace lorvane::ziptest
