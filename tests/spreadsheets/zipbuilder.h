// Builds small ZIP containers in memory for the reader tests: members are
// stored or deflated, with a central directory and an end record.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sheettest {

class ZipBuilder {
public:
    ZipBuilder& Add(std::string name, std::string data, bool deflate = true) {
        members_.push_back({std::move(name), std::move(data), deflate});
        return *this;
    }
    std::string Build() const;

private:
    struct Member {
        std::string name;
        std::string data;
        bool deflate;
    };
    std::vector<Member> members_;
};

// A minimal .xlsx: one worksheet part per entry of `sheets` (named
// Sheet1, Sheet2, ...), with optional shared strings and styles.
std::string MinimalXlsx(const std::vector<std::string>& sheetData, const std::string& sharedStrings = "",
                        const std::string& styles = "", const std::string& workbookPr = "");

}  // namespace sheettest
