// ZIP extraction with every method, through the extractor's whole run over
// the input written to a scratch file. Output goes to capped in-memory
// sinks, and every file or folder the extractor asks for must lie below the
// extraction folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/component/outputpath.h"
#include "archives/core/streams.h"
#include "archives/zip/unzip.h"
#include "fuzz/support/fuzzinput.h"

namespace {

// A folder that never exists: nothing reaches the disk, and any path the
// extractor forms is judged against it.
const std::string kExtractDir = "/nonexistent-lorvane-fuzz/out/";
constexpr int64_t kSinkCap = 64ll << 20;

// Counts what is written and refuses to go past the cap, as a full disk
// would.
class CappedSink : public lorvane::archives::TStream32 {
public:
    explicit CappedSink(int64_t& total) : total_(total) {}
    int Read(void*, int) override { return 0; }
    int Write(const void*, int count) override {
        if (count < 0) __builtin_trap();
        if (total_ + count > kSinkCap) return 0;
        total_ += count;
        size_ += count;
        return count;
    }
    // Output is only ever appended; a position is all a caller may ask.
    int64_t Seek(int64_t, int) override { return size_; }

private:
    int64_t& total_;
    int64_t size_ = 0;
};

void RequireInside(const std::string& root, const std::string& path) {
    std::vector<std::string> parts;
    if (!lorvane::archives::RelativeComponents(root, path, parts)) __builtin_trap();
}

class MemoryUnZip : public lorvane::archives::TUnZip {
public:
    bool CreateOutputFile(std::unique_ptr<lorvane::archives::TStream32>& outStream, const std::string& path) override {
        outStream.reset();
        if (memberEncrypted_ && passwordFailed_) return true;
        if (path.empty()) return false;
        RequireInside(extractDir_, path);
        outStream = std::make_unique<CappedSink>(written_);
        return true;
    }
    bool ForceOutputFolder(const std::string& path) override {
        if (path.empty()) return false;
        RequireInside(extractDir_, path.empty() || path.back() == '/' ? path + "x" : path);
        return true;
    }

private:
    int64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lorvane::fuzzsupport::ScratchFile file("input.zip");
    file.Write(data, size);
    MemoryUnZip zip;
    zip.FileSpec = {"*.*"};
    zip.CreateStoredDirs = (size & 1) != 0;
    zip.UseStoredDirs = (size & 2) == 0;
    zip.Passwords = {"secret", "one"};
    zip.PasswordAttempts = 1;
    zip.SetArchiveFile(file.Path());
    zip.SetExtractDir(kExtractDir);
    (void)zip.Extract();
    return 0;
}
