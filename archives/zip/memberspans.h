// The stretches of an archive that the members extracted so far take, from
// each local header to the end of its data. An archive whose entries share
// data ("overlapping" members) would write the same bytes under many names;
// a member that reaches into a stretch already taken is refused, as unzip
// refuses it.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace lorvane::archives {

class TMemberSpans {
public:
    void Clear() { spans_.clear(); }
    // Takes [start, end) on `disk` when it touches no stretch taken before;
    // false, taking nothing, when it does.
    bool Take(uint32_t disk, int64_t start, int64_t end);

private:
    std::map<std::pair<uint32_t, int64_t>, int64_t> spans_;  // (disk, start) -> end
};

}  // namespace lorvane::archives
