// The .xls reader over a file as it comes: plain BIFF 2 to 5 files, and
// whole compound files.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz/support/fuzzinput.h"
#include "spreadsheets/xls/msexcel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lorvane::fuzzsupport::ScratchFile file("plain.xls");
    file.Write(data, size);
    lorvane::spreadsheets::TMSExcel book;
    try {
        book.LoadFromFile(file.Path());
    } catch (const std::exception&) {
    }
    return 0;
}
