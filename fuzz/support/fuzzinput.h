// Helpers the fuzz targets share: cutting one input into several parts,
// wrapping parts into a stored ZIP container, and a scratch file for the
// readers that only open files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane::fuzzsupport {

// Parts are separated by this line; seeds are written the same way, so the
// fuzzer starts from inputs whose parts reach the readers whole.
inline constexpr std::string_view kPartSeparator = "\n@@@@\n";

// At most `maxParts` parts; the last one takes the rest of the input.
std::vector<std::string_view> SplitParts(std::string_view input, size_t maxParts);

// A ZIP container holding the named members stored (method 0), with a
// correct central directory, so the member reader hands the bytes over as
// they are.
std::string StoredZip(const std::vector<std::pair<std::string, std::string_view>>& members);

// Input that already is a ZIP container (starts with a local header) is
// used as it is, so real documents in the corpus reach the readers too.
bool LooksLikeZip(std::string_view input);

// A file under the temporary folder, private to this process, removed when
// the program ends; Write replaces its content.
class ScratchFile {
public:
    explicit ScratchFile(std::string_view suffix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    void Write(const uint8_t* data, size_t size) const;
    void Write(std::string_view data) const { Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()); }

private:
    std::string path_;
};

}  // namespace lorvane::fuzzsupport
