// The .xls reader over a workbook stream: the input becomes the "Workbook"
// stream (or, when its first byte is odd, the BIFF 5 "Book" stream) of a
// valid compound file, so the fuzzer works on the records themselves; the
// second part, if any, becomes the summary information stream.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/support/fuzzinput.h"
#include "spreadsheets/xls/msexcel.h"
#include "tests/platform/storage/cfbwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lorvane::fuzzsupport::ScratchFile file("workbook.xls");
    if (size == 0) return 0;
    const auto parts =
        lorvane::fuzzsupport::SplitParts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 2);
    std::vector<lorvane::cfbtest::Node> nodes{
        lorvane::cfbtest::StreamNode((data[0] & 1) ? u"Book" : u"Workbook", std::string(parts[0]))};
    if (parts.size() > 1)
        nodes.push_back(lorvane::cfbtest::StreamNode(u"\x05SummaryInformation", std::string(parts[1])));
    file.Write(lorvane::cfbtest::WriteCompoundFile(nodes).bytes);
    lorvane::spreadsheets::TMSExcel book;
    try {
        book.LoadFromFile(file.Path());
    } catch (const std::exception&) {
    }
    return 0;
}
