// The parts of an .xlsx package by name (ASCII letters caseless, the first
// of equal names winning), indexed once so that a workbook of many sheets
// does not search the member list for every one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lorvane::documents {
class TZipArchive;
class ZipMemberReader;
}  // namespace lorvane::documents

namespace lorvane::spreadsheets {

class PackageParts {
public:
    explicit PackageParts(documents::TZipArchive& zip);
    bool Has(std::string_view name) const;
    // The part's bytes; empty when there is no such part. Errors of the
    // member reader (bad data, CRC) go through.
    std::string Get(std::string_view name) const;
    // The part's bytes in pieces; null when there is no such part.
    std::unique_ptr<documents::ZipMemberReader> Open(std::string_view name) const;

private:
    documents::TZipArchive& zip_;
    std::unordered_map<std::string, int> index_;
};

}  // namespace lorvane::spreadsheets
