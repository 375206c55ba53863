/*
 * Streams a .docx to disk as a ZIP container. A File counts every byte it writes, so each
 * DeflatedMember can note its local offset when it is built, write a local header without sizes,
 * and deflate what it is given. On Finish, a member writes a data descriptor and returns its
 * central directory entry. WriteBigDocx runs two members strictly one after another, since both
 * write into the same File, and gathers their central entries in a string. It then writes the
 * directory and the end record at the offset reached. The text comes from a fixed seed, so equal
 * sizes give equal output.
 */
#include "bench/docx/bigdocx.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "tests/support/testzip.h"

namespace lorvane::bench {
namespace {

// One output file; closed on every path out.
class File {
public:
    explicit File(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
        if (f_ == nullptr) throw std::runtime_error("cannot write " + path);
    }
    ~File() { std::fclose(f_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    void Write(const std::string& s) {
        // offset_ grows only after a complete write, and every local and central offset is taken
        // from it.
        if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) throw std::runtime_error("write failed");
        offset_ += s.size();
    }
    uint64_t Offset() const { return offset_; }

private:
    std::FILE* f_;
    uint64_t offset_ = 0;
};

// A deflated member written as it is produced; the sizes and CRC go into a
// data descriptor and the central directory.
class DeflatedMember {
public:
    // offset_ is read before the local header goes out, so it is where this member starts.
    // Negative window bits give raw deflate, with no zlib header or trailer, as ZIP method 8
    // expects.
    DeflatedMember(File& file, std::string name) : file_(file), name_(std::move(name)), offset_(file.Offset()) {
        if (deflateInit2(&z_, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        file_.Write(testzip::LocalHeader(Described()));
    }
    ~DeflatedMember() { deflateEnd(&z_); }
    DeflatedMember(const DeflatedMember&) = delete;
    DeflatedMember& operator=(const DeflatedMember&) = delete;

    void Add(const std::string& data) {
        // The CRC and the size cover the input bytes, not the deflated output.
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        size_ += data.size();
        Pump(data, Z_NO_FLUSH);
    }

    // Finishes the data and returns the central directory entry.
    std::string Finish() {
        // Z_FINISH with no input drains what deflate still holds and closes the stream; after
        // this, compressed_ is final.
        Pump({}, Z_FINISH);
        // The descriptor and the central entry hold 32-bit fields, so each count keeps only its
        // low 32 bits here.
        file_.Write(testzip::DataDescriptor(static_cast<uint32_t>(crc_), static_cast<uint32_t>(compressed_),
                                            static_cast<uint32_t>(size_)));
        testzip::Header c = Described();
        c.crc = static_cast<uint32_t>(crc_);
        c.packedSize = static_cast<uint32_t>(compressed_);
        c.size = static_cast<uint32_t>(size_);
        c.localOffset = static_cast<uint32_t>(offset_);
        return testzip::CentralHeader(c);
    }

    uint64_t Size() const { return size_; }

private:
    // The sizes and CRC follow the data in a descriptor.
    testzip::Header Described() const {
        testzip::Header h;
        // Flag bit 3 says the CRC and sizes follow the data in a descriptor, since they are
        // unknown when the local header is written; method 8 is deflate.
        h.flag = 0x0008;
        h.method = 8;
        h.name = name_;
        return h;
    }

    void Pump(const std::string& data, int flush) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        std::vector<char> out(1 << 16);
        int rc;
        // A full output buffer means deflate may have more to give, so the loop goes on. With
        // Z_FINISH it also goes on until Z_STREAM_END, as finishing can take several 64 KiB
        // passes.
        do {
            z_.next_out = reinterpret_cast<Bytef*>(out.data());
            z_.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z_, flush);
            const size_t n = out.size() - z_.avail_out;
            compressed_ += n;
            file_.Write(std::string(out.data(), n));
        } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    File& file_;
    std::string name_;
    uint64_t offset_;
    z_stream z_{};
    // Starts from crc32's initial value, so successive Add calls chain into one CRC.
    uLong crc_ = crc32(0, Z_NULL, 0);
    uint64_t size_ = 0;
    uint64_t compressed_ = 0;
};

const char* kWords[] = {"lorem",  "ipsum",   "dolor",  "sit",         "amet",        "café",   "naïve",
                        "Zürich", "résumé",  "über",   "consectetur", "adipiscing",  "elit",   "sed",
                        "do",     "eiusmod", "tempor", "incididunt",  "ut",          "labore", "et",
                        "dolore", "magna",   "aliqua", "&amp;",       "&lt;tag&gt;", "crème",  "brûlée"};

// Each word steps a 64-bit linear congruential generator and picks index (seed >> 33) % 28 from
// its upper bits. The seed is passed by reference, so successive paragraphs continue one sequence.
std::string Words(uint64_t& seed, int count, uint64_t& chars) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string w = kWords[(seed >> 33) % (sizeof kWords / sizeof *kWords)];
        if (i > 0) s += ' ';
        s += w;
    }
    chars += s.size();  // close enough: entities and UTF-8 bytes count as written
    return s;
}

// One run in Calibri at size 22 half-points, that is 11 point; bold also adds complex-script bold.
std::string Run(const std::string& text, bool bold) {
    std::string r = "<w:r w:rsidRPr=\"00A1B2C3\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>";
    if (bold) r += "<w:b/><w:bCs/>";
    r += "<w:sz w:val=\"22\"/><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    return r;
}

// Four runs of six words each, the second bold and a tab run after the third, so every paragraph
// adds 24 words to textChars and one to paragraphs.
std::string Paragraph(uint64_t& seed, BigDocx& stats) {
    std::string p =
        "<w:p w:rsidR=\"00D92E38\" w:rsidRDefault=\"00ED6DF0\" w:rsidP=\"00AB12CD\"><w:pPr>"
        "<w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>"
        "<w:jc w:val=\"both\"/></w:pPr>";
    for (int r = 0; r < 4; ++r) {
        p += Run(Words(seed, 6, stats.textChars), r == 1);
        if (r == 2) p += "<w:r><w:tab/></w:r>";
    }
    p += "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/></w:p>";
    ++stats.paragraphs;
    return p;
}

}  // namespace

BigDocx WriteBigDocx(const std::string& path, int megabytes) {
    BigDocx stats;
    File file(path);
    std::string central;
    {
        // The content types part is written and finished first. Its block ends its deflate stream
        // before the document member starts writing into the same file.
        DeflatedMember types(file, "[Content_Types].xml");
        types.Add(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types xmlns=\"http://schemas."
            "openxmlformats.org/package/2006/content-types\"><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>");
        central += types.Finish();
    }
    {
        DeflatedMember doc(file, "word/document.xml");
        doc.Add(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"http://"
            "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>");
        // Megabytes here are decimal: 100 gives a target of 100,000,000 uncompressed bytes.
        const uint64_t target = static_cast<uint64_t>(megabytes) * 1000 * 1000;
        uint64_t seed = 42;
        std::string chunk;
        // The size is checked only between chunks, so the document can pass the target by up to
        // one chunk. Each chunk holds 202 paragraphs: 199 plain ones and, at slot 100, a one-row
        // table of three cells.
        while (doc.Size() < target) {
            chunk.clear();
            for (int i = 0; i < 200; ++i) {
                if (i == 100) {
                    chunk += "<w:tbl><w:tr>";
                    for (int c = 0; c < 3; ++c) chunk += "<w:tc>" + Paragraph(seed, stats) + "</w:tc>";
                    chunk += "</w:tr></w:tbl>";
                } else {
                    chunk += Paragraph(seed, stats);
                }
            }
            doc.Add(chunk);
        }
        doc.Add("<w:sectPr/></w:body></w:document>");
        stats.xmlBytes = doc.Size();
        central += doc.Finish();
    }
    // The central directory starts right after the last member's descriptor; its entries carry the
    // offsets noted when each member began.
    const uint64_t centralOffset = file.Offset();
    testzip::EndRecord end;
    end.entries = 2;
    end.directorySize = static_cast<uint32_t>(central.size());
    end.directoryOffset = centralOffset;
    file.Write(central + testzip::EndOfDirectory(end));
    return stats;
}

}  // namespace lorvane::bench
