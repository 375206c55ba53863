// Loads a generated .ods of `cells` number cells (rows of 10), each naming
// one of `styles` automatic styles spread over the whole list, and the same
// cells under a single style, and prints the best load time of each. The
// style lookup per cell must not grow with the number of styles.
//   ods_style_bench [folder] [cells] [styles] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/common/commandline.h"
#include "platform/files/filesizesignal.h"
#include "spreadsheets/ods/odsreader.h"
#include "tests/support/testzip.h"

namespace {

constexpr int kColumns = 10;

// Writes every style once, then the cells in rows of kColumns, and zips content.xml behind a
// mimetype entry stored with method 0. With cells 25 the rows hold 10, 10 and 5 cells. styles must
// be at least 1 for the modulo below, which main guarantees.
std::string BuildOds(int cells, int styles) {
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:compatibility:names:xsl-fo-compatible:1.0\"><office:automatic-styles>";
    // Styles are named ce1 to ceN and alternate end and center alignment by parity, so the 1-based
    // numbers computed for the cells map onto these names.
    for (int s = 0; s < styles; ++s)
        content += "<style:style style:name=\"ce" + std::to_string(s + 1) +
                   "\" style:family=\"paragraph\"><style:text-properties fo:text-align=\"" +
                   (s % 2 ? "end" : "center") + "\"/></style:style>";
    content += "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Data\">";
    // The index i is also the cell's value. The style is (i * 7919) % styles + 1, worked in long
    // long so the product cannot overflow int. With 3000 styles, i = 1 gives ce1920 and i = 2
    // gives ce839.
    for (int i = 0; i < cells; ++i) {
        if (i % kColumns == 0) content += "<table:table-row>";
        // A prime step visits the styles in an order unrelated to the list's.
        const int style = static_cast<int>((static_cast<long long>(i) * 7919) % styles) + 1;
        content += "<table:table-cell table:style-name=\"ce" + std::to_string(style) +
                   "\" office:value-type=\"float\" office:value=\"" + std::to_string(i) + "\"><text:p>" +
                   std::to_string(i) + "</text:p></table:table-cell>";
        // Closes a row after every tenth cell or after the last one, so a short final row is still
        // closed. With cells 25, rows close after i = 9, 19 and 24.
        if (i % kColumns == kColumns - 1 || i + 1 == cells) content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    // mimetype goes first and uncompressed, as ODF packages place it, and content.xml takes the
    // default method.
    return lorvane::testzip::Build(
        {{.name = "mimetype", .content = "application/vnd.oasis.opendocument.spreadsheet", .method = 0},
         {.name = "content.xml", .content = content}});
}

// Only LoadFromFile is timed, and the fastest of the runs is kept. The cell count is taken after
// the clock is read, and each run overwrites cellsRead, so the caller sees the last run's count.
double BestLoadSeconds(const std::string& path, int runs, int& cellsRead) {
    // main passes runs of at least 1, so this starting value is always replaced.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Each run builds a new reader, so no run reuses what an earlier one loaded.
        lorvane::spreadsheets::TLVIOpenOfficeSpreadsheet reader;
        reader.LoadFromFile(path);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cellsRead = 0;
        // Walking every sheet shows whether the load produced all the cells; a count below cells
        // means some were lost.
        for (int s = 0; s < reader.Sheets.Count(); ++s)
            reader.Sheets.Sheet(s)->Cells.ForEachCell(
                [&](int, int, const lorvane::spreadsheets::VariantView&) { ++cellsRead; });
    }
    return best;
}

}  // namespace

constexpr char kUsage[] =
    "usage: ods_style_bench [FOLDER] [CELLS] [STYLES] [RUNS]\n"
    "  loads a generated .ods of CELLS (200000) cells naming STYLES (3000)\n"
    "  automatic styles, written into FOLDER (/tmp), against the same cells\n"
    "  under one style; prints the best of RUNS (3) load times.\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    // atoi gives 0 on text it cannot read. max raises that, or any negative count, to 1, which
    // also keeps the modulo in BuildOds off zero.
    const int cells = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000;
    const int styles = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3000;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    // The many-styles file runs first and the one-style file second, each under its own name. The
    // two printed times differ only in how many styles the cells name.
    for (const int count : {styles, 1}) {
        const std::string path = folder + "/ods_style_bench_" + std::to_string(count) + ".ods";
        {
            // The inner block closes the stream, flushing the file, before the reader opens it.
            std::ofstream out(path, std::ios::binary);
            out << BuildOds(cells, count);
        }
        int cellsRead = 0;
        const double seconds = BestLoadSeconds(path, runs, cellsRead);
        std::printf("%d cells, %d styles: %.3f s (best of %d), %d cells read\n", cells, count, seconds, runs,
                    cellsRead);
    }
    return 0;
}
