// Property-set streams for the tests of the readers that take document
// properties from a compound file: one section at the given offset, its
// values in list order, each padded to four bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::cfbtest {

struct Property {
    uint32_t id;
    std::string value;  // the 32-bit type, then the value's bytes
};

std::string PropertySet(const std::vector<Property>& properties, uint32_t sectionOffset = 48);

std::string Le32(uint32_t v);
std::string Lpstr(std::string_view text);  // VT_LPSTR: count, bytes, terminating zero
std::string I4(int32_t v);                 // VT_I4
std::string Filetime(uint64_t v);          // VT_FILETIME

}  // namespace lorvane::cfbtest
