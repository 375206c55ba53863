// Loads and walks a generated .xlsx of 250,000 cells (50,000 rows x 5,
// numbers and text), timed against openpyxl in read-only mode on the same
// file, and measures the model's retained memory against the cells' text as
// UTF-16. Build it optimised:
//   cmake -DCMAKE_BUILD_TYPE=Release ... && sheet_bench [folder] [rows] [runs]
// Exits 1 when either figure misses its bound (a tenth of openpyxl's time,
// five times the text).
//
// Two more cases, run on their own so that /usr/bin/time -v measures the
// load alone:
//   sheet_bench numbers <file> <rows>  writes rows x 10 numbers in one sheet
//   sheet_bench cells <file> <rows>    writes the workbook of the first case
//   sheet_bench strings <file> <rows>  writes rows x 10 cells, 2.5 distinct
//                                      shared strings a row
//   sheet_bench load <file>            loads it once: cells, time, model size
//   sheet_bench styles [runs]          loads a workbook of 64,000 cell formats
//                                      and 40,000 cell styles (bound 0.5 s)
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/common/commandline.h"
#include "bench/sheets/bigxlsx.h"
#include "platform/files/filesizesignal.h"
#include "spreadsheets/model/celltext.h"
#include "spreadsheets/xlsx/msexcelx.h"

namespace {

struct Walk {
    size_t cells = 0;
    size_t textBytes = 0;   // the cells' values as UTF-16
    size_t textLength = 0;  // of the 8-bit texts the search matches
};

Walk WalkBook(const lorvane::spreadsheets::TSpreadSheetFile& reader) {
    Walk w;
    for (int s = 0; s < reader.Sheets.Count(); ++s)
        reader.Sheets.Sheet(s)->Cells.ForEachCell([&](int, int, const lorvane::spreadsheets::VariantView& v) {
            ++w.cells;
            w.textBytes += v.wide.size() * sizeof(char16_t);
            w.textLength += lorvane::spreadsheets::CellText(v).size();
        });
    return w;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

double OpenpyxlSeconds(const std::string& path, int runs) {
    const std::string command =
        "/usr/bin/python3 " LORVANE_SHEET_OPENPYXL " '" + path + "' " + std::to_string(runs) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1;
    size_t cells = 0;
    if (std::fscanf(pipe, "%lf %zu", &seconds, &cells) != 2) seconds = -1;
    pclose(pipe);
    return seconds;
}

}  // namespace

int LoadOnce(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    lorvane::spreadsheets::TMSExcelX reader;
    reader.LoadFromFile(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Walk walk = WalkBook(reader);
    const lorvane::spreadsheets::TSpreadSheet* sheet = reader.Sheets.Sheet(0);
    const int lastRow = sheet->Cells.RowCount() - 1;
    const std::string last = lorvane::spreadsheets::CellText(sheet->Cells.GetCellValue(9, lastRow));
    std::printf("cells %zu in %d rows, last J%d = %s\n", walk.cells, lastRow + 1, lastRow + 1, last.c_str());
    std::printf("load %.3f s; model retained %zu bytes\n", seconds, sheet->Cells.RetainedBytes());
    return walk.cells > 0 ? 0 : 1;
}

int LoadStyles(int runs) {
    const std::string path = "/tmp/sheet_bench_styles.xlsx";
    {
        std::ofstream out(path, std::ios::binary);
        out << lorvane::sheetbench::BuildStyleBloatXlsx();
    }
    double best = 1e9;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        lorvane::spreadsheets::TMSExcelX reader;
        reader.LoadFromFile(path);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ok = ok && reader.XFList.size() == 64000 && reader.Fonts.size() == 1 && WalkBook(reader).cells == 2 &&
             reader.Sheets.Sheet(0)->Cells.GetCellValue(0, 0).Type() == lorvane::spreadsheets::VarType::DateTime;
    }
    std::printf("styles part of 64,000 cell formats and 40,000 cell styles: best of %d %.3f s (bound 0.5)%s\n", runs,
                best, ok ? "" : "; WRONG CONTENT");
    return ok && best <= 0.5 ? 0 : 1;
}

constexpr char kUsage[] =
    "usage: sheet_bench [FOLDER] [ROWS] [RUNS]\n"
    "       sheet_bench numbers FILE ROWS\n"
    "       sheet_bench cells FILE ROWS\n"
    "       sheet_bench strings FILE ROWS\n"
    "       sheet_bench load FILE\n"
    "       sheet_bench styles [RUNS]\n"
    "  loads and walks a generated .xlsx of ROWS (50000) x 5 cells, written\n"
    "  into FOLDER (/tmp), against openpyxl; or writes, loads or times the\n"
    "  single cases.\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "numbers" && argc > 3) {
        const size_t xml = lorvane::sheetbench::WriteNumbersXlsx(argv[2], std::atoi(argv[3]));
        std::printf("worksheet XML %zu bytes\n", xml);
        return 0;
    }
    if (mode == "cells" && argc > 3) {
        std::ofstream out(argv[2], std::ios::binary);
        out << lorvane::sheetbench::BuildBigXlsx(std::atoi(argv[3]));
        return out ? 0 : 1;
    }
    if (mode == "strings" && argc > 3) {
        const size_t xml = lorvane::sheetbench::WriteSharedStringsXlsx(argv[2], std::atoi(argv[3]));
        std::printf("worksheet XML %zu bytes\n", xml);
        return 0;
    }
    if (mode == "load" && argc > 2) return LoadOnce(argv[2]);
    if (mode == "styles") return LoadStyles(argc > 2 ? std::atoi(argv[2]) : 5);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const int rows = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::string path = folder + "/sheet_bench.xlsx";
    {
        std::ofstream out(path, std::ios::binary);
        out << lorvane::sheetbench::BuildBigXlsx(rows);
    }

    double best = 1e9;
    Walk walk;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        lorvane::spreadsheets::TMSExcelX reader;
        reader.LoadFromFile(path);
        walk = WalkBook(reader);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    const size_t before = HeapInUse();
    auto reader = std::make_unique<lorvane::spreadsheets::TMSExcelX>();
    reader->LoadFromFile(path);
    const size_t heapAfter = HeapInUse() - before;
    size_t model = 0;
    for (int s = 0; s < reader->Sheets.Count(); ++s) model += reader->Sheets.Sheet(s)->Cells.RetainedBytes();

    std::printf("cells %zu, text as UTF-16 %zu bytes\n", walk.cells, walk.textBytes);
    std::printf("load and walk: best of %d %.3f s\n", runs, best);
    std::printf("model retained %zu bytes = %.2fx the text; heap held by the whole reader %zu bytes = %.2fx\n", model,
                static_cast<double>(model) / static_cast<double>(walk.textBytes), heapAfter,
                static_cast<double>(heapAfter) / static_cast<double>(walk.textBytes));
    const double reference = OpenpyxlSeconds(path, std::max(1, runs / 2));
    bool ok = static_cast<double>(model) < 5.0 * static_cast<double>(walk.textBytes);
    if (reference > 0) {
        std::printf("openpyxl read-only load and walk: %.3f s; ratio %.3f (bound 0.1)\n", reference, best / reference);
        ok = ok && best < reference / 10;
    } else {
        std::printf("openpyxl not available: no time reference\n");
    }
    return ok ? 0 : 1;
}
