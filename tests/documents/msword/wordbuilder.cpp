/*
 * Builds the byte images that the Word reader tests load. It provides little-endian integers, a
 * Word stream with FIB fields written at the offsets of the chosen layout, and a CLX of Prc
 * entries followed by a piece table. It also produces UTF-16LE text and typed property values,
 * which are passed on to the storage test writer. WriteDoc packs streams into a compound file and
 * writes it to disk.
 */
#include "tests/documents/msword/wordbuilder.h"

#include "tests/platform/storage/propertysetwriter.h"
#include "tests/support/testsupport.h"

namespace lorvane::wordtest {
namespace {

// Little-endian; the caller must leave room for both bytes, as nothing checks the size.
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    Put32(s, 0, v);
    return s;
}

std::string WordStream(const Fib& fib, const std::vector<Placed>& body, size_t size) {
    // The stream starts zero-filled, so any FIB field not written below reads as 0.
    std::string s(size, '\0');
    Put16(s, 0x00, fib.wIdent);
    Put16(s, 0x02, fib.nFib);
    Put16(s, 0x06, fib.lid);
    Put16(s, 0x0A, fib.flags);
    Put32(s, 0x18, fib.fcMin);
    Put32(s, 0x1C, fib.fcMac);
    switch (fib.layout) {
        case Layout::Word97:
            Put16(s, 0x3C, fib.lidFE);
            Put32(s, 0x4C, static_cast<uint32_t>(fib.ccpText));
            Put32(s, 0x1A2, fib.fcClx);
            Put32(s, 0x1A6, fib.lcbClx);
            break;
        case Layout::Word6:
            Put32(s, 0x34, static_cast<uint32_t>(fib.ccpText));
            Put32(s, 0x160, fib.fcClx);
            Put32(s, 0x164, fib.lcbClx);
            break;
        case Layout::Word2:
            Put32(s, 0x34, static_cast<uint32_t>(fib.ccpText));
            Put32(s, 0x158, fib.fcClx);
            Put32(s, 0x15C, fib.lcbClx);
            break;
    }
    // Body bytes are placed after the FIB, so they can overwrite it. One that ends past `size`
    // lengthens the string, because replace clips the count to the bytes that remain and then
    // inserts the rest.
    for (const Placed& p : body) s.replace(p.offset, p.bytes.size(), p.bytes);
    return s;
}

std::string Clx(const std::vector<uint32_t>& cps, const std::vector<uint32_t>& fcs,
                const std::vector<std::string>& prcs) {
    std::string s;
    for (const std::string& grpprl : prcs) {
        // Each Prc is the 0x01 mark, a 16-bit little-endian grpprl size, then the grpprl bytes.
        s += '\x01';
        s += static_cast<char>(grpprl.size() & 0xFF);
        s += static_cast<char>(grpprl.size() >> 8);
        s += grpprl;
    }
    s += '\x02';
    // The Pcdt length is 4 bytes per CP plus 8 per descriptor; for four CPs and three pieces that
    // is 16 + 24 = 40.
    s += Le32(static_cast<uint32_t>(4 * cps.size() + 8 * fcs.size()));
    for (uint32_t cp : cps) s += Le32(cp);
    // Each 8-byte descriptor has two zero bytes, the 32-bit fc, and two more zero bytes.
    for (uint32_t fc : fcs) s += std::string(2, '\0') + Le32(fc) + std::string(2, '\0');
    return s;
}

std::string Utf16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The count includes the trailing zero: "T" gives count 2, then 'T', then 0.
std::string Lpstr(const std::string& s) { return Le32(static_cast<uint32_t>(s.size() + 1)) + s + std::string(1, '\0'); }

std::string PropertySet(const std::vector<Property>& properties) {
    std::vector<cfbtest::Property> typed;
    // The 32-bit type goes in front of the value bytes, so each value reaches the storage writer
    // as one typed block.
    for (const Property& p : properties) typed.push_back({p.id, Le32(p.type) + p.value});
    return cfbtest::PropertySet(typed);
}

void WriteDoc(const std::string& path, const std::vector<cfbtest::Node>& streams) {
    testsupport::WriteFile(path, cfbtest::WriteCompoundFile(streams).bytes);
}

}  // namespace lorvane::wordtest
