// The workbook stream of a compound file, walked record by record.
#include <climits>
#include <string>

#include "platform/storage/compoundfile.h"
#include "platform/storage/propertyset.h"
#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/xls/biffstream.h"
#include "spreadsheets/xls/biffversion.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"
#include "spreadsheets/xls/xlserrors.h"

namespace lorvane::spreadsheets {
namespace {

std::u16string UpperAscii(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}

int ProgressValue(uint64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// Property-set strings are short; a longer count is damage, not text.
constexpr uint32_t kMaxPropertyStringBytes = 65536;

// A property's value as the document properties take it: a string up to its
// terminating zero, a file time as a date-time.
Variant PropertyValue(const platform::storage::OleProperty& p) {
    switch (p.type) {
        case platform::storage::kVtI4: return Variant::Integer(static_cast<int32_t>(p.U32()));
        case platform::storage::kVtLpstr: return Variant::Ansi(p.value.substr(0, p.value.find('\0')));
        default: return Variant::DateTime(FileTimeToDateTimeValue(p.U64()));  // kVtFiletime
    }
}

const std::u16string kSummary = u"\005SummaryInformation";
const std::u16string kDocumentSummary = u"\005DocumentSummaryInformation";

}  // namespace

void TMSExcel::LoadStorage(const platform::storage::CompoundFile& file) {
    std::u16string bookName;
    for (const platform::storage::DirectoryEntry& entry : file.RootEntries()) {
        const std::u16string upper = UpperAscii(entry.name);
        if (upper == u"WORKBOOK") {
            bookName = entry.name;
        } else if (upper == u"BOOK" && bookName.empty()) {
            bookName = entry.name;
        } else if (upper == u"_VBA_PROJECT_CUR") {
            // Macros are not read.
        } else if (entry.name == kSummary || entry.name == kDocumentSummary) {
            try {
                const platform::storage::Stream props = file.OpenStream(entry);
                const bool documentSet = entry.name == kDocumentSummary;
                platform::storage::ReadPropertySection(
                    props, kMaxPropertyStringBytes, [&](const platform::storage::OleProperty& p) {
                        SummaryInformation.SetOleProperty(static_cast<int>(p.id), PropertyValue(p), documentSet);
                    });
            } catch (const platform::storage::StorageError&) {
                // Properties that cannot be read are left out.
            }
        }
    }
    if (bookName.empty()) bookName = u"Workbook";
    Version = bookName == u"Book" ? TExcelVersion::evExcel7 : TExcelVersion::evExcel8;

    platform::storage::Stream book;
    try {
        book = file.OpenStream(bookName);
    } catch (const platform::storage::StorageError&) {
        throw ESpreadSheetError(std::string(xls::kNotValidWorkbook));
    }
    xls::BiffStream stream(book);
    const int total = ProgressValue(stream.Size());

    bool skipping = false;
    // Substreams opened and not yet closed. A BOF met inside a sheet opens a
    // nested substream (a chart embedded in the sheet): it is not a sheet of
    // its own, and its records do not belong to the sheet around it.
    int depth = 0;
    bool inSheet = false;
    for (;;) {
        if (!stream.ReadHeader(RecordType, RecordLength)) break;
        DoLoadProgress(ProgressValue(stream.Position()), total);
        if (RecordLength > MaxRecordLength()) {
            stream.Skip(RecordLength);
            DoLoadProgress(ProgressValue(stream.Position()), total);
            continue;
        }
        if (!stream.ReadData(RecordData.data(), RecordLength)) break;
        DoLoadProgress(ProgressValue(stream.Position()), total);

        const bool nested = depth > 1;
        if (!skipping && !nested && DispatchRecord(&stream)) continue;

        if (RecordType == xls::rec::kEof) {
            if (depth > 1) {
                --depth;
                continue;
            }
            depth = 0;
            inSheet = false;
            if (SheetIndex < 0) continue;
            if (SheetIndex >= SheetNames.Count() - 1) break;
            continue;
        }
        if (!xls::rec::IsBof(RecordType)) continue;
        if (RecordLength < 4) continue;  // too short to say what it opens
        const uint64_t at = stream.Position() - 4 - RecordLength;
        const bool nextSheet =
            SheetIndex + 1 < SheetNames.Count() && static_cast<uint32_t>(SheetNames.GetTag(SheetIndex + 1)) == at;
        // A sheet whose EOF is missing still gives way to the next sheet
        // where the sheet list says that sheet starts.
        if (inSheet && depth >= 1 && !nextSheet) {
            ++depth;
            continue;
        }
        depth = 1;
        const xls::RecordView bof = Record();
        const uint16_t kind = bof.U16(2);
        if (kind == xls::rec::kGlobals) {
            BuildNumber = 0;
            BuildYear = 0;
            Version = xls::GlobalsVersion(RecordType, bof.U16(0), Version);
            if ((RecordType >> 8) == 0x08) {
                BuildNumber = bof.U16(4);
                BuildYear = bof.U16(6);
            }
        } else if ((kind == xls::rec::kWorksheet || kind == xls::rec::kChart || kind == xls::rec::kMacroSheet) &&
                   SheetIndex + 1 < kMaxSheets) {
            ++SheetIndex;
            skipping = false;
            inSheet = true;
            bool skip = false;
            if (OnSheet) OnSheet(*this, SheetNames.Get(SheetIndex), SheetIndex, skip);
            if (skip) {
                if (SheetIndex >= SheetNames.Count() - 1) break;
                const uint64_t next = static_cast<uint32_t>(SheetNames.GetTag(SheetIndex + 1));
                // Only forward, so a damaged position cannot loop the load.
                if (next <= stream.Position()) break;
                stream.Seek(next);
                depth = 0;
                inSheet = false;
            }
        } else {
            skipping = true;
        }
    }
}

}  // namespace lorvane::spreadsheets
