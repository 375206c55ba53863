/*
 * Encodes data as an implode stream for decoder tests, using fixed complete trees and a greedy
 * longest-match search. The tree headers come first. Each position then yields either a match or a
 * literal. A match is a 0 bit, the low distance bits raw, then the high distance bits and the
 * length as complemented 6-bit codes. A literal is a 1 bit and eight bits, sent raw or through the
 * literal tree.
 */
#include "tests/archives/codecs/implodewriter.h"

#include "tests/archives/codecs/codectest.h"

namespace lorvane::codectest {
namespace {

// A tree of `symbols` codes of `bits` bits each, as a list of repeat bytes.
void PutTree(BitWriter& w, unsigned symbols, unsigned bits) {
    // Each entry covers 16 symbols, with 16 - 1 in the high nibble and bits - 1 in the low nibble.
    // So 64 six-bit codes give a count byte of 3 and four 0xF5 entries.
    const unsigned entries = symbols / 16;
    w.Put(entries - 1, 8);
    for (unsigned i = 0; i < entries; ++i) w.Put((15u << 4) | (bits - 1), 8);
}

// Codes are sent complemented.
void PutSymbol(BitWriter& w, unsigned symbol, unsigned bits) { w.PutCode(~symbol & ((1u << bits) - 1), bits); }

}  // namespace

std::string Implode(const std::string& data, uint16_t flag, size_t zeroPrefix) {
    const bool literalTree = (flag & 4) != 0;
    const unsigned lowBits = (flag & 2) ? 7 : 6;
    const size_t dictionary = size_t{64} << lowBits;
    const size_t minLength = literalTree ? 3 : 2;
    // Length codes 0..62 stand alone, and code 63 adds a byte of 0..255. With minLength 3 the
    // longest match is therefore 3 + 63 + 255 = 321.
    const size_t maxLength = minLength + 63 + 255;
    BitWriter w;
    if (literalTree) PutTree(w, 256, 8);
    PutTree(w, 64, 6);
    PutTree(w, 64, 6);
    const std::string text = std::string(zeroPrefix, '\0') + data;
    size_t i = zeroPrefix;
    while (i < text.size()) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        for (size_t d = 1; d <= dictionary && d <= i; ++d) {
            size_t n = 0;
            while (n < maxLength && i + n < text.size() && text[i + n] == text[i + n - d]) ++n;
            if (n > bestLength) {
                bestLength = n;
                bestDistance = d;
            }
        }
        if (bestLength >= minLength) {
            w.Put(0, 1);
            const size_t d = bestDistance - 1;
            w.Put(static_cast<uint32_t>(d & ((1u << lowBits) - 1)), lowBits);
            PutSymbol(w, static_cast<unsigned>(d >> lowBits), 6);
            const size_t code = bestLength - minLength;
            // Example: length 70 with minLength 2 is code 68, sent as symbol 63 plus the byte 5.
            if (code >= 63) {
                PutSymbol(w, 63, 6);
                w.Put(static_cast<uint32_t>(code - 63), 8);
            } else {
                PutSymbol(w, static_cast<unsigned>(code), 6);
            }
            i += bestLength;
        } else {
            w.Put(1, 1);
            const auto c = static_cast<uint8_t>(text[i]);
            if (literalTree) PutSymbol(w, c, 8);
            else w.Put(c, 8);
            ++i;
        }
    }
    return w.Bytes();
}

}  // namespace lorvane::codectest
