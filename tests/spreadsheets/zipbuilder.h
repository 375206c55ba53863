// Collects the members of a small ZIP container for the reader tests, stored
// or deflated, and writes it with the shared test writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/testzip.h"

namespace lorvane::sheettest {

class ZipBuilder {
public:
    ZipBuilder& Add(std::string name, std::string data, bool deflate = true) {
        const uint16_t method = deflate ? 8 : 0;
        members_.push_back({.name = std::move(name), .content = std::move(data), .method = method});
        return *this;
    }
    std::string Build() const { return testzip::Build(members_); }

private:
    std::vector<testzip::Member> members_;
};

// A minimal .xlsx: one worksheet part per entry of `sheets` (named
// Sheet1, Sheet2, ...), with optional shared strings and styles.
std::string MinimalXlsx(const std::vector<std::string>& sheetData, const std::string& sharedStrings = "",
                        const std::string& styles = "", const std::string& workbookPr = "");

}  // namespace lorvane::sheettest
