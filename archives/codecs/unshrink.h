// Unshrink: the decoder of ZIP method 1 (shrink), LZW with codes of 9 to 13
// bits. Code 256 is a control code: 256,1 widens the codes by one bit, 256,2
// clears every code that is not the prefix of another (partial clearing),
// and freed codes are taken again from the lowest one up.
//
// BadData (a missing first code, another control sub-code, a code size past
// 13, a string that leads to a free code) and StackOverflow (a string longer
// than the 8192-entry stack, which a cycle of codes would make) end the
// member; what was decoded before is written first.
//
// Limits: the code table (8192 entries), the free list, the stack, a
// 32768-byte input block and a 32768-byte output buffer.
#pragma once

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

DecodeStatus Unshrink(const DecodeJob& job);

}  // namespace lorvane::archives::codecs
