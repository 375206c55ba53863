// Word's special characters and fields turned into plain text: cell and
// row marks, paragraph and line breaks, hidden marks, and fields (begin 19,
// separator 20, end 21) reduced to their result text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "documents/base/mswbase.h"

namespace lorvane::documents {

// The field being collected: its mapped characters from the begin mark on,
// and how many pieces were appended since that mark (the mark counts).
struct WordFieldState {
    std::u16string buffer;
    int32_t charCount = 0;
    void Clear() {
        buffer.clear();
        charCount = 0;
    }
};

// Offered every replacement: the character's kind, the character, and the
// replacement, which it may change.
using WordSysCharHook = std::function<void(TLVWordSysChar kind, const std::u16string& value, std::u16string& result)>;

// The keyword kind of a field code: the first keyword of the table that
// the code starts with (ASCII letters compared in upper case).
TLVWordSysChar FindFieldKind(std::string_view code);

// Maps one whole text. `state` carries the open field; the text's end
// writes out a field left open, so the state is empty again afterwards.
std::u16string MapWordText(std::u16string_view text, WordFieldState& state, const WordSysCharHook& hook = {});
std::u16string MapWordText(std::u16string_view text);

}  // namespace lorvane::documents
