// The directory of a compound file: its 128-byte entries and the sibling
// trees that order the children of each storage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::platform::storage {

inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;
inline constexpr size_t kDirectoryEntrySize = 128;

enum class EntryType : uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

struct RawEntry {
    std::u16string name;
    uint8_t type = 0;
    uint32_t left = kNoEntry;
    uint32_t right = kNoEntry;
    uint32_t child = kNoEntry;
    uint32_t start = 0;
    uint64_t size = 0;  // as declared (a version 3 file's upper half dropped)
};

// Decodes one entry from its 128 bytes. A name length outside the field is
// replaced by the text up to the first zero character.
RawEntry ParseEntry(const unsigned char* bytes, bool version3);

// The children of `parent` in the storage's order: an in-order walk of its
// sibling tree. A sibling index outside the directory, an entry met twice
// (a loop in the tree) or a child that is neither a storage nor a stream
// throws BadDirectory. The walk is iterative, so a deep tree cannot
// exhaust the call stack, and it visits each entry at most once.
std::vector<uint32_t> ChildrenInOrder(const std::vector<RawEntry>& entries, uint32_t parent);

// Names compare as the format orders them for lookup: ASCII letters
// without regard to case, everything else exactly.
bool SameEntryName(std::u16string_view a, std::u16string_view b);

}  // namespace lorvane::platform::storage
