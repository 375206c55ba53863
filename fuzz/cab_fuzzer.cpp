// The cabinet reading layer through its C entry points. The input's parts
// are the cabinets a.cab, b.cab and c.cab of one folder. The layer finds
// cabinets in the folder itself, so they are written to a scratch folder,
// but every byte it reads comes through the callbacks from memory. One pass
// runs over a.cab (its set followed wherever its records point), the files
// going to capped counting sinks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archives/cablib/lorvane_cabinet.h"
#include "fuzz/support/fuzzinput.h"

namespace {

constexpr uint64_t kSinkCap = 64ull << 20;
constexpr intptr_t kFirstOutput = 1000000;
const char* const kNames[] = {"a.cab", "b.cab", "c.cab"};

// A folder private to the process, removed when the program ends.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lorvane-fuzz-cab-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct OpenFile {
    size_t part = 0;
    int64_t position = 0;
};

// The layer's callbacks carry no user value: one run's state is global.
struct Run {
    std::string folder;
    std::vector<std::string_view> parts;
    std::map<intptr_t, OpenFile> files;
    intptr_t nextFile = 1;
    intptr_t nextOutput = kFirstOutput;
    std::map<intptr_t, uint64_t> outputs;  // open output handles, bytes each
    uint64_t written = 0;
    int notifications = 0;
};
Run* g = nullptr;

void* Alloc(uint32_t size) { return std::malloc(size); }
void Free(void* block) { std::free(block); }

intptr_t Open(const char* name, int oflag, int) {
    if ((oflag & 3) != LORVANE_CAB_O_RDONLY) return -1;
    std::string_view n(name);
    const std::string& folder = g->folder;
    if (n.substr(0, folder.size()) != folder) return -1;
    n.remove_prefix(folder.size());
    for (size_t i = 0; i < g->parts.size(); ++i) {
        if (n == kNames[i]) {
            g->files[g->nextFile] = OpenFile{i, 0};
            return g->nextFile++;
        }
    }
    return -1;
}

uint32_t Read(void*, intptr_t hf, void* buffer, uint32_t count) {
    auto it = g->files.find(hf);
    if (it == g->files.end()) __builtin_trap();  // a read through a handle nobody opened
    const std::string_view part = g->parts[it->second.part];
    const int64_t pos = it->second.position;
    if (pos < 0) return static_cast<uint32_t>(-1);
    const size_t left = static_cast<size_t>(pos) < part.size() ? part.size() - static_cast<size_t>(pos) : 0;
    const size_t n = std::min<size_t>(left, count);
    if (n) std::memcpy(buffer, part.data() + pos, n);
    it->second.position += static_cast<int64_t>(n);
    return static_cast<uint32_t>(n);
}

uint32_t Write(void*, intptr_t hf, const void*, uint32_t count) {
    auto it = g->outputs.find(hf);
    if (it == g->outputs.end()) __builtin_trap();  // a write to a handle nobody gave out
    it->second += count;
    g->written += count;
    return g->written > kSinkCap ? 0 : count;
}

int Close(intptr_t hf) {
    if (g->files.erase(hf) == 1) return 0;
    // Output handles belong to the caller; the layer must never close them.
    __builtin_trap();
}

int32_t Seek(intptr_t hf, int32_t distance, int type) {
    auto it = g->files.find(hf);
    if (it == g->files.end()) __builtin_trap();
    int64_t base = 0;
    if (type == 1) base = it->second.position;
    else if (type == 2) base = static_cast<int64_t>(g->parts[it->second.part].size());
    else if (type != 0) return -1;
    const int64_t to = base + distance;
    if (to < 0) return -1;
    it->second.position = to;
    return static_cast<int32_t>(to);
}

intptr_t Notify(int type, lorvane_cab_notification* n) {
    if (++g->notifications > 100000) return -1;
    switch (type) {
        case LORVANE_CAB_COPY_FILE: {
            if (n->psz1 == nullptr) __builtin_trap();
            (void)std::strlen(n->psz1);
            const intptr_t h = g->nextOutput++;
            g->outputs[h] = 0;
            return h;
        }
        case LORVANE_CAB_CLOSE_FILE_INFO:
            if (g->outputs.erase(n->hf) != 1) __builtin_trap();
            return 1;
        case LORVANE_CAB_NEXT_CABINET:
            // The texts are the caller's to rewrite; the named cabinet is tried
            // as it is.
            (void)std::strlen(n->psz1);
            (void)std::strlen(n->psz3);
            return 0;
        case LORVANE_CAB_CABINET_INFO:
        case LORVANE_CAB_PARTIAL_FILE:
            for (char* s : {n->psz1, n->psz2, n->psz3})
                if (s) (void)std::strlen(s);
            return 0;
        default: return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFolder folder;
    Run run;
    run.folder = folder.Path();
    run.parts = lorvane::fuzzsupport::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 3);
    for (size_t i = 0; i < std::size(kNames); ++i) {
        const std::string path = run.folder + kNames[i];
        if (i < run.parts.size()) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(run.parts[i].data(), static_cast<std::streamsize>(run.parts[i].size()));
        } else {
            std::remove(path.c_str());
        }
    }
    g = &run;
    lorvane_cab_error error{};
    void* context = lorvane_cab_create(Alloc, Free, Open, Read, Write, Close, Seek, -1, &error, nullptr);
    if (!context) __builtin_trap();
    const intptr_t hf = Open((run.folder + kNames[0]).c_str(), LORVANE_CAB_O_RDONLY, 0);
    lorvane_cab_info info{};
    (void)lorvane_cab_is_cabinet(context, hf, &info);
    Close(hf);
    (void)lorvane_cab_copy(context, kNames[0], run.folder.c_str(), 0, Notify, nullptr, nullptr);
    lorvane_cab_destroy(context);
    // Every cabinet the layer opened it closed again.
    if (!run.files.empty()) __builtin_trap();
    g = nullptr;
    return 0;
}
