// Cell formats (XF), number formats (FORMAT) and fonts.
#include "platform/text/cp1252.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"

namespace lorvane::spreadsheets {

void TMSExcel::HandleXF() {
    const xls::RecordView r = Record();
    switch (RecordType) {
        case xls::rec::kXF2:
            if (r.Has(0, 3)) AddFormat(false, {}, -1, r.U8(0), r.U8(2) & 0x3F);
            break;
        case xls::rec::kXF:
            if (r.Has(0, 8)) AddFormat(false, {}, r.U16(6), r.U16(0), r.U16(2));
            break;
        case xls::rec::kXF3:
            // BIFF3 XFs keep no usable format index: their cells are plain
            // numbers.
            if (r.Has(0, 1)) AddFormat(false, {}, -1, r.U8(0), -1);
            break;
        case xls::rec::kXF4:
            if (r.Has(0, 2)) AddFormat(false, {}, -1, r.U8(0), r.U8(1));
            break;
        default: break;
    }
}

void TMSExcel::HandleFormat() {
    const xls::RecordView r = Record();
    if (!r.Has(0, 3)) return;
    const int index = r.U16(0);
    const uint8_t length = r.U8(2);
    std::u16string text;
    if (IsBiff8()) {
        if (!r.Has(0, 5)) return;
        text = ByteString(4, length, !(r.U8(4) & 1));
    } else {
        // Earlier versions: the characters right after the length byte.
        text = platform::AnsiToWide(xls::ReadRawBytes(r, 3, length));
    }
    if (Version == TExcelVersion::evExcel4) {
        // BIFF4 formats carry no index of their own: they are numbered by
        // arrival within their substream, and its XFs use those numbers, so
        // the built-in table does not apply once the file lists its own.
        if (biff4FormatCount_ == 0) FormatStrings.clear();
        if (biff4FormatCount_ > kMaxFormatIndex) return;
        AddFormat(true, platform::WideToAnsi(text), -1, -1, biff4FormatCount_++);
        return;
    }
    AddFormat(true, platform::WideToAnsi(text), -1, -1, index);
}

// Nothing in the program reads the fonts; they are kept for the font list
// to line up with the XFs that name them.
void TMSExcel::HandleFont() {
    const xls::RecordView r = Record();
    if (!r.Has(0, 4)) return;
    TSheetFont font;
    font.Size = r.U16(0) / 20;
    const uint16_t options = r.U16(2);
    if (r.U16(6) > 699) font.Style |= fsBold;
    if (options & 0x02) font.Style |= fsItalic;
    if ((options & 0x04) || r.U8(10) != 0) font.Style |= fsUnderline;
    if (options & 0x08) font.Style |= fsStrikeOut;
    font.Color = r.U8(5) != 0 ? RgbColor(0, 0, 0) : ColorFromIndex(r.U8(4));
    font.Charset = r.U8(12);
    // The name follows the fixed fields, which grew with the versions.
    std::u16string name;
    if (Version <= TExcelVersion::evExcel2) name = platform::AnsiToWide(xls::ReadRawBytes(r, 5, r.U8(4)));
    else if (Version <= TExcelVersion::evExcel4) name = platform::AnsiToWide(xls::ReadRawBytes(r, 7, r.U8(6)));
    else name = ByteString(15, r.U8(14), !((r.U8(15) & 1) && IsBiff8()));
    font.Name = platform::WideToAnsi(name);
    Fonts.push_back(std::move(font));
}

}  // namespace lorvane::spreadsheets
