// Builds small Word binary documents for the tests: a Word stream with a
// FIB in one of the three layouts, a CLX for the table stream, property
// sets, and the compound file that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/storage/cfbwriter.h"

namespace lorvane::wordtest {

constexpr uint32_t kCompressed = 0x40000000;
constexpr uint16_t kWhichTable = 0x0200;
constexpr uint16_t kEncrypted = 0x0100;
constexpr uint16_t kFarEast = 0x4000;

enum class Layout { Word97, Word6, Word2 };

struct Fib {
    Layout layout = Layout::Word97;
    uint16_t wIdent = 0xA5EC;
    uint16_t nFib = 193;
    uint16_t lid = 0x0409;
    uint16_t flags = kWhichTable;
    uint16_t lidFE = 0;
    uint32_t fcMin = 0x400;
    uint32_t fcMac = 0x400;
    int32_t ccpText = 0;
    uint32_t fcClx = 0;
    uint32_t lcbClx = 0;
};

// A Word stream of `size` bytes: the FIB, then `body` pieces placed at the
// given offsets.
struct Placed {
    uint32_t offset;
    std::string bytes;
};
std::string WordStream(const Fib& fib, const std::vector<Placed>& body, size_t size = 0x800);

// A CLX: the Prc entries (each given as its grpprl bytes), then a Pcdt
// with the character positions and the pieces' fc values.
std::string Clx(const std::vector<uint32_t>& cps, const std::vector<uint32_t>& fcs,
                const std::vector<std::string>& prcs = {});

std::string Utf16(const std::u16string& s);

// A property set with one section of (identifier, type, value bytes)
// properties; the value bytes follow the type as stored.
struct Property {
    uint32_t id;
    uint32_t type;
    std::string value;
};
std::string PropertySet(const std::vector<Property>& properties);
std::string Lpstr(const std::string& s);  // 32-bit count, bytes, zero
std::string Le32(uint32_t v);

// Writes a compound file holding the streams into `path`.
void WriteDoc(const std::string& path, const std::vector<cfbtest::Node>& streams);

}  // namespace lorvane::wordtest
