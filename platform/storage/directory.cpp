/*
 * Decodes 128-byte directory entries and walks each storage's sibling tree in order.
 * ChildrenInOrder keeps an explicit stack of entries whose left subtrees are still being visited,
 * plus a seen flag per entry, so no entry is pushed twice. SameEntryName is the comparison that
 * lookups by name rely on.
 */
#include "platform/storage/directory.h"

#include "platform/storage/byteorder.h"
#include "platform/storage/storageerror.h"

namespace lorvane::platform::storage {
namespace {

[[noreturn]] void Damaged(const char* what) {
    throw StorageError(StorageErrc::BadDirectory, std::string("The compound file directory is damaged: ") + what);
}

// Only a to z are folded, to upper case; every other code unit compares as it is.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

RawEntry ParseEntry(const unsigned char* bytes, bool version3) {
    RawEntry e;
    // The length field counts bytes, two per character: a value of 22 gives 11 characters, which
    // becomes 10 once the closing zero is dropped.
    size_t chars = GetLE16(bytes + 0x40) / 2;
    // The stored length counts the closing zero; a length that does not fit
    // the 32-character field falls back to the zero-terminated text.
    if (chars == 0 || chars > 32) chars = 32;
    else chars -= 1;
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = static_cast<char16_t>(GetLE16(bytes + 2 * i));
        if (c == 0) break;
        e.name.push_back(c);
    }
    e.type = bytes[0x42];
    e.left = GetLE32(bytes + 0x44);
    e.right = GetLE32(bytes + 0x48);
    e.child = GetLE32(bytes + 0x4C);
    e.start = GetLE32(bytes + 0x74);
    e.size = GetLE64(bytes + 0x78);
    // Version 3 writers may leave garbage in the upper half of the size.
    if (version3) e.size &= 0xFFFFFFFFu;
    return e;
}

std::vector<uint32_t> ChildrenInOrder(const std::vector<RawEntry>& entries, uint32_t parent) {
    std::vector<uint32_t> order;
    if (parent >= entries.size()) return order;
    std::vector<bool> seen(entries.size(), false);
    std::vector<uint32_t> pending;
    uint32_t cur = entries[parent].child;
    while (cur != kNoEntry || !pending.empty()) {
        while (cur != kNoEntry) {
            if (cur >= entries.size()) Damaged("a sibling index lies outside the directory");
            // Meeting the parent again, or any entry a second time, would make the walk endless,
            // so both are treated as a loop.
            if (seen[cur] || cur == parent) Damaged("the sibling tree runs in a loop");
            seen[cur] = true;
            pending.push_back(cur);
            cur = entries[cur].left;
        }
        // The left spine is finished; the deepest pending entry comes next in order, followed by
        // its right subtree.
        cur = pending.back();
        pending.pop_back();
        const uint8_t type = entries[cur].type;
        // The root or an unused slot listed among the children is rejected.
        if (type != static_cast<uint8_t>(EntryType::Storage) && type != static_cast<uint8_t>(EntryType::Stream)) {
            Damaged("a storage lists an entry that is neither a storage nor a stream");
        }
        order.push_back(cur);
        cur = entries[cur].right;
    }
    return order;
}

bool SameEntryName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace lorvane::platform::storage
