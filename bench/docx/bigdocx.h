// Writes a .docx whose word/document.xml is about `megabytes` MB of
// ordinary WordprocessingML: styled paragraphs of several runs, tabs,
// accented text and now and then a small table.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane::bench {

struct BigDocx {
    uint64_t xmlBytes = 0;   // size of word/document.xml
    uint64_t textChars = 0;  // characters inside w:t elements
    uint64_t paragraphs = 0;
};

BigDocx WriteBigDocx(const std::string& path, int megabytes);

}  // namespace lorvane::bench
