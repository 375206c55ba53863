/*
 * Builds a compound-file image in memory from a tree of Node values and records where its tables
 * and directory entries landed, so tests can read and overwrite them through Image.
 * WriteCompoundFile numbers directory entries in pre-order and links each storage's children into
 * a balanced sibling tree. It then appends sectors in a fixed order: regular streams, the mini
 * stream container, the mini FAT, the directory, the FAT and the DIFAT, with the header in front.
 * Sector numbers are indices into that list, so sector n starts at byte (n + 1) * sectorSize.
 */
#include "tests/platform/storage/cfbwriter.h"

#include <algorithm>
#include <functional>

namespace lorvane::cfbtest {
namespace {

// kNone marks a free FAT slot, an absent sibling or child, and an unused DIFAT or header slot;
// kEnd ends a sector chain and is the start of any empty stream or table.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
// FAT values for the sectors that hold the FAT itself and the DIFAT.
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;

// One directory entry under construction: type is 5 for the root, 1 for a storage and 2 for a
// stream, and kids holds the ids of its direct children until they are linked through left, right
// and child.
struct Entry {
    std::u16string name;
    uint8_t type = 0;
    uint32_t left = kNone, right = kNone, child = kNone;
    uint32_t start = kEnd;
    uint64_t size = 0;
    // Points into the caller's Node, so it is valid only while WriteCompoundFile runs.
    const std::string* data = nullptr;
    std::vector<uint32_t> kids;
};

// Shorter names come first, then names compare by code unit with only ASCII a-z folded to upper
// case; for example "z" precedes "abc", and "abc" precedes "ABD" because C is less than D. Equal
// names compare false both ways.
bool CfbLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return x < y;
    }
    return false;
}

// Little-endian writes into a string that must already span the written bytes; neither helper
// grows the string.
void Put16(std::string& b, size_t off, uint16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds n / unit up, e.g. Units(6000, 512) = 12; the result is truncated to 32 bits.
uint32_t Units(uint64_t n, uint32_t unit) { return static_cast<uint32_t>((n + unit - 1) / unit); }

// Balanced sibling tree over the sorted ids; returns its top.
uint32_t BuildTree(std::vector<Entry>& entries, const std::vector<uint32_t>& sorted, size_t lo, size_t hi) {
    // Takes the middle of [lo, hi) as the top and recurses on each half, so depth stays near log2
    // of the count; with four sorted ids the top is sorted[2], its left is sorted[1] with
    // sorted[0] below it, and its right is sorted[3]. An empty range yields kNone.
    if (lo >= hi) return kNone;
    const size_t mid = (lo + hi) / 2;
    const uint32_t id = sorted[mid];
    entries[id].left = BuildTree(entries, sorted, lo, mid);
    entries[id].right = BuildTree(entries, sorted, mid + 1, hi);
    return id;
}

}  // namespace

// Entries are 128 bytes, so a sector holds 4 in v3 and 32 in v4; id 5 in v3 lands in dirSectors[1]
// at byte 128 of that sector.
uint64_t Image::DirEntryOffset(uint32_t id) const {
    const uint32_t perSector = sectorSize / 128;
    return SectorOffset(dirSectors[id / perSector]) + (id % perSector) * 128;
}
// Same scheme for 4-byte FAT values: in v3, FAT entry 130 is the third value in fatSectors[1].
uint64_t Image::FatEntryOffset(uint32_t sector) const {
    const uint32_t perSector = sectorSize / 4;
    return SectorOffset(fatSectors[sector / perSector]) + (sector % perSector) * 4;
}
uint64_t Image::MiniFatEntryOffset(uint32_t miniSector) const {
    const uint32_t perSector = sectorSize / 4;
    return SectorOffset(miniFatSectors[miniSector / perSector]) + (miniSector % perSector) * 4;
}
// Reads the starting sector at offset 0x74 of the named entry; ids.at throws std::out_of_range for
// an unknown name.
uint32_t Image::StartOf(const std::u16string& name) const { return Get32(DirEntryOffset(ids.at(name)) + 0x74); }
uint32_t Image::Get32(uint64_t offset) const {
    uint32_t v = 0;
    // Builds the value from the highest-addressed byte down, so the bytes are read as
    // little-endian.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}
void Image::Put32(uint64_t offset, uint32_t value) { cfbtest::Put32(bytes, offset, value); }
// The low 32 bits go first, then the high 32 bits at offset + 4.
void Image::Put64(uint64_t offset, uint64_t value) {
    cfbtest::Put32(bytes, offset, static_cast<uint32_t>(value));
    cfbtest::Put32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

Image WriteCompoundFile(const std::vector<Node>& rootChildren, const Options& options) {
    Image img;
    // Any version other than 4 gives 512-byte sectors and a version 3 header.
    const bool v4 = options.version == 4;
    const uint32_t ss = v4 ? 4096 : 512;
    img.sectorSize = ss;

    // Directory entries in pre-order; each storage's children form a tree.
    std::vector<Entry> entries(1);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    // Entries are reached by index on every access because emplace_back can reallocate the vector
    // and leave an earlier reference dangling. A name that occurs twice anywhere in the tree
    // leaves ids holding the later id.
    std::function<void(uint32_t, const std::vector<Node>&)> add = [&](uint32_t parent, const std::vector<Node>& nodes) {
        for (const Node& n : nodes) {
            const uint32_t id = static_cast<uint32_t>(entries.size());
            entries.emplace_back();
            entries[id].name = n.name;
            entries[id].type = n.storage ? 1 : 2;
            entries[id].data = n.storage ? nullptr : &n.data;
            entries[id].size = n.storage ? 0 : n.data.size();
            entries[parent].kids.push_back(id);
            img.ids[n.name] = id;
            if (n.storage) add(id, n.children);
        }
    };
    add(0, rootChildren);
    // Each entry's child becomes the top of a tree over its kids sorted with CfbLess, or kNone
    // without kids. The vector no longer grows here, so the loop's references stay valid while
    // BuildTree writes left and right.
    for (Entry& e : entries) {
        std::vector<uint32_t> sorted = e.kids;
        std::sort(sorted.begin(), sorted.end(),
                  [&](uint32_t a, uint32_t b) { return CfbLess(entries[a].name, entries[b].name); });
        e.child = BuildTree(entries, sorted, 0, sorted.size());
    }

    // Sector contents and their FAT values.
    std::vector<std::string> sectors;
    std::vector<uint32_t> fat;
    // Appends count zero-padded sectors copied from successive ss-byte slices of data and chains
    // them in the FAT as first, first + 1, and so on, with kEnd on the last. It returns kEnd when
    // count is 0, so an empty stream or table gets no sectors.
    auto appendChain = [&](const std::string& data, uint32_t count) {
        const uint32_t first = static_cast<uint32_t>(sectors.size());
        for (uint32_t k = 0; k < count; ++k) {
            std::string s(ss, '\0');
            const size_t from = static_cast<size_t>(k) * ss;
            // replace removes exactly as many characters as it inserts, so s stays ss bytes long
            // and the tail after a short final slice stays zero.
            if (from < data.size()) s.replace(0, std::min<size_t>(ss, data.size() - from), data, from, ss);
            sectors.push_back(std::move(s));
            fat.push_back(k + 1 == count ? kEnd : first + k + 1);
        }
        return count == 0 ? kEnd : first;
    };

    std::string miniStream;
    std::vector<uint32_t> miniFat;
    for (size_t id = 1; id < entries.size(); ++id) {
        Entry& e = entries[id];
        if (e.type != 2 || e.size == 0) continue;
        // Streams of 4096 bytes or more, the cutoff also written at header offset 0x38, get
        // regular sectors. Smaller ones go into the mini stream in 64-byte mini sectors; for
        // example, 300 bytes take 5 mini sectors chained first through first + 4.
        if (e.size >= 4096) {
            e.start = appendChain(*e.data, Units(e.size, ss));
        } else {
            const uint32_t first = static_cast<uint32_t>(miniFat.size());
            const uint32_t count = Units(e.size, 64);
            for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 == count ? kEnd : first + k + 1);
            // Padding each stream to whole mini sectors keeps mini sector k at byte 64 * k of the
            // mini stream, which the mini FAT indices depend on.
            std::string padded = *e.data;
            padded.resize(static_cast<size_t>(count) * 64, '\0');
            miniStream += padded;
            e.start = first;
        }
    }
    // The root entry's start and size describe the mini stream container; with no mini streams its
    // chain is empty and the start is kEnd.
    entries[0].size = miniStream.size();
    entries[0].start = appendChain(miniStream, Units(miniStream.size(), ss));

    std::string miniFatBytes(miniFat.size() * 4, '\0');
    for (size_t k = 0; k < miniFat.size(); ++k) Put32(miniFatBytes, 4 * k, miniFat[k]);
    const uint32_t miniFatStart = appendChain(miniFatBytes, Units(miniFatBytes.size(), ss));
    for (uint32_t k = 0; k < Units(miniFatBytes.size(), ss); ++k) img.miniFatSectors.push_back(miniFatStart + k);

    // The directory is padded to whole sectors; slots past the last entry keep a zero name and
    // type and get kNone in left, right and child.
    std::string dir(static_cast<size_t>(Units(entries.size() * 128, ss)) * ss, '\0');
    for (size_t id = 0; id < dir.size() / 128; ++id) {
        const size_t o = id * 128;
        Put32(dir, o + 0x44, kNone);
        Put32(dir, o + 0x48, kNone);
        Put32(dir, o + 0x4C, kNone);
        if (id >= entries.size()) continue;
        const Entry& e = entries[id];
        for (size_t i = 0; i < e.name.size(); ++i) Put16(dir, o + 2 * i, e.name[i]);
        // The stored length counts bytes including the terminating zero unit, e.g. 22 for the
        // ten-unit root name.
        Put16(dir, o + 0x40, static_cast<uint16_t>((e.name.size() + 1) * 2));
        dir[o + 0x42] = static_cast<char>(e.type);
        dir[o + 0x43] = 1;  // black
        Put32(dir, o + 0x44, e.left);
        Put32(dir, o + 0x48, e.right);
        Put32(dir, o + 0x4C, e.child);
        Put32(dir, o + 0x74, e.start);
        // Only the low 32 bits of size are written; the upper half at 0x7C stays zero.
        Put32(dir, o + 0x78, static_cast<uint32_t>(e.size));
    }
    const uint32_t dirStart = appendChain(dir, Units(dir.size(), ss));
    for (uint32_t k = 0; k < Units(dir.size(), ss); ++k) img.dirSectors.push_back(dirStart + k);

    // FAT and DIFAT sectors: grow until the FAT covers every sector.
    const uint32_t perFat = ss / 4;
    const uint32_t perDifat = perFat - 1;
    uint32_t nFat = 1, nDifat = 0;
    // Seeks a fixed point, since new FAT and DIFAT sectors raise the total the FAT must cover. The
    // header lists 109 FAT sectors and each DIFAT sector lists perDifat more plus a link. For
    // Sample(3, 240), 16 earlier sectors give 241 FAT and 2 DIFAT sectors, then 243 and 2, which
    // is stable. The counts only grow, so the loop ends.
    for (;;) {
        const uint32_t total = static_cast<uint32_t>(sectors.size()) + nFat + nDifat;
        const uint32_t needFat = Units(total, perFat) + options.extraFatSectors;
        const uint32_t needDifat = needFat > 109 ? Units(needFat - 109, perDifat) : 0;
        if (needFat == nFat && needDifat == nDifat) break;
        nFat = std::max(nFat, needFat);
        nDifat = std::max(nDifat, needDifat);
    }
    const uint32_t fatStart = static_cast<uint32_t>(sectors.size());
    for (uint32_t k = 0; k < nFat; ++k) {
        img.fatSectors.push_back(fatStart + k);
        fat.push_back(kFatSect);
    }
    for (uint32_t k = 0; k < nDifat; ++k) {
        img.difatSectors.push_back(fatStart + nFat + k);
        fat.push_back(kDifSect);
    }
    // Slots past the last used sector are marked free, filling out the final FAT sector.
    fat.resize(static_cast<size_t>(nFat) * perFat, kNone);
    for (uint32_t k = 0; k < nFat; ++k) {
        std::string s(ss, '\0');
        for (uint32_t i = 0; i < perFat; ++i) Put32(s, 4 * i, fat[k * perFat + i]);
        sectors.push_back(std::move(s));
    }
    for (uint32_t k = 0; k < nDifat; ++k) {
        std::string s(ss, '\0');
        // DIFAT sector k lists FAT sectors from index 109 + k * perDifat; its last four bytes
        // (offset 508 in v3) link to the next DIFAT sector or hold kEnd.
        for (uint32_t i = 0; i < perDifat; ++i) {
            const uint32_t idx = 109 + k * perDifat + i;
            Put32(s, 4 * i, idx < nFat ? img.fatSectors[idx] : kNone);
        }
        Put32(s, 4 * perDifat, k + 1 < nDifat ? img.difatSectors[k + 1] : kEnd);
        sectors.push_back(std::move(s));
    }

    std::string header(ss, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = static_cast<char>(sig[i]);
    // Minor version, major version, the 0xFFFE byte-order mark, the sector shift (9 for 512, 12
    // for 4096) and a mini sector shift of 6 for 64 bytes.
    Put16(header, 0x18, 0x3E);
    Put16(header, 0x1A, v4 ? 4 : 3);
    Put16(header, 0x1C, 0xFFFE);
    Put16(header, 0x1E, v4 ? 12 : 9);
    Put16(header, 0x20, 6);
    // The directory sector count is written only for v4; v3 leaves it zero.
    if (v4) Put32(header, 0x28, static_cast<uint32_t>(img.dirSectors.size()));
    Put32(header, 0x2C, nFat);
    Put32(header, 0x30, dirStart);
    Put32(header, 0x38, 4096);
    Put32(header, 0x3C, miniFat.empty() ? kEnd : miniFatStart);
    Put32(header, 0x40, static_cast<uint32_t>(img.miniFatSectors.size()));
    Put32(header, 0x44, nDifat ? img.difatSectors[0] : kEnd);
    Put32(header, 0x48, nDifat);
    // The header holds the first 109 FAT sector numbers; any further ones sit in the DIFAT
    // sectors.
    for (uint32_t i = 0; i < 109; ++i) Put32(header, 0x4C + 4 * i, i < nFat ? img.fatSectors[i] : kNone);

    // The header fills a whole sector, which is why SectorOffset adds one sector to every index.
    img.bytes = header;
    for (const std::string& s : sectors) img.bytes += s;
    return img;
}

}  // namespace lorvane::cfbtest
