/*
 * Looks up package parts by name through an index built once from the archive's member list. Names
 * are folded so that ASCII letters compare caseless, and Has, Get and Open each fold the asked
 * name the same way before finding its member index.
 */
#include "spreadsheets/xlsx/packageparts.h"

#include "documents/zip/ziparchive.h"

namespace lorvane::spreadsheets {
namespace {

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

PackageParts::PackageParts(documents::TZipArchive& zip) : zip_(zip) {
    const documents::TLocalFiles& files = zip.Files();
    // emplace keeps the first member of each folded name, so a later member whose name differs
    // only in case is never reached.
    for (size_t i = 0; i < files.size(); ++i) index_.emplace(Folded(files[i].FileName), static_cast<int>(i));
}

bool PackageParts::Has(std::string_view name) const { return index_.count(Folded(name)) != 0; }

std::string PackageParts::Get(std::string_view name) const {
    const auto it = index_.find(Folded(name));
    return it == index_.end() ? std::string() : zip_.GetData(it->second);
}

std::unique_ptr<documents::ZipMemberReader> PackageParts::Open(std::string_view name) const {
    const auto it = index_.find(Folded(name));
    return it == index_.end() ? nullptr : zip_.OpenMember(it->second);
}

}  // namespace lorvane::spreadsheets
