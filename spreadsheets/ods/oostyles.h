// The automatic styles of an OpenDocument spreadsheet, as far as the cell
// reading uses them: a text or paragraph style gives a cell its alignment.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/cell.h"

namespace sheets {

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
    void Add(std::unique_ptr<TLVIOOStyle> style) { styles_.push_back(std::move(style)); }
    void Clear() { styles_.clear(); }
    int Count() const { return static_cast<int>(styles_.size()); }

private:
    std::vector<std::unique_ptr<TLVIOOStyle>> styles_;
};

// Reads the children of office:automatic-styles from a content part.
void ReadOdsStyles(std::string_view content, TLVIOOStyles& styles);

}  // namespace sheets
