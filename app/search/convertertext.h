// The text of a PDF as the converter writes it (UTF-8), taken piece by
// piece as code-page text and kept up to a bound: a small PDF can stand for
// gigabytes of text (thousands of pages drawing one content stream), and
// without a bound that text would fill the disk or the memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lorvane::app::search {

// The bound of one PDF's text, in code-page characters: the same as that of
// one document's text.
inline constexpr size_t kMaxConverterTextChars = size_t{64} << 20;

class ConverterText {
public:
    explicit ConverterText(size_t maxChars = kMaxConverterTextChars) : maxChars_(maxChars) {}

    // Takes the next piece of output; false once the bound is passed (the
    // converter is then ended and the text stays cut at the bound).
    bool Add(std::string_view utf8);
    // True when more text came than the bound keeps.
    bool Cut() const { return cut_; }
    // The text kept, in the code page. A sequence left incomplete at the
    // end is converted as it stands.
    std::string Take();

private:
    size_t maxChars_;
    bool cut_ = false;
    std::string pending_;  // the start of a sequence that the next piece ends
    std::string text_;
};

}  // namespace lorvane::app::search
