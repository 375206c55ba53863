// The base of the spreadsheet readers. A reader reports what it finds
// through the events below; a load installs the model's own handler for
// every event the caller left unassigned, and those handlers build the
// sheets and cells.
//
// The caller's sequence: LoadFromFile, then Sheets (Count, GetSheet), and in
// each sheet Caption and Cells. A failed load raises (ESpreadSheetError or
// another std::exception from a lower layer) and keeps the sheets stored so
// far until the next load or the reader's end.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <limits>
#include <span>
#include <string>

#include "spreadsheets/model/cell.h"
#include "spreadsheets/model/spreadsheets.h"

namespace lorvane::spreadsheets {

class TCustomSpreadSheetFile;

struct TBIFFRecordHeader {
    uint16_t RecordType = 0;
    uint16_t Length = 0;
};

struct TLVRange {
    int32_t FirstRow = 1;
    int32_t LastRow = std::numeric_limits<int32_t>::max();
    int32_t FirstCol = 1;
    int32_t LastCol = std::numeric_limits<int32_t>::max();
};

using TOnSheet =
    std::function<void(TCustomSpreadSheetFile& sender, const std::u16string& caption, int index, bool& skip)>;
using TOnCellValue =
    std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int row, int column, int formatIndex,
                       const Variant& value, TAlignment alignment, TLVICellType cellType)>;
using TOnGetCellValue =
    std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int row, int column, Variant& value)>;
using TOnDimensions = std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int firstRow, int lastRow,
                                         int firstColumn, int lastColumn)>;
using TOnColumnWidth = std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int columnNo, int width)>;
using TOnRowHeight = std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int rowNo, int height)>;
using TOnRecord =
    std::function<void(TCustomSpreadSheetFile& sender, const TBIFFRecordHeader& header, std::span<const uint8_t> data)>;
using TErrorParseRecord = std::function<void(TCustomSpreadSheetFile& sender, const std::exception& error, bool& abort)>;
using TOnLoadProgress = std::function<void(TCustomSpreadSheetFile& sender, int position, int totalSize)>;

class TCustomSpreadSheetFile {
public:
    TCustomSpreadSheetFile() = default;
    virtual ~TCustomSpreadSheetFile() = default;
    TCustomSpreadSheetFile(const TCustomSpreadSheetFile&) = delete;
    TCustomSpreadSheetFile& operator=(const TCustomSpreadSheetFile&) = delete;

    virtual bool IsEncrypted() const { return false; }

    std::string FileName;  // native path of the last load
    bool LoadNULLs = false;
    TLVRange Range;

    TOnColumnWidth OnColumnWidth;
    TOnRowHeight OnRowHeight;
    TOnDimensions OnDimensions;
    TOnCellValue OnCellValue;
    TOnGetCellValue OnGetCellValue;
    TOnSheet OnSheet;
    TOnRecord OnRecord;
    TErrorParseRecord OnErrorProcess;
};

class TSpreadSheetFile : public TCustomSpreadSheetFile {
public:
    TSpreadSheetFile() = default;

    // Checks the name ("File is not defined." for an empty or blank one,
    // "File does not exist." when no such file is there), keeps it in
    // FileName and resets the workbook; a failed check changes nothing.
    // Readers run this first, then open and parse the file.
    virtual void LoadFromFile(const std::string& fileName);
    // The base only resets; readers run this first, then parse.
    virtual void LoadFromStream(std::istream& stream);
    // Clears the workbook and installs the model's handlers for the events
    // still unassigned. Readers extend it to clear their own state.
    virtual void Reset();

    void DoLoadProgress(int position, int totalSize);

    TSpreadSheets Sheets;
    // Set by a load that left text of the workbook unread at one of the
    // reader's bounds (a cut cell, strings or sheets past a count, the
    // package's size), so that a search does not take the rest for absent.
    bool CutAtBound = false;
    TLVIColumnNameKind NameKind = TLVIColumnNameKind::nkAlphabet;
    TLVIRowStatuses LoadRowStatutes = 1u << static_cast<unsigned>(TLVIRowStatus::rsNormal);
    bool ParseBLOB = true;
    TOnLoadProgress OnLoadProgress;

    // The model's own handlers.
    void HandleSheet(const std::u16string& caption, int index, bool& skip);
    void HandleCellValue(int sheetNo, int row, int column, int formatIndex, const Variant& value, TAlignment alignment,
                         TLVICellType cellType);
    void HandleGetCellValue(int sheetNo, int row, int column, Variant& value);
    void HandleDimensions(int sheetNo, int firstRow, int lastRow, int firstColumn, int lastColumn);
    void HandleColumnWidth(int sheetNo, int columnNo, int width);

protected:
    // Hands back the room the load did not need; readers call it when a
    // load ends, whether or not it succeeded.
    void EndLoad();

    // Calls EndLoad when it goes out of scope.
    class LoadScope {
    public:
        explicit LoadScope(TSpreadSheetFile& file) : file_(file) {}
        ~LoadScope() { file_.EndLoad(); }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        TSpreadSheetFile& file_;
    };
};

}  // namespace lorvane::spreadsheets
