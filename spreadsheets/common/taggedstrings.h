// A list of wide strings each carrying a 32-bit tag: the sheet names (tagged
// with a sheet's stream position in .xls files) and the shared-string table
// of the Excel readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane::spreadsheets {

class TWideStrings {
public:
    TWideStrings() = default;
    virtual ~TWideStrings() = default;
    TWideStrings(const TWideStrings&) = default;
    TWideStrings& operator=(const TWideStrings&) = default;

    int Count() const { return static_cast<int>(entries_.size()); }
    // Empty text and tag 0 for an index outside the list.
    std::u16string Get(int index) const;
    virtual int GetTag(int index) const;

    int Add(std::u16string s);
    virtual int AddWithTag(std::u16string s, int tag);
    // The bad-index cases raise ESpreadSheetError "WideStrings index out of
    // bounds" and change nothing. Put with index == Count appends.
    virtual void SetTag(int index, int tag);
    void Put(int index, std::u16string s);
    virtual void PutWithTag(int index, std::u16string s, int tag);
    virtual void Delete(int index);
    void Clear() { entries_.clear(); }

private:
    struct TWString {
        std::u16string text;
        int32_t tag = 0;
    };
    std::vector<TWString> entries_;
};

}  // namespace lorvane::spreadsheets
