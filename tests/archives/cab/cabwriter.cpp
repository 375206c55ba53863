/*
 * Builds stored, uncompressed cabinet files byte by byte for the tests. StoredCabinet and
 * StoredSet first turn their input into one Layout per cabinet: the file records with their
 * offsets in a folder, and each folder's data blocks. Serialize then writes a Layout as a header,
 * a folder table, the file records and the blocks. StoredSet cuts one shared data stream into
 * blocks, splits blocks at cabinet ends and marks files that run across cabinets with continuation
 * folder indexes. Records hold pointers to the caller's File objects, so those must outlive the
 * Layout that Serialize reads.
 */
#include "tests/archives/cab/cabwriter.h"

#include <stdexcept>

namespace lorvane::cabtest {
namespace {

// Folder indexes that mark a record as continued from the previous cabinet, into the next, or
// both; StoredSet picks one from where the file's blocks begin and end.
constexpr uint16_t kFromPrev = 0xFFFD;
constexpr uint16_t kToNext = 0xFFFE;
constexpr uint16_t kPrevAndNext = 0xFFFF;

// Little-endian: 0x1234 appends 0x34 then 0x12.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Overwrites four bytes in place, for fields known only later; bytes at through at+3 must already
// exist.
void Set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The cabinet checksum: little-endian 32-bit words XORed, with a last
// partial word taken most significant byte first.
uint32_t Checksum(const std::string& bytes, uint32_t seed) {
    // Example: for bytes 01 02 03 04 05 06 the word 0x04030201 is XORed in, and the two left over
    // give last = 0x0506.
    uint32_t sum = seed;
    size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        sum ^= word;
    }
    uint32_t last = 0;
    for (; at < bytes.size(); ++at) last = (last << 8) | static_cast<uint8_t>(bytes[at]);
    return sum ^ last;
}

// A file record: its file, its start in its folder's uncompressed data, and the folder index or a
// continuation mark.
struct Record {
    const File* file;
    uint32_t offset;
    uint16_t folder;
};

struct Block {
    std::string data;
    uint16_t uncompressed;  // 0 for a part that goes on in the next cabinet
};

struct Layout {
    std::vector<Record> files;
    std::vector<std::vector<Block>> folders;
    uint16_t setId = 0, index = 0;
    std::string prevName, nextName;
    bool checksums = false;
    // An index into all block data of this cabinet taken end to end; nullopt leaves every block as
    // given.
    std::optional<size_t> damagedByte;
};

std::string Serialize(const Layout& l) {
    // Bit 1 marks a previous cabinet name and bit 2 a next one, each set only when its name is not
    // empty.
    uint16_t flags = static_cast<uint16_t>((l.prevName.empty() ? 0 : 1) | (l.nextName.empty() ? 0 : 2));
    std::string head = "MSCF";
    Put32(head, 0);
    Put32(head, 0);  // size, set below
    Put32(head, 0);
    Put32(head, 0);  // first file record, set below
    Put32(head, 0);
    // Format version, minor 3 then major 1.
    head += '\x03';
    head += '\x01';
    Put16(head, static_cast<uint16_t>(l.folders.size()));
    Put16(head, static_cast<uint16_t>(l.files.size()));
    Put16(head, flags);
    Put16(head, l.setId);
    Put16(head, l.index);
    // Each neighbour name is followed by a disk name, both NUL-terminated.
    if (flags & 1) head += l.prevName + '\0' + "disk" + '\0';
    if (flags & 2) head += l.nextName + '\0' + "disk" + '\0';
    const size_t foldersAt = head.size();
    // Eight zero bytes per folder, filled in below once each folder's first block offset is known.
    head += std::string(8 * l.folders.size(), '\0');
    // The file records start right after the folder table, so their offset is known once its space
    // is reserved.
    Set32(head, 16, static_cast<uint32_t>(head.size()));
    for (const Record& r : l.files) {
        Put32(head, static_cast<uint32_t>(r.file->data.size()));
        Put32(head, r.offset);
        Put16(head, r.folder);
        Put16(head, r.file->date);
        Put16(head, r.file->time);
        Put16(head, r.file->attribs);
        head += r.file->name + '\0';
    }
    size_t dataSeen = 0;
    for (size_t f = 0; f < l.folders.size(); ++f) {
        std::string entry;
        // The entry points at the current end, where the folder's first block is about to go, and
        // records its block count and compression type 0.
        Put32(entry, static_cast<uint32_t>(head.size()));
        Put16(entry, static_cast<uint16_t>(l.folders[f].size()));
        Put16(entry, 0);  // stored
        head.replace(foldersAt + 8 * f, 8, entry);
        for (const Block& b : l.folders[f]) {
            std::string sizes;
            Put16(sizes, static_cast<uint16_t>(b.data.size()));
            Put16(sizes, b.uncompressed);
            // The data's checksum seeds the checksum of the two size fields; with checksums off
            // the field is 0.
            Put32(head, l.checksums ? Checksum(sizes, Checksum(b.data, 0)) : 0);
            head += sizes;
            std::string data = b.data;
            // The damage comes after the checksum is taken, so a checksummed block no longer
            // matches; dataSeen maps the cabinet-wide index into this block.
            if (l.damagedByte && *l.damagedByte >= dataSeen && *l.damagedByte - dataSeen < data.size())
                data[*l.damagedByte - dataSeen] ^= 0x5A;
            dataSeen += data.size();
            head += data;
        }
    }
    // The total size is written last, once all blocks are in.
    Set32(head, 8, static_cast<uint32_t>(head.size()));
    return head;
}

// A folder that ends where it starts: its files and blocks.
void AddWholeFolder(Layout& l, const std::vector<File>& files, size_t blockSize) {
    const auto index = static_cast<uint16_t>(l.folders.size());
    std::string data;
    for (const File& f : files) {
        // A file's offset is the folder data before it, so files of 5 and 7 bytes get 0 and 5.
        l.files.push_back({&f, static_cast<uint32_t>(data.size()), index});
        data += f.data;
    }
    std::vector<Block> blocks;
    // The last block may be shorter; each block is complete, so its uncompressed size is its
    // length.
    for (size_t at = 0; at < data.size(); at += blockSize) {
        std::string part = data.substr(at, blockSize);
        blocks.push_back({part, static_cast<uint16_t>(part.size())});
    }
    // A folder without data still gets one empty block.
    if (blocks.empty()) blocks.push_back({"", 0});
    l.folders.push_back(blocks);
}

}  // namespace

File MakeFile(std::string name, std::string data) {
    File f;
    f.name = std::move(name);
    f.data = std::move(data);
    return f;
}

std::string StoredCabinet(const Cabinet& cabinet) {
    Layout l;
    l.setId = cabinet.setId;
    l.index = cabinet.index;
    l.prevName = cabinet.prevName;
    l.nextName = cabinet.nextName;
    l.checksums = cabinet.checksums;
    l.damagedByte = cabinet.damagedByte;
    for (const auto& folder : cabinet.folders) AddWholeFolder(l, folder, cabinet.blockSize);
    return Serialize(l);
}

std::vector<std::string> StoredSet(const SpanningSet& set) {
    std::string data;
    std::vector<uint32_t> offsets;
    for (const File& f : set.spanning) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        data += f.data;
    }
    // Rounded up: 4227 bytes at 1700 per cabinet need 3; no data still gives one cabinet.
    const size_t cabinets = data.empty() ? 1 : (data.size() + set.bytesPerCabinet - 1) / set.bytesPerCabinet;
    if (cabinets > set.names.size()) throw std::logic_error("StoredSet: too few cabinet names");

    // Block j covers data [j*bs, ...); its bytes sit in cabinets first..last.
    const size_t blockCount = (data.size() + set.blockSize - 1) / set.blockSize;
    auto cabinetOf = [&](size_t byte) { return byte / set.bytesPerCabinet; };
    // Example: block 1 covers bytes 1000 to 1999, so blockFirst is 1000/1700 = 0 and blockLast is
    // 1999/1700 = 1.
    auto blockFirst = [&](size_t j) { return cabinetOf(j * set.blockSize); };
    auto blockLast = [&](size_t j) {
        size_t end = std::min(data.size(), (j + 1) * set.blockSize);
        return cabinetOf(end - 1);
    };

    std::vector<Layout> layouts(cabinets);
    for (size_t c = 0; c < cabinets; ++c) {
        Layout& l = layouts[c];
        l.setId = set.setId;
        l.index = static_cast<uint16_t>(c);
        if (c > 0) l.prevName = set.names[c - 1];
        if (c + 1 < cabinets) l.nextName = set.names[c + 1];
        // Only the first cabinet gets the head folder, placed before the spanning folder.
        if (c == 0 && !set.head.empty()) AddWholeFolder(l, set.head, set.blockSize);
    }
    // The spanning folder is folder 1 in the first cabinet when a head folder precedes it, else
    // folder 0.
    const auto spanningIndex = [&](size_t c) { return static_cast<uint16_t>(c == 0 && !set.head.empty() ? 1 : 0); };
    // The tail is added only after the blocks, so back() below is always the spanning folder.
    for (size_t c = 0; c < cabinets; ++c) layouts[c].folders.emplace_back();
    for (size_t j = 0; j < blockCount; ++j) {
        const size_t begin = j * set.blockSize;
        const size_t end = std::min(data.size(), begin + set.blockSize);
        for (size_t c = blockFirst(j); c <= blockLast(j); ++c) {
            size_t from = std::max(begin, c * set.bytesPerCabinet);
            size_t to = std::min(end, (c + 1) * set.bytesPerCabinet);
            // Only a block's last piece carries its size: block 1 goes out as 1000..1699 with 0 in
            // cabinet 0 and 1700..1999 with 1000 in cabinet 1.
            uint16_t unc = c == blockLast(j) ? static_cast<uint16_t>(end - begin) : 0;
            layouts[c].folders.back().push_back({data.substr(from, to - from), unc});
        }
    }
    for (size_t i = 0; i < set.spanning.size(); ++i) {
        const File& f = set.spanning[i];
        // An empty file takes the block at its offset, held to the last block: at offset 2000 of
        // 2000 bytes it gets block 1, not 2.
        size_t first = f.data.empty() ? std::min(blockCount ? blockCount - 1 : 0, offsets[i] / set.blockSize)
                                      : offsets[i] / set.blockSize;
        size_t last = f.data.empty() ? first : (offsets[i] + f.data.size() - 1) / set.blockSize;
        size_t from = blockCount ? blockFirst(first) : 0;
        size_t to = blockCount ? blockLast(last) : 0;
        // The file is listed in each cabinet holding part of its blocks: 4200 bytes from offset 0
        // get to-next, prev-and-next and from-prev in cabinets 0 to 2.
        for (size_t c = from; c <= to; ++c) {
            uint16_t folder;
            // When all its blocks sit in one cabinet the record gets the spanning folder's plain
            // index.
            if (from == to) folder = spanningIndex(c);
            else if (c == from) folder = kToNext;
            else if (c == to) folder = kFromPrev;
            else folder = kPrevAndNext;
            layouts[c].files.push_back({&f, offsets[i], folder});
        }
    }
    // The tail becomes the last cabinet's final folder.
    if (!set.tail.empty()) AddWholeFolder(layouts.back(), set.tail, set.blockSize);
    std::vector<std::string> out;
    for (const Layout& l : layouts) out.push_back(Serialize(l));
    return out;
}

}  // namespace lorvane::cabtest
