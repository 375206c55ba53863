// Reader of OLE compound files (structured storage), versions 3 and 4: the
// container of Word .doc and Excel .xls files. Read-only.
//
// Limits: every table is read from the file itself, so nothing grows past
// the file's own size; every chain walk visits a sector at most once; stream
// sizes are clamped to what their chains hold. Each failure is one
// StorageError (see storageerror.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/bytesource.h"
#include "platform/storage/directory.h"
#include "platform/storage/sectorchain.h"
#include "platform/storage/storageerror.h"
#include "platform/storage/stream.h"

namespace lorvane::platform::storage {

struct DirectoryEntry {
    uint32_t id = 0;
    std::u16string name;
    bool isStorage = false;
    // The size the directory declares (clamped only when the stream opens).
    uint64_t size = 0;
};

class CompoundFile {
public:
    static constexpr uint32_t kRootId = 0;

    // True when `bytes` starts with the 8-byte compound-file signature.
    static bool HasSignature(std::string_view bytes);
    // True when the file can be opened and starts with the signature.
    static bool IsCompoundFile(const std::string& path);

    // Both parse the header and the directory and throw StorageError.
    explicit CompoundFile(const std::string& path);
    explicit CompoundFile(std::shared_ptr<const ByteSource> source);

    int MajorVersion() const { return major_; }
    uint32_t SectorSize() const { return sectorSize_; }

    // The elements of the root storage (or of `storage`) in storage order.
    std::vector<DirectoryEntry> RootEntries() const { return Children(kRootId); }
    std::vector<DirectoryEntry> Children(uint32_t storageId) const;

    // A root element by name, compared without regard to ASCII case.
    std::optional<DirectoryEntry> FindRootEntry(std::u16string_view name) const;

    // Throws StreamNotFound for a storage, BadSectorChain/SectorChainCycle
    // for a damaged chain. The stream keeps the file open by itself.
    Stream OpenStream(const DirectoryEntry& entry) const;
    // A root stream by name (as FindRootEntry); StreamNotFound when absent.
    Stream OpenStream(std::u16string_view name) const;

private:
    void ReadHeaderAndTables();
    void ReadMiniTables();
    std::vector<uint32_t> ReadTableSectors(const std::vector<uint32_t>& sectors) const;
    void ReadSector(uint32_t sector, unsigned char* buffer) const;
    DirectoryEntry MakeEntry(uint32_t id) const;

    std::shared_ptr<const ByteSource> source_;
    int major_ = 3;
    uint32_t sectorSize_ = 512;
    uint32_t fileSectors_ = 0;
    std::vector<uint32_t> fat_;
    uint32_t fatValid_ = 0;
    uint32_t firstMiniFatSector_ = kEndOfChain;
    std::vector<RawEntry> entries_;
    // The mini stream and its table are built when the file opens, but a
    // failure there only fails the streams that live in them.
    std::shared_ptr<const Stream> miniStream_;
    std::vector<uint32_t> miniFat_;
    uint32_t miniValid_ = 0;
    std::optional<StorageError> miniError_;
};

}  // namespace lorvane::platform::storage
