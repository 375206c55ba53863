// Deflate decoding (RFC 1951) with the Deflate64 changes of ZIP method 9:
// a 64 KB window, length code 285 meaning 3 plus 16 extra bits (up to
// 65538), and distance codes 30 and 31 (bases 32769 and 49153, 14 extra
// bits). The plain variant follows RFC 1951 and serves to check the decoder
// against zlib.
//
// Limits: one 32768-byte input block, one zero-filled 65536-byte circular
// window that is also the output buffer (written out whenever it is full),
// and the code tables; nothing grows with the data.
#pragma once

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

enum class InflateVariant { Deflate, Deflate64 };

// Decodes one member. Rules beyond RFC 1951, kept for every variant:
// - any HLIT and HDIST values are accepted (up to 288 and 32 codes); a
//   literal/length symbol 286 or 287, or a distance symbol the variant does
//   not know, fails the block;
// - code length 16 as the first length repeats 0;
// - an incomplete distance code is accepted, an incomplete literal/length or
//   code length code fails the block;
// - fixed blocks know distance codes 0 to 29 only: 30 and 31 fail the block;
// - a distance reaching before the first byte reads the zero-filled window.
// Everything decoded is written out, whatever ends decoding.
DecodeStatus Inflate(const DecodeJob& job, InflateVariant variant);

}  // namespace lorvane::archives::codecs
