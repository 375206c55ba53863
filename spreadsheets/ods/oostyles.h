// The automatic styles of an OpenDocument spreadsheet, as far as the cell
// reading uses them: a text or paragraph style gives a cell its alignment.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheets/model/cell.h"

namespace lorvane::spreadsheets {

class TLVIOOStyle {
public:
    virtual ~TLVIOOStyle() = default;
    std::string StyleName;
    std::string StyleFamily;
};

class TLVIOOStyleText : public TLVIOOStyle {
public:
    TAlignment Alignment = TAlignment::taLeftJustify;
};

class TLVIOOStyleGraphic : public TLVIOOStyle {};

class TLVIOOStyleNumList : public TLVIOOStyle {};

class TLVIOOStyles {
public:
    // The first style named `name` exactly, or nullptr.
    const TLVIOOStyle* FindStyle(std::string_view name) const;
    // The style's name must not change once it is added.
    void Add(std::unique_ptr<TLVIOOStyle> style);
    void Clear();
    int Count() const { return static_cast<int>(styles_.size()); }

private:
    std::vector<std::unique_ptr<TLVIOOStyle>> styles_;
    // Each cell looks its style up by name; the views point into the
    // styles' own names.
    std::unordered_map<std::string_view, const TLVIOOStyle*> byName_;
};

// Reads the children of office:automatic-styles from a content part.
void ReadOdsStyles(std::string_view content, TLVIOOStyles& styles);

}  // namespace lorvane::spreadsheets
