// zip_bench [folder] [megabytes]: writes a text of the given size (100 MB by
// default) into the folder (the system's temporary folder by default), packs
// it with 7-Zip as Deflate64 and as Deflate, then times
//   1. our Deflate64 decoder on the Deflate64 data against zlib's raw
//      inflate on the Deflate data, both decoding into memory only;
//   2. the ZIP extractor writing the deflated member to a file against
//      `unzip -o -qq` doing the same.
// Each time is the best of three runs on warm files.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archives/codecs/inflate64.h"
#include "archives/zip/unzip.h"
#include "bench/common/commandline.h"
#include "platform/files/filesizesignal.h"
#include "platform/zipformat/ziprecords.h"

namespace {

namespace fs = std::filesystem;

// Elapsed seconds since `since`, read from the steady clock, so changes to the wall clock during a
// run cannot skew a timing.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs `fn` three times and returns the shortest run in seconds. The 1e30 start is above any real
// time, so the first run always replaces it. Each run's side effects stay, so the callers' lambdas
// leave the result of the last run.
template <typename Fn>
double Best(Fn fn) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Words, numbers and now and then a repeat of an earlier passage, so that
// matches reach far back as in real documents.
void WriteText(const std::string& path, size_t bytes) {
    static const char* words[] = {"archive",  "member", "deflate", "window", "search", "folder",   "needle",
                                  "haystack", "record", "central", "local",  "header", "password", "volume"};
    // A fixed seed makes every run write the same text, so sizes and timings can be compared
    // between runs.
    std::mt19937 rng(42);
    std::string text;
    text.reserve(bytes + 200);
    while (text.size() < bytes) {
        // Repeats begin only past 100000 characters, which keeps `from` in range. The copy starts
        // 1000 to 60999 characters back and is 200 to 999 characters long. For example, at size
        // 150000 it starts somewhere in 89001..149000.
        if (text.size() > 100000 && rng() % 40 == 0) {
            const size_t from = text.size() - 1000 - rng() % 60000;
            text.append(text, from, 200 + rng() % 800);
            continue;
        }
        text += words[rng() % 14];
        text += ' ';
        text += std::to_string(rng() % 100000);
        text += rng() % 8 == 0 ? '\n' : ' ';
    }
    // The last append can overshoot by a word, a number or a repeat, so cutting back gives exactly
    // `bytes`.
    text.resize(bytes);
    std::ofstream(path, std::ios::binary) << text;
}

// One archive member: `data` holds its still-compressed bytes, `size` its uncompressed size from
// the central directory and `method` the stored compression method code.
struct Member {
    std::string data;
    uint64_t size = 0;
    uint16_t method = 0;
};

// The four bytes at `at` as an integer in host order; memcpy allows an unaligned offset.
uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The first member of a ZIP file (sizes from the central directory).
Member FirstMember(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string zip;
    char block[16384];
    // The whole archive is read into memory, 16 KB at a time, until sgetn returns 0.
    for (std::streamsize n; (n = in.rdbuf()->sgetn(block, sizeof block)) > 0;) zip.append(block, static_cast<size_t>(n));
    using namespace lorvane::platform::zipformat;
    // The end record can be followed by an archive comment, so its signature is searched backward
    // from the last place the record fits.
    size_t end = zip.size() - kEndRecordSize;
    while (end > 0 && Le32(zip, end) != kEndRecordSignature) --end;
    // Only the first central-directory entry is decoded; the archives packed by main hold the one
    // file member.txt.
    const size_t central = DecodeEndRecord(RecordBytes<kEndRecordSize>(zip.data() + end)).directoryOffset;
    const CentralHeader c = DecodeCentralHeader(RecordBytes<kCentralHeaderSize>(zip.data() + central));
    Member m;
    m.method = c.method;
    m.size = c.uncompressedSize;
    const size_t local = c.localHeaderOffset;
    const LocalHeader l = DecodeLocalHeader(RecordBytes<kLocalHeaderSize>(zip.data() + local));
    // The data starts after the local header's own name and extra fields. Their lengths are taken
    // from the local header because they can differ from the central copy.
    const size_t data = local + kLocalHeaderSize + l.nameLength + l.extraLength;
    m.data = zip.substr(data, c.compressedSize);
    return m;
}

// The input callback hands the decoder the next slice of `data` and returns 0 once it is used up.
// The output callback only counts bytes, so no copying or writing enters the time. The result of
// Inflate is not checked; the returned count shows whether the whole member came out.
uint64_t OurDeflate64(const Member& m) {
    size_t pos = 0;
    uint64_t produced = 0;
    lorvane::archives::codecs::DecodeJob job;
    job.input = [&](uint8_t* buffer, size_t max) {
        const size_t n = std::min(max, m.data.size() - pos);
        std::memcpy(buffer, m.data.data() + pos, n);
        pos += n;
        return n;
    };
    job.output = [&](const uint8_t*, size_t count) {
        produced += count;
        return true;
    };
    job.outputSize = m.size;
    lorvane::archives::codecs::Inflate(job, lorvane::archives::codecs::InflateVariant::Deflate64);
    return produced;
}

// The whole input is given to zlib at once. Output goes through one reused 64 KB buffer and is
// counted but not kept, matching OurDeflate64.
uint64_t ZlibInflate(const Member& m) {
    z_stream z{};
    // Negative window bits select raw Deflate with a 32 KB window, since ZIP stores Deflate data
    // without the zlib header.
    inflateInit2(&z, -15);
    std::vector<uint8_t> out(65536);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m.data.data()));
    z.avail_in = static_cast<uInt>(m.data.size());
    uint64_t produced = 0;
    for (;;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        // Bytes are counted before the check, so the output of the final call, which returns
        // Z_STREAM_END, is included.
        produced += out.size() - z.avail_out;
        if (r != Z_OK) break;
    }
    inflateEnd(&z);
    return produced;
}

}  // namespace

constexpr char kUsage[] =
    "usage: zip_bench [FOLDER] [MEGABYTES]\n"
    "  writes a text of MEGABYTES (100) into FOLDER (the temporary folder),\n"
    "  packs it with 7-Zip and times our decoders and extractor against zlib\n"
    "  and unzip.\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::string folder =
        (argc > 1 ? std::string(argv[1]) : fs::temp_directory_path().string()) + "/lorvane-zip-bench";
    // atoi gives 0 for text that is not a number.
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string text = folder + "/member.txt";
    // A megabyte here is 10^6 bytes: 100 gives 100000000 characters.
    WriteText(text, static_cast<size_t>(megabytes) * 1000000);
    const std::string d64 = folder + "/d64.zip";
    const std::string deflated = folder + "/deflate.zip";
    // The folder is single-quoted for the shell. Both archives use the same level, so only the
    // method differs.
    const std::string pack = "cd '" + folder + "' && 7z a -tzip -mx=5 -mm=";
    if (std::system((pack + "Deflate64 d64.zip member.txt > /dev/null").c_str()) != 0 ||
        std::system((pack + "Deflate deflate.zip member.txt > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "7z failed\n");
        return 2;
    }
    const Member m64 = FirstMember(d64);
    const Member m8 = FirstMember(deflated);
    std::printf("member %.1f MB; Deflate64 %.1f MB, Deflate %.1f MB\n", static_cast<double>(m8.size) / 1e6,
                static_cast<double>(m64.data.size()) / 1e6, static_cast<double>(m8.data.size()) / 1e6);

    uint64_t a = 0, b = 0;
    const double ours = Best([&] { a = OurDeflate64(m64); });
    const double zlib = Best([&] { b = ZlibInflate(m8); });
    std::printf("Deflate64 decoder:  %.3f s  %.0f MB/s (%llu bytes)\n", ours, static_cast<double>(a) / 1e6 / ours,
                static_cast<unsigned long long>(a));
    std::printf("zlib inflate:       %.3f s  %.0f MB/s (%llu bytes)\n", zlib, static_cast<double>(b) / 1e6 / zlib,
                static_cast<unsigned long long>(b));
    // This is a ratio of times, not of bytes. For example, zlib at 0.5 s and ours at 0.8 s gives
    // 0.625, which prints as 62% and passes the 0.6 target.
    const double speed = zlib / ours;
    std::printf("decoder speed:      %.0f%% of zlib's (target at least 60%%)\n", speed * 100);

    const std::string ourDir = folder + "/ours/";
    const std::string unzipDir = folder + "/unzip/";
    lorvane::archives::TUnZip unzip;
    unzip.FileSpec = {"*.*"};
    unzip.CreateStoredDirs = true;
    int errors = 0;
    // Every error report from the extractor is counted, and any report fails the run at the end.
    unzip.OnError = [&errors](lorvane::archives::TZipCommon&, const std::string&, const std::string&,
                              const std::string&, int) { ++errors; };
    // Each run sets the archive and the folder again and extracts over the previous run's output.
    const double extract = Best([&] {
        unzip.SetArchiveFile(deflated);
        unzip.SetExtractDir(ourDir);
        unzip.Extract();
    });
    const double reference =
        Best([&] { std::system(("unzip -o -qq '" + deflated + "' -d '" + unzipDir + "'").c_str()); });
    // Only the sizes of the two extracted files are compared, not their bytes.
    const bool same = fs::file_size(ourDir + "member.txt") == fs::file_size(unzipDir + "member.txt");
    std::printf("ZIP extractor:      %.3f s (%d reports)\n", extract, errors);
    std::printf("unzip:              %.3f s\n", reference);
    std::printf("extraction time:    %.2fx unzip's (target at most 1.3x)%s\n", extract / reference,
                same ? "" : "  OUTPUT DIFFERS");
    fs::remove_all(folder);
    // Exit code 0 means all four targets held and 1 means at least one missed; 2 is returned only
    // when packing fails.
    return speed >= 0.6 && extract / reference <= 1.3 && same && errors == 0 ? 0 : 1;
}
