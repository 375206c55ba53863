// Explode: the decoder of ZIP method 6 (implode). Shannon-Fano trees sent as
// run-length lists of bit lengths, a literal tree only when bit 2 of the
// member's flag is set (else literals are 8 plain bits), and a 4 KB or, with
// bit 1, an 8 KB dictionary.
//
// The trees are canonical codes whose bits arrive complemented. A tree list
// that does not give exactly its number of lengths, or lengths that do not
// form a complete code, end the member at once (nothing is written).
//
// Limits: one 32768-byte input block, one zero-filled 32768-byte window that
// is also the output buffer, three small tables.
#pragma once

#include <cstdint>

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

DecodeStatus Explode(const DecodeJob& job, uint16_t flag);

}  // namespace lorvane::archives::codecs
