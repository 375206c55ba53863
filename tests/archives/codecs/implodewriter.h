// A small implode encoder for the tests: fixed trees (every literal 8 bits,
// every length and distance code 6 bits, all complete) and greedy matching.
// It writes every variant of the method, which the real samples do not all
// cover, and can reach into the zeros before the data's start.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane::codectest {

// `flag` bit 1: 8 KB dictionary; bit 2: literal tree. `zeroPrefix`: the
// matcher sees that many zero bytes in front of the data.
std::string Implode(const std::string& data, uint16_t flag, size_t zeroPrefix = 0);

}  // namespace lorvane::codectest
