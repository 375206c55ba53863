// The File Information Block at the start of a Word stream: the fields the
// text needs, read from the Word 97, Word 6.0/95 or Word 2.0 layout.
#pragma once

#include <cstdint>

#include "platform/storage/bytesource.h"

namespace lorvane::documents {

struct WordFib {
    uint16_t wIdent = 0;
    uint16_t nFib = 0;
    uint16_t lid = 0;
    uint16_t flags = 0;
    uint16_t lidFE = 0;
    uint32_t fcMin = 0;
    uint32_t fcMac = 0;
    int32_t ccpText = 0;
    int32_t ccpFtn = 0;
    int32_t ccpHdd = 0;
    int32_t ccpAtn = 0;
    int32_t ccpEdn = 0;
    int32_t ccpHdrTxbx = 0;
    int32_t fcPlcfFldMcr = 0;
    int32_t lcbPlcfFldMcr = 0;
    uint32_t fcClx = 0;
    uint32_t lcbClx = 0;

    bool Encrypted() const { return (flags & 0x0100) != 0; }
    bool WhichTableStream() const { return (flags & 0x0200) != 0; }  // set: "1Table"
    bool FarEast() const { return (flags & 0x4000) != 0; }
};

// 0, 2, 5, 6, 7 or 8 from the FIB's identifier and nFib.
int WordVersionOf(uint16_t wIdent, uint16_t nFib);

// Reads the FIB from the start of `stream`; bytes the stream lacks read as
// zero. `version` receives the file version.
WordFib ReadWordFib(const platform::storage::ByteSource& stream, int& version);

}  // namespace lorvane::documents
