// Helpers for the reader tests: containers written into a scratch folder
// and the lines of a reader as plain UTF-8 strings for readable failures.
#pragma once

#include <string>
#include <vector>

#include "documents/base/mswbase.h"
#include "documents/base/widestrings.h"
#include "platform/text/cp1252.h"
#include "tests/support/testsupport.h"
#include "tests/support/testzip.h"

namespace lorvane::readertest {

// A fixture of tests/data/documents.
inline std::string DataFile(const std::string& name) { return testsupport::TestData("documents/" + name); }

inline std::vector<std::string> Utf8Lines(const documents::TWideStrings& list) {
    std::vector<std::string> out;
    for (const auto& line : list.Entries()) out.push_back(platform::WideToUtf8(line));
    return out;
}

// Runs the reader on `path`; the lines, or the error text as the only line
// prefixed with "error: ".
inline std::vector<std::string> Read(documents::TMSWBaseDocument& reader, const std::string& path) {
    reader.SetFileName(path);
    try {
        reader.Execute();
    } catch (const std::exception& e) {
        return {std::string("error: ") + e.what()};
    }
    return Utf8Lines(reader.Lines);
}

inline std::string WriteZip(const testsupport::TempDir& dir, const std::string& name,
                            const std::vector<testzip::Member>& members, const testzip::Layout& options = {}) {
    return dir.Write(name, testzip::Build(members, options));
}

}  // namespace lorvane::readertest
