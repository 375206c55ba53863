// A list of wide strings each carrying a 32-bit tag: the sheet names (tagged
// with a sheet's stream position in .xls files) and the shared-string table
// of the Excel readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
    // The same without a copy, valid until the list next changes.
    std::u16string_view View(int index) const;
    virtual int GetTag(int index) const;

    int Add(std::u16string s);
    virtual int AddWithTag(std::u16string s, int tag);
    // The bad-index cases raise ESpreadSheetError "WideStrings index out of
    // bounds" and change nothing. Put with index == Count appends.
    virtual void SetTag(int index, int tag);
    void Put(int index, std::u16string s);
    virtual void PutWithTag(int index, std::u16string s, int tag);
    virtual void Delete(int index);
    void Clear();

private:
    // The texts lie one after another in blocks that never move, so that a
    // table of millions of short strings (a workbook's shared strings)
    // costs little more than its characters: no allocation per string, and
    // no spare room but in the last block. A text longer than a block gets
    // one of its own; a text put over another leaves the old one's room.
    static constexpr size_t kBlockUnits = 32768;
    static constexpr size_t kOwnBlockUnits = 4096;
    struct Entry {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
        int32_t tag;
    };
    Entry Store(std::u16string_view s);
    std::vector<Entry> entries_;
    std::vector<std::u16string> blocks_;
    bool lastTakesMore_ = false;  // the last block is not one text's own
};

}  // namespace lorvane::spreadsheets
