// The stored form of the saved searches: one settings value, `Searches`,
// holding the records newest first. A record is Directory, SearchText,
// FileSpec and Flags, each followed by byte 127, and ends with byte 128.
//
// Fields are UTF-8, as the program keeps its other texts in the settings
// file. UTF-8 uses byte 128 as a continuation byte (the Cyrillic "р" is
// D1 80) and byte 127 for DEL, so inside a field those two bytes, and the
// escape byte itself, are written as byte 255 followed by 1, 2 or 3. Byte
// 255 never occurs in UTF-8, so texts without those bytes are stored as
// they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

inline constexpr char kSavedFieldEnd = '\x7f';
inline constexpr char kSavedRecordEnd = '\x80';

struct TSavedSearch {
    std::string Directory;
    std::string SearchText;
    std::string FileSpec;
    // One letter per checked option, in the order of kSavedSearchOptionLetters.
    std::string Flags;

    bool operator==(const TSavedSearch&) const = default;
};

// "X" text files, "B" binary files, "I" sub-folders, "Z" archives, "C" case,
// "W" whole words, "L" literal.
inline constexpr std::string_view kSavedSearchOptionLetters = "XBIZCWL";

std::string EscapeSavedField(std::string_view field);
std::string UnescapeSavedField(std::string_view field);

// The record text of one search, terminator included.
std::string EncodeSavedSearch(const TSavedSearch& search);

// The records of the value in stored order. Every piece up to a byte 128 is
// a record, and so is a last piece without one; an empty piece between two
// terminators is an empty record. Missing fields read as empty.
std::vector<TSavedSearch> ParseSavedSearches(std::string_view value);

// The value without the records that are byte for byte the record of
// `search`; every other record stays exactly as stored. `removed` (optional)
// receives the number of records taken out.
std::string RemoveSavedSearch(std::string_view value, const TSavedSearch& search, int* removed = nullptr);

}  // namespace lorvane
