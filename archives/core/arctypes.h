// The enumerations every archive component shares: archive kinds, ZIP header
// kinds and the small setting types.
#pragma once

#include <cstdint>

namespace lorvane::archives {

// Kinds of archive the type detection tells apart. The *Exe values are
// self-extracting programs holding an archive of that kind; atZipDS is a ZIP
// set spanned over removable disks, atZipMV one split into volume files.
// The order is part of the interface (settings and tests compare ordinals).
enum class TArcType : uint8_t {
    atNA,
    atUnsupported,
    atFileOpenErr,
    atUnknown,
    atAce,
    atAceExe,
    atArc,
    atArcExe,
    atArj,
    atArjExe,
    atBh,
    atBhExe,
    atCab,
    atCabExe,
    atGZip,
    atHA,
    atJar,
    atJarExe,
    atLha,
    atLhaExe,
    atLzh,
    atLzhExe,
    atMsGZ,
    atPak,
    atPakExe,
    atRar,
    atRarExe,
    atTar,
    atTarGZip,
    atUUE,
    atZip,
    atZipExe,
    atZipDS,
    atZipMV,
    atZoo
};

// False for the values that say "no archive": atNA, atUnsupported,
// atFileOpenErr and atUnknown.
bool IsArchiveType(TArcType value);

// True for the kinds whose member data uses the traditional PKWARE cipher.
bool IsPkwareCipherType(TArcType value);

// The ZIP records: local header, central header, end record, ZIP64 locator,
// ZIP64 end record, none.
enum class THeaderType : uint8_t { htLocal, htCentral, htEnding, htLocator, htEnding64, htNone };

// A set of THeaderType.
class THeaderTypeState {
public:
    THeaderTypeState() = default;
    static THeaderTypeState Only(THeaderType t) {
        THeaderTypeState s;
        s.Add(t);
        return s;
    }
    void Add(THeaderType t) { bits_ = static_cast<uint8_t>(bits_ | Bit(t)); }
    void Remove(THeaderType t) { bits_ = static_cast<uint8_t>(bits_ & ~Bit(t)); }
    bool Has(THeaderType t) const { return (bits_ & Bit(t)) != 0; }
    bool Empty() const { return bits_ == 0; }
    void Clear() { bits_ = 0; }
    bool operator==(const THeaderTypeState& o) const { return bits_ == o.bits_; }
    bool operator!=(const THeaderTypeState& o) const { return bits_ != o.bits_; }

private:
    static uint8_t Bit(THeaderType t) { return static_cast<uint8_t>(1u << static_cast<unsigned>(t)); }
    uint8_t bits_ = 0;
};

// Processor hint handed to the cabinet layer as its ordinal minus 1.
enum class TCpuType : uint8_t { cptAuto, cpt80286, cpt80386, cpt80486 };

enum class TOverwriteMode : uint8_t { omOverwrite, omSkip };

// Date stamp of output files: the member's own, the current time, or the
// newest member date of the archive.
enum class TDateAttribute : uint8_t { daFileDate, daSysDate, daMaxFileDate };

}  // namespace lorvane::archives
