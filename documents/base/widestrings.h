// The list of wide text lines that a document reader fills: one entry per
// line, read back as one text with CR LF after every line.
#pragma once

#include <string>
#include <vector>

namespace lorvane::documents {

class TWideStrings {
public:
    TWideStrings() = default;
    virtual ~TWideStrings() = default;
    TWideStrings(const TWideStrings&) = default;
    TWideStrings& operator=(const TWideStrings&) = default;

    void Add(std::u16string s);
    // Index == Count appends; outside 0..Count raises EDocumentError
    // "WideStrings index out of bounds" and leaves the list unchanged.
    void Insert(int index, std::u16string s);
    // An empty string for an index outside the list.
    std::u16string Get(int index) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

    // Every entry followed by U+000D U+000A; empty for an empty list.
    virtual std::u16string GetText() const;
    // GetText in Windows-1252; characters without a byte become '?'.
    std::string GetAnsiText() const;

    const std::vector<std::u16string>& Entries() const { return entries_; }

private:
    std::vector<std::u16string> entries_;
};

}  // namespace lorvane::documents
