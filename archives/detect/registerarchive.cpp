/*
 * Decides which archive kind a file holds by reading its bytes. DetectArcType resets the detection
 * state, reads the first 32767 bytes and sends files that start with "MZ" to the program-file path
 * (fixed self-extractor offsets, the end of the program image, the ZIP directory search, then a
 * signature scan from 17000) and the rest to the other-file path (leading signature, ACE mark,
 * uuencode, tar, ZIP directory, then a scan from 0). Steps write archiveStart_ and zip_ as they
 * go, so a later step replaces what an earlier one left. The ZIP directory search runs through the
 * component's own cipher and header key, and its results stay in zip_.
 */
#include "archives/detect/registerarchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/diskmanager.h"
#include "archives/core/paths.h"

namespace lorvane::archives {
namespace {

// The head read is one byte shorter than its zero-filled buffer, so the buffer ends in at least
// one zero byte; a scan block is 32768 bytes.
constexpr int kHeadBytes = 32767;
constexpr int64_t kScanBlock = 32768;

// Reads exactly count bytes at pos, false for a position outside the file or a short read.
// Comparing count with size - pos rather than pos + count with size keeps the test from
// overflowing; e.g. size 100, pos 98, count 4 fails before any seek.
bool ReadAt(TStream32& s, int64_t size, int64_t pos, uint8_t* out, size_t count) {
    if (pos < 0 || pos > size || static_cast<int64_t>(count) > size - pos) return false;
    if (s.Seek(pos, soFromBeginning) != pos) return false;
    return s.ReadFully(out, static_cast<int>(count)) == static_cast<int>(count);
}

bool Is(const uint8_t* p, const char* text, size_t n) { return std::memcmp(p, text, n) == 0; }

bool IsZipFamily(TArcType t) {
    return t == TArcType::atZip || t == TArcType::atZipExe || t == TArcType::atJar || t == TArcType::atJarExe;
}

// The mark is the text "**ACE**" at offset 7, so the head must hold at least 7 + 7 = 14 bytes.
bool HasAceMark(const uint8_t* buf, int n) { return n >= 14 && Is(buf + 7, "**ACE**", 7); }

// The extension, dot included, after the last dot of the file-name part, lowered for ASCII letters
// only; e.g. "Lib.Tar.JAR" gives ".jar", and a name with no dot gives an empty string.
std::string LowerExtension(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

// Digits count wherever they stand, so "12 3" reads as 1*64 + 2*8 + 3 = 83, and a text with no
// digit reads as 0.
int64_t OctalToInt(const uint8_t* text, size_t length) {
    int64_t v = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= '0' && text[i] <= '7') v = v * 8 + (text[i] - '0');
    return v;
}

// A missing file clears the path; a file that exists but cannot be opened keeps its path and gets
// atNA, where SetArcType would give atFileOpenErr. The stream closes when the method returns.
void TRegisterArchive::SetArchiveFile(const std::string& value) {
    if (!FileExists(value)) {
        arcType_ = TArcType::atNA;
        archiveFile_.clear();
        return;
    }
    archiveFile_ = value;
    TFileStream32 stream(value, fmOpenRead | fmShareDenyNone);
    arcType_ = stream.Handle() < 0 ? TArcType::atNA : DetectArcType(&stream);
}

void TRegisterArchive::SetArcType(TArcType) {
    if (archiveFile_.empty()) return;
    TFileStream32 stream(archiveFile_, fmOpenRead | fmShareDenyWrite);
    arcType_ = stream.Handle() < 0 ? TArcType::atFileOpenErr : DetectArcType(&stream);
}

// Only ever raises headersEnciphered_; DetectArcType clears it before each detection, so an
// enciphered record met by any step of one detection stays reported.
int64_t TRegisterArchive::ScanZipEnd(TStream32& stream) {
    zip_ = archives::ScanZipEnd(stream, cipher_, headerKey_);
    if (zip_.enciphered) headersEnciphered_ = true;
    return zip_.start;
}

TArcType TRegisterArchive::DetectArcType(TStream32* stream) {
    TArcType t = TArcType::atNA;
    if (!stream) return t;
    try {
        // Every result of an earlier detection is cleared first, so no value from a previous file
        // survives into this one.
        archiveStart_ = -1;
        zip_ = TZipDirectory{};
        headersEnciphered_ = false;
        // The size is taken once; ReadAt and the probes below bound their reads by it.
        archiveSize_ = stream->Size();
        if (archiveSize_ <= 19) return TArcType::atNA;
        std::vector<uint8_t> buf(kHeadBytes + 1, 0);
        if (stream->Seek(0, soFromBeginning) != 0) return t;
        // At most 32767 bytes, fewer for a short file; n is what came, and the probes look only
        // inside buf[0..n).
        const int n = stream->ReadFully(buf.data(), kHeadBytes);
        t = n >= 2 && buf[0] == 'M' && buf[1] == 'Z' ? DetectProgramFile(*stream, buf.data(), n)
                                                     : DetectOtherFile(*stream, buf.data(), n);
        if (IsArchiveType(t)) {
            // A step that found a kind but set no start leaves -1, which becomes 0: the archive
            // starts at the file's first byte.
            if (archiveStart_ == -1) archiveStart_ = 0;
            // Only a plain ZIP is renamed by its extension; e.g. "app.JAR" found as atZip becomes
            // atJar, while a self-extractor stays atZipExe.
            if (t == TArcType::atZip && LowerExtension(archiveFile_) == ".jar") t = TArcType::atJar;
        }
        // Records enciphered with a key nobody gave us cannot be listed; the
        // extraction run says so instead of listing nothing.
        const bool zipKind = IsZipFamily(t) || t == TArcType::atZipDS || t == TArcType::atZipMV;
        // The first test reads the signature at the archive start (0 while the start is still -1),
        // the second the first local header the directory search copied.
        if (zipKind && !headerKey_) {
            uint8_t sig[4];
            bool enc = false;
            if (ReadAt(*stream, archiveSize_, std::max<int64_t>(archiveStart_, 0), sig, 4)) {
                const uint32_t v = Le32(sig);
                if (ClassifyZipSignature(v, THeaderType::htLocal, enc) != THeaderType::htNone && enc)
                    headersEnciphered_ = true;
                if (ClassifyZipSignature(v, THeaderType::htCentral, enc) != THeaderType::htNone && enc)
                    headersEnciphered_ = true;
            }
            if (zip_.found.Has(THeaderType::htLocal) &&
                ClassifyZipSignature(Le32(zip_.firstLocal.data()), THeaderType::htLocal, enc) != THeaderType::htNone &&
                enc)
                headersEnciphered_ = true;
        }
    } catch (...) {
        // The kind found so far stands.
    }
    return t;
}

TArcType TRegisterArchive::DetectProgramFile(TStream32& s, const uint8_t* buf, int n) {
    TArcType t = ProbeSfxOffsets(s);
    if (IsArchiveType(t)) {
        // The directory search runs here for its results in zip_, and the start becomes the
        // position it answers.
        archiveStart_ = ScanZipEnd(s);
        return t;
    }
    // A program file's string resources can name where its archive starts;
    // this system has no loader for them, so that kind of self-extractor is
    // found, if at all, by the later steps.
    if (n >= 6) {
        // The end of the program image from its header: bytes 4..5 count 512-byte pages and bytes
        // 2..3 the bytes used in the last one; e.g. 3 pages with 100 in the last give (3 - 1) *
        // 512 + 100 = 1124.
        int64_t e = (static_cast<int64_t>(Le16(buf + 4)) - 1) * 512 + Le16(buf + 2);
        uint8_t b[4];
        if (e > 0 && e + 4 < archiveSize_ && ReadAt(s, archiveSize_, e, b, 4)) {
            // When the bytes at e + 2 are the pair SignatureToArcType takes for ARJ, the start
            // moves 2 on to them.
            if (b[2] == 0x60 && b[3] == 0xEA) e += 2;
            archiveStart_ = e;
            // A local header at the image end is left to the later steps.
            if (e + 4 < archiveSize_ && ReadAt(s, archiveSize_, e, b, 4) && !Is(b, "PK\x03\x04", 4)) {
                t = SignatureToArcType(TSignatureVariant::svSelfExtractor, b, s);
                if (IsArchiveType(t)) return t;
            }
        }
    }
    if (!IsArchiveType(t)) {
        // A directory found past the first byte makes the file a ZIP self-extractor; a position of
        // 0 does not count.
        archiveStart_ = ScanZipEnd(s);
        if (archiveStart_ > 0) t = TArcType::atZipExe;
    }
    if (!IsArchiveType(t)) archiveStart_ = ScanForSignature(s, 17000, t);
    return t;
}

TArcType TRegisterArchive::DetectOtherFile(TStream32& s, const uint8_t* buf, int n) {
    int z = 0;
    while (z < n && buf[z] == 0) ++z;
    // Leading zero bytes are passed over; after at least one of them, "-l" at offsets 130..131 is
    // read as an LHA header starting at 128, two bytes before the mark, which needs more than 132
    // bytes after the zeros.
    if (z > 0 && n - z > 132 && buf[130] == '-' && buf[131] == 'l') {
        archiveStart_ = 128;
        return TArcType::atLha;
    }
    // The signature is read at the first non-zero byte and needs 4 bytes there.
    TArcType t = z + 4 <= n ? SignatureToArcType(TSignatureVariant::svPlain, buf + z, s) : TArcType::atNA;
    switch (t) {
        // These two kinds end detection at once, skipping every fallback below.
        case TArcType::atFileOpenErr:
        case TArcType::atUnknown: return t;
        case TArcType::atZip:
        case TArcType::atZipExe:
        case TArcType::atJar:
        case TArcType::atJarExe:
            archiveStart_ = ScanZipEnd(s);
            if (!zip_.found.Has(THeaderType::htLocal) && archiveStart_ == 0) {
                // No directory: read the members one local header after another.
                archiveStart_ = z;
                zip_.found.Add(THeaderType::htLocal);
            }
            break;
        case TArcType::atZipDS:
        case TArcType::atZipMV:
            archiveStart_ = ScanZipEnd(s);
            // A spanned or multi-volume set whose directory search found nothing is still read by
            // its local headers.
            if (zip_.found.Empty()) zip_.found = THeaderTypeState::Only(THeaderType::htLocal);
            break;
        case TArcType::atNA: break;
        default:
            // Any other recognised kind gives way to an ACE mark at offset 7.
            if (HasAceMark(buf, n)) t = TArcType::atAce;
            break;
    }
    // Fallbacks in order: ACE mark, uuencode, tar, a ZIP directory anywhere, then a scan from the
    // start; the first that names a kind ends the path.
    if (!IsArchiveType(t)) {
        if (HasAceMark(buf, n)) return TArcType::atAce;
        t = IsUueFile(s);
        if (t == TArcType::atUUE) return t;
        t = IsTarFile(s);
        if (t == TArcType::atTar) return t;
        archiveStart_ = ScanZipEnd(s);
        // A directory on disk 0 is a plain ZIP; one on another disk is a spanned or multi-volume
        // part, told apart by the volume label.
        if (archiveStart_ > 0) t = zip_.thisDisk == 0 ? TArcType::atZip : CheckSpanVolumeLabel();
        else archiveStart_ = ScanForSignature(s, 0, t);
    }
    return t;
}

// Four-byte signatures are checked before two-byte ones, so the four-byte mark starting B7 DF
// makes a plain file atArc although its first two bytes alone would give atArcExe. Kinds without a
// self-extractor form answer atUnsupported for svSelfExtractor. v must hold 4 readable bytes.
TArcType TRegisterArchive::SignatureToArcType(TSignatureVariant variant, const uint8_t* v, TStream32& s) {
    const bool plain = variant == TSignatureVariant::svPlain;
    const auto two = [&](uint8_t a, uint8_t b) { return v[0] == a && v[1] == b; };
    // Checked before the 'P' range below, which would otherwise take it for a ZIP.
    if (Is(v, "PKG5", 4)) return TArcType::atUnknown;
    if (Is(v, "\x13\x5D\x65\x8C", 4)) return plain ? TArcType::atMsGZ : TArcType::atUnsupported;
    if (Is(v, "BH\x05\x07", 4)) return plain ? TArcType::atBh : TArcType::atBhExe;
    if (Is(v, "Rar!", 4)) return plain ? TArcType::atRar : TArcType::atRarExe;
    if (Is(v, "MSCF", 4)) return plain ? TArcType::atCab : TArcType::atCabExe;
    if (Is(v, "\xB7\xDF\x54\x57", 4)) {
        if (plain) return TArcType::atArc;
        archiveStart_ = 7716;
        return TArcType::atArcExe;
    }
    // "-l" in bytes 2..3 marks an LHA header whatever its first two bytes hold.
    if (v[2] == '-' && v[3] == 'l') return plain ? TArcType::atLha : TArcType::atLhaExe;
    // Any first pair from "PK" to "PN" counts; the next two bytes pick the kind.
    if (v[0] == 'P' && v[1] >= 'K' && v[1] <= 'N') {
        // A file that starts with a central header is a split part: the kind comes from the volume
        // label, and the directory search runs only for its results in zip_.
        if (v[2] == 0x01 && v[3] == 0x02) {
            const TArcType t = CheckSpanVolumeLabel();
            ScanZipEnd(s);
            return t;
        }
        if (v[2] == 0x07 && v[3] == 0x08) return CheckSpanVolumeLabel();
        if ((v[2] == 0x47 && v[3] == 0x34) || (v[2] == 0x43 && v[3] == 0x49)) return TArcType::atNA;
        return plain ? TArcType::atZip : TArcType::atZipExe;
    }
    if (two('H', 'A')) return plain ? TArcType::atHA : TArcType::atUnsupported;
    if (two(0x1F, 0x1E) || two(0x25, 0x21) || two(0x1F, 0x8B) || two(0x1F, 0x9D) || two(0x1F, 0x9E) || two(0x1F, 0xA0))
        return plain ? TArcType::atGZip : TArcType::atUnsupported;
    if (two(0x60, 0xEA)) return plain ? TArcType::atArj : TArcType::atArjExe;
    if (two('Z', 'O')) return plain ? TArcType::atZoo : TArcType::atUnsupported;
    if (two(0x1A, 0x0A) || two(0x1A, 0x0B)) return plain ? TArcType::atPak : TArcType::atPakExe;
    if (two(0x1A, 0x1E) || two(0x1A, 0x02)) return plain ? TArcType::atArc : TArcType::atUnsupported;
    if (two(0x1A, 0x08) || two(0x1A, 0x09)) return plain ? TArcType::atArc : TArcType::atArcExe;
    if (two(0xB7, 0x92) || two(0xB7, 0xDF)) {
        archiveStart_ = 7716;
        return TArcType::atArcExe;
    }
    return TArcType::atNA;
}

// The label's first word, upper-cased, decides: e.g. "pkback# 001" gives "PKBACK#" and atZipDS;
// any other label, or a drive that is not removable, gives atZipMV. A path whose drive cannot be
// checked gives atNA.
TArcType TRegisterArchive::CheckSpanVolumeLabel() {
    TDiskManager drive;
    if (!drive.CheckPathDrive(archiveFile_, {}, {}, {})) return TArcType::atNA;
    if (drive.DriveType != TDiskManager::dtRemovable) return TArcType::atZipMV;
    std::string label = drive.VolumeLabel.substr(0, drive.VolumeLabel.find(' '));
    for (char& c : label)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return label == "PKBACK#" ? TArcType::atZipDS : TArcType::atZipMV;
}

// Offsets are tried in rising order, so the first one too near the end of the file, or a failed
// read, stops the loop; an ARC or PAK mark at one of them sets the start there.
TArcType TRegisterArchive::ProbeSfxOffsets(TStream32& s) {
    static const int64_t kOffsets[] = {6674, 6867, 7716, 8601, 13138};
    uint8_t b[6];
    for (int64_t off : kOffsets) {
        if (archiveSize_ <= off + 2) break;
        if (!ReadAt(s, archiveSize_, off, b, 2)) break;
        if (b[0] == 0x1A && (b[1] == 0x08 || b[1] == 0x09)) {
            archiveStart_ = off;
            return TArcType::atArcExe;
        }
        if (b[0] == 0x1A && (b[1] == 0x0A || b[1] == 0x0B)) {
            archiveStart_ = off;
            return TArcType::atPakExe;
        }
    }
    // An LHA method mark "-lh?-" read at 1947 puts the header start two bytes earlier, at 1945.
    if (archiveSize_ > 1949 && ReadAt(s, archiveSize_, 1947, b, 6) && Is(b, "-lh", 3) && b[4] == '-') {
        archiveStart_ = 1945;
        return TArcType::atLhaExe;
    }
    // Then a local header at either of two fixed offsets makes a ZIP self-extractor that starts
    // there.
    for (int64_t off : {int64_t{7612}, int64_t{25661}}) {
        if (archiveSize_ > off + 4 && ReadAt(s, archiveSize_, off, b, 4) && Is(b, "PK\x03\x04", 4)) {
            archiveStart_ = off;
            return TArcType::atZipExe;
        }
    }
    return TArcType::atNA;
}

// Scans up to 11 blocks of 32768 bytes from start, byte by byte, and answers the file position of
// the first mark found past position 0, with its kind in t; 0 means none, though t keeps the kind
// of a hit at 0. Each test reads only inside the current block, as fits checks.
int64_t TRegisterArchive::ScanForSignature(TStream32& s, int64_t start, TArcType& t) {
    t = TArcType::atNA;
    // A start at or past the end answers 0 with t atNA.
    if (start >= archiveSize_) return 0;
    try {
        std::vector<uint8_t> blk(static_cast<size_t>(kScanBlock));
        for (int64_t b = 0; b < 11; ++b) {
            const int64_t blockPos = start + b * kScanBlock;
            if (s.Seek(blockPos, soFromBeginning) != blockPos) return 0;
            const int got = s.ReadFully(blk.data(), static_cast<int>(kScanBlock));
            if (got <= 0) return 0;
            const auto fits = [&](int k, int len) { return k + len <= got; };
            for (int k = 0; k < got; ++k) {
                const uint8_t* p = &blk[static_cast<size_t>(k)];
                const int64_t P = blockPos + k;
                bool hit = false;
                int64_t r = 0;
                switch (*p) {
                    case '*':
                        // The text "**ACE" lies 7 bytes into its header, so the archive starts at
                        // P - 7; e.g. a mark at 1007 gives start 1000 and atAceExe.
                        if (fits(k, 5) && P + 5 < archiveSize_ && Is(p + 1, "*ACE", 4) && P >= 7) {
                            r = P - 7;
                            t = r == 0 ? TArcType::atAce : TArcType::atAceExe;
                            hit = true;
                        }
                        break;
                    case '-':
                        // An "-lh?-" mark lies 2 bytes into an LHA header, so the start is P - 2.
                        if (fits(k, 5) && P + 5 < archiveSize_ && p[1] == 'l' && p[2] == 'h' && p[4] == '-' && P >= 2) {
                            r = P - 2;
                            t = r == 0 ? TArcType::atLha : TArcType::atLhaExe;
                            hit = true;
                        }
                        break;
                    case 'B':
                        if (fits(k, 8) && Is(p, "BH\x05\x07", 4) && !Is(p + 4, "\x0F\x94\xC3\x84", 4)) {
                            r = P;
                            t = r > 0 ? TArcType::atBhExe : TArcType::atBh;
                            hit = true;
                        }
                        break;
                    case 'M':
                        if (fits(k, 8) && P + 5 < archiveSize_ && Is(p, "MSCF\0\0\0\0", 8)) {
                            // A cabinet signature at the start of a scan from the
                            // file's beginning is no self-extractor.
                            if (start == 0) k = got;
                            else {
                                r = P;
                                t = TArcType::atCabExe;
                                hit = true;
                            }
                        }
                        break;
                    case 'P':
                        if (fits(k, 8) && Is(p, "PK\x03\x04", 4) && !Is(p + 4, "\x74\x0B\x3D\x00", 4)) {
                            // A local header makes the file a ZIP, a self-extractor when the scan
                            // began past 0; the start is the position the directory search
                            // answers, or this header when it answers 0.
                            t = start > 0 ? TArcType::atZipExe : TArcType::atZip;
                            r = ScanZipEnd(s);
                            if (r == 0) {
                                r = P;
                                // No directory: read local headers from here on.
                                if (zip_.found.Empty()) zip_.found = THeaderTypeState::Only(THeaderType::htLocal);
                            }
                            hit = true;
                        }
                        break;
                    case 'R':
                        if (fits(k, 4) && Is(p, "Rar!", 4)) {
                            r = P;
                            t = r > 0 ? TArcType::atRarExe : TArcType::atRar;
                            hit = true;
                        }
                        break;
                    case 0x60:
                        if (fits(k, 4) && p[1] == 0xEA) {
                            // An ARJ header counts only when a second pair follows it: the 16-bit
                            // value after the pair plus 10 gives where, e.g. a value of 30 at k =
                            // 100 needs 0x60 0xEA at k = 140, inside this block.
                            const int j = k + Le16(p + 2) + 10;
                            if (fits(j, 2) && blk[static_cast<size_t>(j)] == 0x60 &&
                                blk[static_cast<size_t>(j) + 1] == 0xEA) {
                                r = P;
                                t = r > 0 ? TArcType::atArjExe : TArcType::atArj;
                                hit = true;
                            }
                        }
                        break;
                    default: break;
                }
                if (hit) {
                    if (r != 0) return r;
                    break;  // a hit at 0 passes over the rest of its block
                }
            }
            // A block shorter than 32768 bytes is the file's end.
            if (got < kScanBlock) break;
        }
    } catch (...) {
        return 0;
    }
    return 0;
}

// Looks at up to the first 5000 bytes line by line: a line starting "begin 6" or "begin 7" is
// enough, and after any other "begin" line one starting with 'M' is. Scanning stops after the
// first line with no newline after it.
TArcType TRegisterArchive::IsUueFile(TStream32& s) {
    const int n = static_cast<int>(std::min<int64_t>(archiveSize_, 5000));
    std::vector<uint8_t> b(static_cast<size_t>(n));
    if (s.Seek(0, soFromBeginning) != 0) return TArcType::atNA;
    const int got = s.ReadFully(b.data(), n);
    bool sawBegin = false;
    for (int pos = 0; pos + 2 <= got;) {
        const int left = got - pos;
        const uint8_t* line = &b[static_cast<size_t>(pos)];
        if (left >= 7 && (Is(line, "begin 6", 7) || Is(line, "begin 7", 7))) return TArcType::atUUE;
        if (left >= 5 && Is(line, "begin", 5)) sawBegin = true;
        else if (sawBegin && line[0] == 'M') return TArcType::atUUE;
        const void* lf = std::memchr(line, '\n', static_cast<size_t>(left));
        if (!lf) break;
        pos = static_cast<int>(static_cast<const uint8_t*>(lf) - b.data()) + 1;
    }
    return TArcType::atNA;
}

// Needs more than one 512-byte header; the header read stays in tarHeader_ whether or not it
// passes.
TArcType TRegisterArchive::IsTarFile(TStream32& s) {
    if (archiveSize_ <= 512) return TArcType::atNA;
    if (!ReadAt(s, archiveSize_, 0, tarHeader_.data(), 512)) return TArcType::atNA;
    // A header whose byte 156 is 'V' is passed over: the archive then starts at 512 and the next
    // header is checked, which needs the file to exceed 1024 bytes.
    if (tarHeader_[156] == 'V') {
        archiveStart_ = 512;
        if (1024 >= archiveSize_ || !ReadAt(s, archiveSize_, 512, tarHeader_.data(), 512)) return TArcType::atNA;
    }
    // The stored checksum is octal at 148..155; the computed one adds all 512 bytes with those
    // eight counted as spaces (32 each), e.g. a header whose other bytes sum to 1000 must store
    // 1256, octal 2350.
    const int64_t stored = OctalToInt(tarHeader_.data() + 148, 8);
    int64_t sum = 0;
    for (size_t i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? 32 : tarHeader_[i];
    if (stored == sum) return TArcType::atTar;
    // A failed check clears the start that a 'V' header may have set.
    archiveStart_ = -1;
    return TArcType::atNA;
}

}  // namespace lorvane::archives
