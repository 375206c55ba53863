// Every kind of each family of the format table except None, for the tests
// that walk them. Each kind is named in a switch without a default, so a kind
// added to an enum fails the tests' build (-Wswitch) until it is named here;
// from then on every test that walks the kinds meets it.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "app/search/formattable.h"

namespace lorvane::formatkinds {

constexpr bool Named(app::search::DocumentKind kind) {
    using enum app::search::DocumentKind;
    switch (kind) {
        case None:
        case Docx:
        case Odt:
        case Epub:
        case Doc: return true;
    }
    return false;
}

constexpr bool Named(app::search::SpreadsheetKind kind) {
    using enum app::search::SpreadsheetKind;
    switch (kind) {
        case None:
        case Xls:
        case Xlsx:
        case Ods: return true;
    }
    return false;
}

constexpr bool Named(app::search::ArchiveKind kind) {
    using enum app::search::ArchiveKind;
    switch (kind) {
        case None:
        case Zip:
        case Rar:
        case Cab: return true;
    }
    return false;
}

// The enumerators run from None, 0, without gaps.
template <class Kind>
std::vector<Kind> KindsAfterNone() {
    std::vector<Kind> kinds;
    for (int i = 1; Named(static_cast<Kind>(i)); ++i) kinds.push_back(static_cast<Kind>(i));
    return kinds;
}

inline std::vector<app::search::DocumentKind> DocumentKinds() { return KindsAfterNone<app::search::DocumentKind>(); }
inline std::vector<app::search::SpreadsheetKind> SpreadsheetKinds() {
    return KindsAfterNone<app::search::SpreadsheetKind>();
}
inline std::vector<app::search::ArchiveKind> ArchiveKinds() { return KindsAfterNone<app::search::ArchiveKind>(); }

// The one sample file of a kind that every reader is tried on:
// "conformance" with the lower-cased extension of the kind's first row (in
// tests/data/documents or tests/data/spreadsheets).
template <class Kind>
std::string ConformanceSample(Kind kind, Kind app::search::FormatRow::*family) {
    for (const app::search::FormatRow& row : app::search::Formats()) {
        if (row.*family != kind) continue;
        std::string name = "conformance";
        for (const char c : row.extension) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
    return "(no row in the format table)";
}

}  // namespace lorvane::formatkinds
