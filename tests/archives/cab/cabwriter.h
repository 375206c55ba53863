// Writes small stored cabinets and cabinet sets whose one folder runs
// across cabinets, the way cabinet makers split them: a data block cut by a
// cabinet's end goes on in the next one, and every file is listed in each
// cabinet that holds part of its blocks, marked as running on from or into
// its neighbours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::cabtest {

struct File {
    std::string name;  // raw bytes
    std::string data;
    uint16_t attribs = 0x20;
    uint16_t date = 0x5A8C;  // 2025-04-12
    uint16_t time = 0x6B2E;  // 13:25:28
};

File MakeFile(std::string name, std::string data);

struct Cabinet {
    std::vector<std::vector<File>> folders;  // each folder's files, in order
    uint16_t setId = 1234;
    uint16_t index = 0;
    std::string prevName, nextName;
    size_t blockSize = 32768;
    // Data blocks carry their checksums; without them a changed byte of a
    // stored block goes unseen.
    bool checksums = false;
    // Byte n of the cabinet's data (its folders' data in order) is changed
    // after its block's checksum is taken: a corrupt data block.
    std::optional<size_t> damagedByte;
};

// One cabinet whose folders all end inside it (only the neighbour names
// are written as given).
std::string StoredCabinet(const Cabinet& cabinet);

struct SpanningSet {
    std::vector<std::string> names;  // one per cabinet
    std::vector<File> head;          // a folder of its own at the start of the first cabinet
    std::vector<File> spanning;      // the folder that runs across the cabinets
    std::vector<File> tail;          // a folder of its own at the end of the last cabinet
    size_t blockSize = 1000;
    // Of the spanning folder's data. Cabinet makers fill a cabinet to its
    // size and so cut a data block at its end; libmspack relies on that.
    size_t bytesPerCabinet = 1700;
    uint16_t setId = 4321;
};

// The cabinets of the set, in order; as many as the spanning data needs
// (names beyond that are not used, too few names is a test's mistake).
std::vector<std::string> StoredSet(const SpanningSet& set);

}  // namespace lorvane::cabtest
