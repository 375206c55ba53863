// docx_bench [folder] [megabytes]: writes a large .docx into the folder (the
// system's temporary folder by default), extracts its text with the .docx
// reader, then times `unzip -p` of its document.xml piped into Python's
// iterparse collecting the w:t text, and prints both times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/commandline.h"
#include "bench/docx/bigdocx.h"
#include "documents/readers/docxreader.h"
#include "platform/files/filesizesignal.h"

namespace {

// Steady-clock time elapsed since `since`, in seconds.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

constexpr char kUsage[] =
    "usage: docx_bench [FOLDER] [MEGABYTES]\n"
    "  writes a .docx of about MEGABYTES (100) of document.xml into FOLDER (the\n"
    "  temporary folder), extracts its text and times it against unzip piped\n"
    "  into Python's iterparse.\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    // Options are answered before any argument is read as a folder or a size.
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    // A MEGABYTES that is not a number reads as 0, which gives a document.xml with only its
    // opening and closing parts.
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string path = folder + "/lorvane-bench-big.docx";

    auto start = std::chrono::steady_clock::now();
    const lorvane::bench::BigDocx stats = lorvane::bench::WriteBigDocx(path, megabytes);
    std::printf("generated %s: document.xml %.1f MB, %llu paragraphs, container %.1f MB (%.1f s)\n", path.c_str(),
                static_cast<double>(stats.xmlBytes) / 1e6, static_cast<unsigned long long>(stats.paragraphs),
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, Seconds(start));

    start = std::chrono::steady_clock::now();
    size_t textBytes = 0;
    int lines = 0;
    {
        lorvane::documents::TMSWordXDocument reader;
        reader.SetFileName(path);
        reader.Execute();
        textBytes = reader.Lines.GetAnsiText().size();
        lines = reader.Lines.Count();
    }
    const double ours = Seconds(start);
    std::printf("docx reader:        %.2f s (%d lines, %zu bytes of text)\n", ours, lines, textBytes);

    // The reference parses the same document.xml, streamed out of the container. Its output is
    // thrown away; only its exit status and time are kept.
    const std::string command =
        "unzip -p '" + path + "' word/document.xml | /usr/bin/python3 '" + LORVANE_DOCX_ITERPARSE + "' > /dev/null";
    start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double reference = Seconds(start);
    std::printf("unzip | iterparse:  %.2f s (exit %d)\n", reference, rc);
    // Above 1 the reader was faster: 2.0 means the reference took twice as long.
    std::printf("ratio:              %.2fx\n", reference / ours);
    std::filesystem::remove(path);
    // Exits 0 only when the reference command succeeded and the reader beat it; the generated file
    // has been removed either way.
    return rc == 0 && ours < reference ? 0 : 1;
}
