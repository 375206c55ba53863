// Writes the generated part of the seed corpora: imploded streams of every
// variant, stored RAR archives and volumes, cabinets and cabinet sets, and
// ZIP archives with data in front, ZIP64 records and long end records.
// Usage: fuzz_seedgen <corpus folder>. The real documents of the test data
// are turned into seeds by make-seeds.py.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/support/fuzzinput.h"
#include "platform/storage/compoundfile.h"
#include "tests/archives/cab/cabwriter.h"
#include "tests/archives/codecs/implodewriter.h"
#include "tests/archives/rar/rarwriter.h"
#include "tests/archives/zip/zipwriter.h"
#include "tests/archives/zipbuilder.h"
#include "tests/spreadsheets/xls/biffbuilder.h"

namespace {

// Corpus root from the first argument, set in main before any Put; every seed goes into a
// subfolder of it named after the fuzzer target.
std::filesystem::path g_root;

// Creates the target folder on demand and writes the bytes in binary mode, truncating any seed of
// the same name.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const auto folder = g_root / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The codec fuzzers' header: the stated size (24 bits) and a parameter byte.
std::string CodecSeed(uint32_t stated, uint8_t parameter, const std::string& data) {
    // Least significant byte first: a stated size of 0x012345 becomes 45 23 01, then the parameter
    // byte, then the data; bits above the 24th are dropped.
    std::string s;
    s.push_back(static_cast<char>(stated & 0xFF));
    s.push_back(static_cast<char>((stated >> 8) & 0xFF));
    s.push_back(static_cast<char>((stated >> 16) & 0xFF));
    s.push_back(static_cast<char>(parameter));
    return s + data;
}

// Puts kPartSeparator between parts but not after the last, the layout SplitParts takes apart
// again; {"x", "y"} becomes x, separator, y, and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) s += lorvane::fuzzsupport::kPartSeparator;
        s += parts[i];
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Both the corpus folder and the test data folder are required; any other argument count
    // prints the usage and exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <test data folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    const std::string testData = argv[2];
    const std::string text =
        "It was the best of times, it was the worst of times; it was the age of wisdom, it was the age of "
        "foolishness. AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA 0123456789 0123456789 0123456789\n";

    // Flags 0, 2, 4 and 6 cover all four settings of bits 1 and 2, the bits the explode fuzzer
    // takes from the parameter byte.
    for (uint16_t flag : {0, 2, 4, 6}) {
        Put("explode", "implode-flag" + std::to_string(flag),
            CodecSeed(static_cast<uint32_t>(text.size()), static_cast<uint8_t>(flag),
                      lorvane::codectest::Implode(text, flag)));
    }
    Put("explode", "implode-zero-prefix",
        CodecSeed(static_cast<uint32_t>(text.size()), 6, lorvane::codectest::Implode(text, 6, 300)));

    Put("rar", "stored",
        lorvane::rartest::StoredArchive(
            {lorvane::rartest::Stored("a.txt", text), lorvane::rartest::Stored("dir/b.txt", "b")}));
    {
        lorvane::rartest::Member dir = lorvane::rartest::Stored("folder", "");
        dir.flags = 0x00E0;
        lorvane::rartest::Member unicode = lorvane::rartest::Stored("name", "x");
        unicode.flags = 0x0200;
        // The zero byte is appended as a char so the bytes after it stay in the name; a single
        // literal would be cut short at the zero when turned into a std::string.
        unicode.name = std::string("n\xE4me") + '\0' + "\x01\x02\x03";
        lorvane::rartest::Member big = lorvane::rartest::Stored("large.bin", "large");
        big.largeSizes = true;
        // One archive mixing a folder entry, a name holding a zero byte, large sizes and a name
        // that climbs out with "../".
        Put("rar", "kinds",
            lorvane::rartest::StoredArchive({dir, unicode, big, lorvane::rartest::Stored("../up.txt", "up")}));
    }
    {
        const auto volumes = lorvane::rartest::StoredVolumes({lorvane::rartest::Stored("split.txt", text)}, 64, true);
        Put("rar", "volume-first", volumes.front());
        // The second volume is written only when the split produced more than one.
        if (volumes.size() > 1) Put("rar", "volume-second", volumes[1]);
    }

    {
        lorvane::cabtest::Cabinet cab;
        cab.folders = {{lorvane::cabtest::MakeFile("a.txt", text), lorvane::cabtest::MakeFile("b\\c.txt", "c")},
                       {lorvane::cabtest::MakeFile("d.txt", "dd")}};
        // The same two-folder cabinet seeds both the cabinet fuzzer and the type detection fuzzer.
        Put("cab", "two-folders", lorvane::cabtest::StoredCabinet(cab));
        Put("archive_detect", "stored.cab", lorvane::cabtest::StoredCabinet(cab));
    }
    {
        lorvane::cabtest::SpanningSet set;
        // The names and their order match the cab fuzzer's a.cab, b.cab and c.cab, so the joined
        // parts land as the cabinets of one set.
        set.names = {"a.cab", "b.cab", "c.cab"};
        set.head = {lorvane::cabtest::MakeFile("head.txt", "head")};
        // Sixteen copies of the text come to more than twice the 1200 set below as
        // bytesPerCabinet.
        set.spanning = {lorvane::cabtest::MakeFile("span.txt", text + text + text + text + text + text + text + text +
                                                                   text + text + text + text + text + text + text +
                                                                   text)};
        set.tail = {lorvane::cabtest::MakeFile("tail.txt", "tail")};
        set.bytesPerCabinet = 1200;
        Put("cab", "spanning-set", Joined(lorvane::cabtest::StoredSet(set)));
    }

    const std::vector<lorvane::ziptest::Entry> entries = {{"a.txt", text}, {"dir/", ""}, {"dir/b.txt", "b"}};
    {
        lorvane::ziptest::Options o;
        // The same prefixed archive is built twice, first without and then with adjustOffsets, so
        // the directory search meets both forms of the offsets.
        o.prefix = std::string("MZ") + std::string(200, '\x90');
        Put("archive_detect", "zip-prefix", lorvane::ziptest::Build(entries, o));
        o.adjustOffsets = true;
        Put("archive_detect", "zip-prefix-adjusted", lorvane::ziptest::Build(entries, o));
    }
    {
        lorvane::ziptest::Options o;
        o.zip64 = true;
        o.comment = "comment";
        Put("archive_detect", "zip64", lorvane::ziptest::Build(entries, o));
        // The ZIP64 archive with a comment also seeds the member reader's corpus.
        Put("zip_member", "zip64", lorvane::ziptest::Build(entries, o));
    }
    {
        lorvane::ziptest::Options o;
        o.longEndRecord = true;
        Put("archive_detect", "zip-long-end", lorvane::ziptest::Build(entries, o));
    }
    {
        std::vector<lorvane::ziptest::Member> members;
        for (uint16_t flag : {0, 2, 4, 6}) {
            // Each member's packed data is replaced by Implode output for the same flag that is
            // stored in m.flag, so the flag bits agree with how the data was packed.
            lorvane::ziptest::Member m = lorvane::ziptest::Make("imploded" + std::to_string(flag) + ".txt", text, 6);
            m.packed = lorvane::codectest::Implode(text, flag);
            m.flag = flag;
            members.push_back(m);
        }
        lorvane::ziptest::Member crypt = lorvane::ziptest::Make("secret.txt", text, 8);
        crypt.password = "secret";
        members.push_back(crypt);
        lorvane::ziptest::Member described = lorvane::ziptest::Make("described.txt", text, 8);
        described.descriptor = true;
        // One member combines a data descriptor with a ZIP64 local header, alongside the
        // password-protected one.
        described.zip64Local = true;
        members.push_back(described);
        Put("zip_extract", "imploded-and-more", lorvane::ziptest::Build(members));
    }
    {
        using namespace lorvane::xlstest;
        // The workbook fuzzer's input: a selector byte, the stream.
        const lorvane::platform::storage::CompoundFile sample(testData + "/xls/sample.xls");
        // Selector byte 0, followed by the Workbook stream of the sample file from the test data
        // folder.
        Put("xls_workbook", "sample-workbook", std::string(1, '\0') + sample.OpenStream(u"Workbook").ReadAll());
        const std::string globals = Xf(0) + Xf(14) + Format8(164, "dd/mm/yyyy") +
                                    Rec(0x00FC, SstHead(2) + SstString(3, 0, "abc") + SstString(2, 1, "x\0y\0"));
        const std::string cells = Number(0, 0, 1, 45000.5) + Rk(1, 0, 0, 0x02F1) + LabelSst(2, 0, 0, 1) +
                                  Label8(3, 1, 0, "label") + FormulaSpecial(4, 0, 0, 0) + String8("result") +
                                  FormulaNumber(5, 0, 0, 2.5);
        // Selector 0 precedes the built BIFF8 stream and selector 1 the BIFF5 one.
        Put("xls_workbook", "built-biff8", std::string(1, '\0') + Biff8Stream(globals, {{"One", cells}, {"Two", ""}}));
        Put("xls_workbook", "built-biff5", std::string(1, '\1') + Biff5Stream("", {{"Five", Number(0, 0, 0, 1)}}));
        // The xls_biff seeds are a compound file wrapping a built BIFF8 stream, plus BIFF5 and
        // BIFF2 record streams with no container.
        Put("xls_biff", "sample.xls", CompoundFile(Biff8Stream(globals, {{"One", cells}})));
        Put("xls_biff", "plain-biff5", Biff5Stream("", {{"Five", Number(0, 0, 0, 1) + Label8(1, 1, 0, "t")}}));
        const std::string attrs = U8(0) + U8(0) + U8(0);
        // Assembled by hand from Rec calls whose bodies are U8, U16 and F64 fields, with an
        // empty-body record last.
        Put("xls_biff", "plain-biff2",
            Rec(0x0009, U16(0x0002) + U16(0x0010)) + Rec(0x0002, U16(0) + U16(0) + attrs + U16(42)) +
                Rec(0x0003, U16(0) + U16(1) + attrs + F64(2.5)) +
                Rec(0x0004, U16(1) + U16(0) + attrs + U8(4) + "caf\xE9") +
                Rec(0x0005, U16(1) + U16(1) + U8(0) + U8(0) + U8(3) + U8(1) + U8(0)) +
                Rec(0x0006, U16(2) + U16(0) + attrs + F64(6) + U8(0) + U8(1) + U8(0)) +
                Rec(0x0024, U8(1) + U8(2) + U16(0x0A80)) + Rec(0x000A, ""));
    }
    return 0;
}
