// Unreduce: the decoder of ZIP methods 2 to 5 (reduce with compression
// factor 1 to 4). Follower sets for every byte value (255 down to 0), then
// bytes each coded as a literal or as an index into the set of the byte
// before, expanded by a DLE (144) run/length machine over a 4096-byte window.
//
// Decoding ends at the stated size or when the input ends. A follower set
// longer than 32, or an index at or past its set's length, ends the member
// (BadData) without further output; the CRC test shows the damage.
//
// Limits: 256 sets of 32 followers, a 4096-byte window, a 32768-byte input
// block and a 32768-byte output buffer.
#pragma once

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

// `factor` is 1 to 4 (the method minus 1).
DecodeStatus Unreduce(const DecodeJob& job, int factor);

}  // namespace lorvane::archives::codecs
