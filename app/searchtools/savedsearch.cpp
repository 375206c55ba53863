#include "app/searchtools/savedsearch.h"

#include <iterator>

namespace lorvane {

namespace {

constexpr char kEscape = '\xff';

// Which byte an escape stands for, by the byte after it.
constexpr char kEscapedBytes[] = {kSavedFieldEnd, kSavedRecordEnd, kEscape};

// The pieces of `text` up to each `delimiter`, in order. Pieces are cut at
// every delimiter byte: the separators never occur inside an escaped field,
// so double quotes in a search text carry no meaning here.
std::vector<std::string_view> Split(std::string_view text, char delimiter) {
    std::vector<std::string_view> pieces;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find(delimiter, from);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(from));
            break;
        }
        pieces.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return pieces;
}

}  // namespace

std::string EscapeSavedField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        bool escaped = false;
        for (size_t i = 0; i < std::size(kEscapedBytes); ++i) {
            if (c == kEscapedBytes[i]) {
                out.push_back(kEscape);
                out.push_back(static_cast<char>(i + 1));
                escaped = true;
                break;
            }
        }
        if (!escaped) out.push_back(c);
    }
    return out;
}

std::string UnescapeSavedField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == kEscape && i + 1 < field.size()) {
            const auto code = static_cast<unsigned char>(field[i + 1]);
            if (code >= 1 && code <= std::size(kEscapedBytes)) {
                out.push_back(kEscapedBytes[code - 1]);
                ++i;
                continue;
            }
        }
        // A lone escape byte comes from a value this program did not write.
        out.push_back(field[i]);
    }
    return out;
}

std::string EncodeSavedSearch(const TSavedSearch& s) {
    std::string record;
    for (const std::string* field : {&s.Directory, &s.SearchText, &s.FileSpec, &s.Flags}) {
        record += EscapeSavedField(*field);
        record += kSavedFieldEnd;
    }
    record += kSavedRecordEnd;
    return record;
}

std::vector<TSavedSearch> ParseSavedSearches(std::string_view value) {
    std::vector<TSavedSearch> searches;
    for (std::string_view record : Split(value, kSavedRecordEnd)) {
        const std::vector<std::string_view> fields = Split(record, kSavedFieldEnd);
        auto field = [&fields](size_t n) { return n < fields.size() ? UnescapeSavedField(fields[n]) : std::string(); };
        searches.push_back(TSavedSearch{field(0), field(1), field(2), field(3)});
    }
    return searches;
}

std::string RemoveSavedSearch(std::string_view value, const TSavedSearch& search, int* removed) {
    const std::string target = EncodeSavedSearch(search);
    std::string out;
    out.reserve(value.size());
    int count = 0;
    size_t from = 0;
    while (from < value.size()) {
        const size_t end = value.find(kSavedRecordEnd, from);
        // A record with its terminator, or an unterminated last piece.
        const size_t next = end == std::string_view::npos ? value.size() : end + 1;
        const std::string_view record = value.substr(from, next - from);
        if (record == target) {
            ++count;
        } else {
            out.append(record);
        }
        from = next;
    }
    if (removed) *removed = count;
    return out;
}

}  // namespace lorvane
