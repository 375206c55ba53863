// One stored cell and the small enumerations the readers and the model share.
#pragma once

#include <cstdint>

#include "spreadsheets/model/variant.h"

namespace lorvane::spreadsheets {

enum class TLVICellType : uint8_t {
    ictUnknown,
    ictEmpty,
    ictString,
    ictInteger,
    ictDecimal,
    ictDateTime,
    ictBoolean,
    ictMemo,
    ictDate,
    ictTime,
};

enum class TLVIRowStatus : uint8_t { rsNormal, rsDeleted, rsError };
using TLVIRowStatuses = uint8_t;  // a set of (1 << TLVIRowStatus) bits

enum class TLVIColumnNameKind : uint8_t { nkAlphabet, nkFieldName };

enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// A copy of what the model holds at one position.
struct TLVICell {
    Variant Value;  // never Null or Empty for a stored cell
    TAlignment Alignment = TAlignment::taLeftJustify;
    int32_t FormatIndex = -1;
    TLVICellType CellType = TLVICellType::ictUnknown;
};

}  // namespace lorvane::spreadsheets
