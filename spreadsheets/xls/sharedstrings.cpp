// The shared-string table (SST) and the CONTINUE records it runs into.
//
// A string may be cut anywhere in its characters; the part in the next
// CONTINUE starts with its own option byte (8-bit or 16-bit characters).
// Formatting runs and extension data after a string are passed over across
// as many CONTINUE records as they take. Should the stream end inside the
// table, the strings read so far are kept and the load ends there.
#include <algorithm>
#include <cstdio>
#include <string>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/xls/biffstream.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"
#include "spreadsheets/xls/xlserrors.h"

namespace lorvane::spreadsheets {
namespace {

bool AcceptedOptions(uint8_t options) { return options == 0 || options == 1 || (options & 0x0C) != 0; }

std::string OptionsMessage(uint8_t options) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", options);
    return std::string(xls::kSstOptionsHead) + hex + std::string(xls::kSstOptionsTail);
}

}  // namespace

void TMSExcel::HandleSST(xls::BiffStream& stream) {
    if (!Record().Has(0, 8)) return;
    const uint32_t count = Record().U32(4);
    size_t p = 8;
    const auto left = [&]() -> size_t { return p < RecordLength ? RecordLength - p : 0; };

    // The next record, which must be a CONTINUE, replaces the current one.
    // False when the stream ends first.
    const auto readContinue = [&]() -> bool {
        uint16_t type = 0, length = 0;
        if (!stream.ReadHeader(type, length)) return false;
        if (type != xls::rec::kContinue || length > MaxRecordLength())
            throw ESpreadSheetError(std::string(xls::kContinueNotFound));
        if (!stream.ReadData(RecordData.data(), length)) return false;
        RecordType = type;
        RecordLength = length;
        p = 0;
        return true;
    };
    const auto skip = [&](uint64_t n) -> bool {
        while (n > left()) {
            n -= left();
            if (!readContinue()) return false;
        }
        p += static_cast<size_t>(n);
        return true;
    };

    for (uint32_t i = 0; i < count; ++i) {
        while (p + 3 > RecordLength)
            if (!readContinue()) return;
        const uint16_t chars = Record().U16(p);
        const uint8_t options = Record().U8(p + 2);
        p += 3;
        if (!AcceptedOptions(options)) throw ESpreadSheetError(OptionsMessage(options));
        uint32_t runs = 0, extension = 0;
        if (options & 0x08) {
            runs = Record().U16(p);
            p += 2;
        }
        if (options & 0x04) {
            extension = Record().U32(p);
            p += 4;
        }

        std::u16string text;
        text.reserve(chars);
        bool wide = options & 1;
        size_t remaining = chars;
        for (;;) {
            const size_t width = wide ? 2 : 1;
            const size_t take = std::min(left() / width, remaining);
            text += xls::ReadUnicodeString(Record(), p, take * width, wide);
            p += take * width;
            remaining -= take;
            if (remaining == 0) break;
            if (!readContinue()) return;
            wide = Record().U8(0) & 1;
            p = 1;
        }
        SharedStrings.Add(std::move(text));

        if (!skip(4ull * runs) || !skip(extension)) return;
    }
}

}  // namespace lorvane::spreadsheets
