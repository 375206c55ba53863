// Masks, pattern building, checks, dates, sizes and the summary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

#include "app/search/filedate.h"
#include "app/search/filekind.h"
#include "app/search/filereader.h"
#include "app/search/masks.h"
#include "app/search/passedover.h"
#include "app/search/searchpattern.h"
#include "app/search/searchrequest.h"
#include "app/search/summary.h"
#include "app/search/textlines.h"
#include "app/search/utf16copy.h"
#include "app/search/wildcard.h"
#include "platform/locale/locale.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;

namespace {

// WildcardMatch takes the name first and the mask second. '*' backtracks, so "A.TXT.TXT" still
// matches "*.TXT", and '?' needs exactly one character, so "AC" fails "A?C" and "B" fails "*?B".
// The two-byte sequence before ".txt" is taken by a single '?'. An empty mask matches nothing, and
// "*.*" needs a dot in the name.
TEST(WildcardMatch, BacktracksLikeAStandardMatcher) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"X.BAK", "*.BAK", true},
        {"x.bak", "*.BAK", true},
        {"ABC", "A?C", true},
        {"AC", "A?C", false},
        {"A.B.TXT", "*.TXT", true},
        {"A.TXT.TXT", "*.TXT", true},
        {"AAXC", "*A?C", true},
        {"B", "*?B", false},
        {"AB", "*?B", true},
        {"README", "*.*", false},
        {"a.b", "*.*", true},
        {"x", "", false},
        {"my file.txt", "my file.txt", true},
        {"\xC3\xA9.txt", "?.TXT", true},
        {"ab", "a*b*", true},
        {"\xC3\xA9", "\xC3\x89", false},  // only a to z fold
    };
    // The streamed name and mask show which row failed.
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

// Empty tokens between commas and before a leading comma are kept, but a trailing comma adds no
// empty token. Commas inside double quotes do not split, and the quotes stay in the token.
TEST(Masks, CommaSplitKeepsQuotesAndEmptyTokens) {
    EXPECT_EQ(CommaSplit("a,b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CommaSplit("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(CommaSplit("\"a,b\",c"), (std::vector<std::string>{"\"a,b\"", "c"}));
    EXPECT_EQ(CommaSplit(",a"), (std::vector<std::string>{"", "a"}));
}

// IncludeMasks uppercases the spec and keeps its spacing. Any token of "*.*", even "*.*x",
// collapses the whole spec to "*.*", which the archive flag then leaves alone. Otherwise the flag
// appends the three archive masks, and "*.zip" is not repeated when it was already given.
TEST(Masks, IncludeMasksAndWalks) {
    struct Case {
        const char* spec;
        bool archives;
        const char* expected;
    } cases[] = {
        {"*.txt,*.*", false, "*.*"},
        {"*.*", true, "*.*"},
        {"*.*x", false, "*.*"},
        {"*.txt , *.doc", false, "*.TXT , *.DOC"},
        {"*.txt , *.doc", true, "*.TXT , *.DOC,*.ZIP,*.RAR,*.CAB"},
        {"*.zip", true, "*.ZIP,*.RAR,*.CAB"},
    };
    for (const Case& c : cases) EXPECT_EQ(IncludeMasks(c.spec, c.archives), c.expected) << c.spec;
    // WalkMasks splits on commas and trims the spaces around tokens, but keeps a space inside a
    // name.
    EXPECT_EQ(WalkMasks("*.TXT , *.DOC"), (std::vector<std::string>{"*.TXT", "*.DOC"}));
    EXPECT_EQ(WalkMasks("MY FILE.TXT"), (std::vector<std::string>{"MY FILE.TXT"}));
    // ExcludeMasks returns nothing for a blank spec. It trims each token but keeps its case, and
    // keeps an empty token that stands between commas.
    EXPECT_EQ(ExcludeMasks("   "), std::vector<std::string>{});
    EXPECT_EQ(ExcludeMasks(" my file.txt "), std::vector<std::string>{"my file.txt"});
    EXPECT_EQ(ExcludeMasks("*.bak, ,*.tmp"), (std::vector<std::string>{"*.bak", "", "*.tmp"}));
    // Unlike IncludeMasks, "*.*" does not swallow the other tokens here; each token is uppercased
    // and kept.
    EXPECT_EQ(ArchivePhaseMasks("*.*,*.txt"), (std::vector<std::string>{"*.*", "*.TXT"}));
}

// EscapeLiteral puts a backslash before each character of the listed set, the backslash included.
// BuildSearchPattern takes the text, a literal flag and a whole-word flag: literal escapes the
// text, whole-word wraps it in \b, and with neither the text passes unchanged.
TEST(SearchPattern, LiteralEscapingAndWholeWords) {
    EXPECT_EQ(EscapeLiteral("a.b"), "a\\.b");
    EXPECT_EQ(EscapeLiteral("\\|&^$.*+-[]}{)(?"), "\\\\\\|\\&\\^\\$\\.\\*\\+\\-\\[\\]\\}\\{\\)\\(\\?");
    EXPECT_EQ(BuildSearchPattern("cat", false, true), "\\bcat\\b");
    EXPECT_EQ(BuildSearchPattern("c.t", true, true), "\\bc\\.t\\b");
    EXPECT_EQ(BuildSearchPattern("c.t", false, false), "c.t");
}

// Each check returns nothing when the request is acceptable and a message otherwise. A folder that
// is the tree root is refused, and the message names the selected node.
TEST(SearchPattern, ChecksInTheirOrder) {
    SearchRequest r;
    r.folder = "/";
    r.searchText = "abc";
    EXPECT_FALSE(CheckFolder(r));
    EXPECT_FALSE(CheckInputs(r));
    r.folderIsTreeRoot = true;
    r.selectedNodeText = "Computer";
    EXPECT_EQ(*CheckFolder(r), "A directory must be selected - You cannot select Computer");
    // A pattern made of only one of these pieces is refused while Literal is off, with the piece
    // quoted in the message.
    for (const char* lone : {"+", "*", ".", "^", "$", ".+", ".*", "?"}) {
        r.searchText = lone;
        EXPECT_EQ(*CheckInputs(r), std::string("Regular expression error:\nSearch pattern cannot consist only of \"") +
                                       lone + "\"\nunless you check the Literal option");
    }
    r.literal = true;
    EXPECT_FALSE(CheckInputs(r));
    // Empty search text is refused even when literal is set.
    r.searchText = "";
    EXPECT_EQ(*CheckInputs(r), "File specification and search text must be entered");
    r.searchText = "*";
    // An empty file specification is refused unless searchListedOnly is set.
    r.fileSpec = "";
    EXPECT_EQ(*CheckInputs(r), "File specification and search text must be entered");
    r.searchListedOnly = true;
    EXPECT_FALSE(CheckInputs(r));
}

// DeriveDateTimeFormat turns the locale's date and time patterns into one of the fixed formats.
// The date's order picks month first, day first or year first, and "ddd d MMM", which has no year,
// still comes out day first. A "tt" or a lowercase h gives "h:mmam/pm", while HH gives 24-hour
// "h:mm". A date of "G" gives the empty format.
TEST(FileDate, FormatDerivedFromTheLocale) {
    struct Case {
        const char* date;
        const char* time;
        const char* expected;
    } cases[] = {
        {"M/d/yyyy", "h:mm:ss tt", "mm/dd/yyyy  h:mmam/pm"},
        {"d/M/yyyy", "h:mm:ss tt", "dd/mm/yyyy  h:mmam/pm"},
        {"yyyy-MM-dd", "HH:mm:ss", "yyyy/mm/dd  h:mm"},
        {"dd.MM.yyyy", "HH:mm", "dd/mm/yyyy  h:mm"},
        {"ddd d MMM", "h:mm", "dd/mm/yyyy  h:mmam/pm"},
        {"G", "H:mm", ""},
        {"G", "h:mm", ""},  // the locale's own date and time then carry am/pm
    };
    // The date pattern is streamed to show which row failed.
    for (const Case& c : cases) EXPECT_EQ(DeriveDateTimeFormat(c.date, c.time), c.expected) << c.date;
}

// The locale is swapped for one with '.' thousands, ',' decimals and '-' between date parts, and
// is restored at the end. EXPECT failures do not stop the test, so the restore still runs.
TEST(FileDate, FormatsDatesSizesAndSummary) {
    lorvane::platform::LocaleInfo info;
    info.thousandSeparator = '.';
    info.decimalSeparator = ',';
    info.dateSeparator = '-';
    const lorvane::platform::LocaleInfo saved = lorvane::platform::Locale();
    lorvane::platform::SetLocale(info);
    lorvane::platform::DateTime dt;
    dt.year = 2009;
    dt.month = 12;
    dt.day = 31;
    dt.hour = 15;
    dt.minute = 5;
    // Hour 15 in the am/pm format prints "3:05pm", and the 24-hour format prints "15:05". The
    // locale's '-' replaces each '/'.
    EXPECT_EQ(FormatFileDateTime("mm/dd/yyyy  h:mmam/pm", dt), "12-31-2009  3:05pm");
    EXPECT_EQ(FormatFileDateTime("yyyy/mm/dd  h:mm", dt), "2009-12-31  15:05");
    dt.hour = 0;
    // Hour 0 in the am/pm format prints as 12am.
    EXPECT_EQ(FormatFileDateTime("dd/mm/yyyy  h:mmam/pm", dt), "31-12-2009  12:05am");
    // A date that cannot be read shows as 1 January 1980 at 0:00, in the order the format asks
    // for.
    EXPECT_EQ(UnreadableFileDate("dd/mm/yyyy  h:mm"), "01-01-1980  0:00");
    EXPECT_EQ(FormatFileSize(0), "         0");
    EXPECT_EQ(FormatFileSize(1234567), " 1.234.567");
    EXPECT_EQ(FormatFileSize(12345678901), "12.345.678.901");
    // Seconds are rounded to one decimal with the locale's comma, so 0.26 becomes "0,3". "match"
    // and "file" are singular only for 1, and "search canceled" takes the place of the elapsed
    // time.
    EXPECT_EQ(SummaryText(1, 1, 5, false, 0.26), " Found 1 match in 1 file of 5 searched - elapsed time 0,3 seconds");
    EXPECT_EQ(SummaryText(3, 2, 2, true, 9), " Found 3 matches in 2 files of 2 searched - search canceled");
    EXPECT_EQ(SummaryText(0, 0, 0, false, 0), " Found 0 matches in 0 files of 0 searched - elapsed time 0,0 seconds");
    lorvane::platform::SetLocale(saved);
}

// Reasons fall into three headed groups: "Not searched", "searched as far as it could be read" and
// "cut at the size limit". The groups are joined by "; " and only the first heading is
// capitalized. Each count takes a singular or plural noun, and reasons that end the walk add "and
// what follows it" for 1 or "and what follows each" for more.
TEST(PassedOver, SaysEachReasonWithItsCount) {
    using R = PassedOverReason;
    const struct {
        std::vector<std::pair<R, int64_t>> counts;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{R::MemberNoRoom, 3}, {R::DocumentCut, 2}},
         "Not searched: 3 archive members (not enough room in the temporary folder); cut at the size limit: 2 "
         "documents"},
        {{{R::FileTooLarge, 1}, {R::MemberTooLarge, 1}},
         "Not searched: 1 archive member (over the size limit), 1 file (over the size limit)"},
        {{{R::TextFileSizeLimit, 2}, {R::MemberFileSizeLimit, 1}, {R::TextNoRoom, 1}},
         "Not searched: 1 archive member (over the file size limit of this session), 1 file (not enough room in the "
         "temporary folder), 2 files (over the file size limit of this session)"},
        {{{R::PdfTextCut, 1}, {R::WorkbookCut, 4}}, "Cut at the size limit: 4 workbooks, 1 PDF file"},
        {{{R::MemberCut, 1}}, "Not searched: 1 archive member (cut short by the end of the file)"},
        // Where the walk over an archive's local headers ended.
        {{{R::MemberNoSizes, 1}}, "Not searched: 1 archive member (sizes stored after the data) and what follows it"},
        {{{R::MemberTooLargeWalkEnd, 2}, {R::MemberNoSizes, 3}},
         "Not searched: 3 archive members (sizes stored after the data) and what follows each, 2 archive members (over "
         "the size limit) and what follows each"},
        // Where it ended between members.
        {{{R::ArchiveRestNoHeader, 1}},
         "Not searched: the rest of 1 archive (no member header where the next one should begin)"},
        {{{R::ArchiveRestCut, 2}, {R::MemberNoSizes, 1}},
         "Not searched: 1 archive member (sizes stored after the data) and what follows it, the rest of 2 archives (cut "
         "short by the end of the file)"},
        // Searched in part: a group of its own between the other two.
        {{{R::MemberDamagedData, 1}}, "Searched as far as it could be read: 1 archive member (damaged data)"},
        {{{R::PdfTextCut, 1}, {R::MemberDamagedData, 2}, {R::ArchiveRestDamaged, 1}},
         "Not searched: the rest of 1 archive (damaged data); searched as far as it could be read: 2 archive members "
         "(damaged data); cut at the size limit: 1 PDF file"},
        {{{R::WorkbookCut, 1}, {R::MemberDamagedData, 1}},
         "Searched as far as it could be read: 1 archive member (damaged data); cut at the size limit: 1 workbook"},
    };
    for (const auto& c : cases) {
        TPassedOver tally;
        // Each pair adds n occurrences of its reason to the tally.
        for (const auto& [reason, n] : c.counts) tally.Add(reason, n);
        EXPECT_EQ(tally.Text(), c.text);
        // Empty holds exactly when nothing was added, since every count here is positive.
        EXPECT_EQ(tally.Empty(), c.counts.empty());
        // Clear must make the same tally empty again before the next row.
        tally.Clear();
        EXPECT_TRUE(tally.Empty());
    }
}

// A member whose write failed is said in the system's words for its error,
// counted by error, among the other members not searched.
TEST(PassedOver, SaysAFailedWriteInTheSystemsWords) {
    // Each errno gets its own entry, worded from the system's text for that error, listed among
    // the other members not searched. The count given defaults to one.
    TPassedOver tally;
    tally.AddWriteFailure(EROFS, 2);
    tally.Add(PassedOverReason::MemberNoRoom);
    tally.AddWriteFailure(EIO);
    EXPECT_EQ(tally.Text(),
              "Not searched: 1 archive member (not enough room in the temporary folder), 1 archive member "
              "(input/output error), 2 archive members (read-only file system)");
    // All write failures add up under MemberWriteFailed: 2 + 1 = 3.
    EXPECT_EQ(tally.Count(PassedOverReason::MemberWriteFailed), 3);
    tally.Clear();
    EXPECT_TRUE(tally.Empty());
    EXPECT_EQ(tally.Text(), "");
}

// UpperExtension takes the text from the last dot on, uppercased, and a name with no dot gives "".
// Known extensions map straight to a kind.
TEST(FileKind, ByExtensionAndFirstBytes) {
    EXPECT_EQ(UpperExtension("a.b.docx"), ".DOCX");
    EXPECT_EQ(UpperExtension("noext"), "");
    EXPECT_EQ(KindByExtension(".EPUB"), FileKind::Document);
    EXPECT_EQ(KindByExtension(".ODS"), FileKind::Spreadsheet);
    EXPECT_EQ(KindByExtension(".DRW"), FileKind::RawBinary);
    // Content with no bytes, or with only tabs, CR, LF and form feeds, counts as text. A vertical
    // tab makes it RawBinary.
    EXPECT_EQ(KindByContent(""), FileKind::Text);
    EXPECT_EQ(KindByContent("a\tb\r\n\f"), FileKind::Text);
    EXPECT_EQ(KindByContent("a\vb"), FileKind::RawBinary);
    // The FF FE mark makes content with NULs Utf16, while the same NUL without the mark gives
    // RawBinary.
    EXPECT_EQ(KindByContent(std::string("\xFF\xFE"
                                        "a\0",
                                        4)),
              FileKind::Utf16);
    EXPECT_EQ(KindByContent(std::string("a\0", 2)), FileKind::RawBinary);
}

TEST(TextLines, SplitsTrimsAndConverts) {
    // CR LF, a lone CR and a lone LF are one break each. The empty line between two LFs is kept,
    // but the final LF adds no empty line.
    EXPECT_EQ(SplitLines("a\r\nb\rc\n\nd\n"), (std::vector<std::string_view>{"a", "b", "c", "", "d"}));
    EXPECT_EQ(CutAtNul(std::string_view("ab\0cd", 5)), "ab");
    // Leading blanks are dropped, and each run of whitespace, form feed included, becomes one
    // space, so the trailing LF leaves a single space.
    EXPECT_EQ(PdfSearchText("  one \f\r\n\ttwo\n"), "one two ");
    // Only CR LF pairs become a space; a lone LF or CR stays as it is.
    EXPECT_EQ(CrLfToBlank("a\r\nb\nc\rd"), "a b\nc\rd");
    // The 11 bytes are the mark, 'A', one code unit, four bytes that give a single '?', and an odd
    // final byte that is dropped.
    EXPECT_EQ(Utf16LeToAnsi(std::string("\xFF\xFE"
                                        "A\0\xAC\x20\x3D\xD8\x00\xDE"
                                        "B",
                                        11)),
              "?A\x80?");  // the mark has no byte
    // Without the mark the bytes are still read as UTF-16LE. A unit with no code-page byte gives
    // '?', and the odd trailing 'x' is dropped.
    EXPECT_EQ(Utf16LeToAnsi(std::string("A\0"
                                        "\x01\x04"
                                        "x",
                                        5)),
              "A?");
    std::vector<std::string> texts = {"", "a", "a\r\nb\rc\n\nd\n", "\r\r\n\n", "x\r"};
    // Every kind of line end on and around the edges of 16-byte blocks, a CR
    // LF split over them, and runs of line ends long enough to overflow a
    // count kept in one byte.
    for (const char* end : {"\n", "\r", "\r\n", "\n\r", "\r\r\n"}) {
        // Offsets 0 to 34 put each line end before, on and after the 16- and 32-byte edges.
        for (size_t at = 0; at <= 34; ++at) {
            texts.push_back(std::string(at, 'x') + end);
            texts.push_back(std::string(at, 'x') + end + "y");
        }
    }
    // 5000 breaks is far more than a one-byte count can hold.
    texts.push_back(std::string(5000, '\n'));
    texts.push_back(std::string(5001, '\r'));
    std::string pairs;
    // i % 7 == 0 holds 429 times for i from 0 to 2999, and each of those pieces adds a lone CR, so
    // the string has 3000 + 429 = 3429 breaks.
    for (int i = 0; i < 3000; ++i) pairs += i % 7 == 0 ? "\r\r\n" : "\r\n";
    texts.push_back(pairs);
    texts.push_back(std::string(70000, 'x') + "\r");
    for (const std::string& text : texts) {
        // Appending 'z' gives the text a final non-empty line that SplitLines cannot drop, so
        // lines = breaks + 1. For example, "x\r" plus "z" splits into "x" and "z": 1 break, 2
        // lines.
        EXPECT_EQ(CountLineBreaks(text) + 1, SplitLines(text + "z").size())
            << text.size() << " bytes ending " << static_cast<int>(text.empty() ? 0 : text.back());
    }
}

// Joined together, the pieces must give back the file exactly. Every piece but the last ends right
// after a LF, or after a CR whose next piece does not start with LF, so a CR LF is never split.
// pieceBytes is not a hard limit: a line longer than a piece still arrives with its end.
TEST(FileReader, LinePiecesEndAfterLineBreaks) {
    lorvane::testsupport::TempDir dir;
    struct Case {
        std::string text;
        size_t pieceBytes;
    };
    const Case cases[] = {
        {"one\ntwo\r\nthree\rfour", 4},  // pieces of every kind of line end
        {"ab\r\ncd\r\nef", 3},           // a CR LF across every read
        {"a\rb\rc\r", 2},                // CR alone, one at the very end
        {"a very long line\nx", 2},      // a line longer than a piece
        {"", 4},
        {"no line end", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReadOnlyFile file(dir.Write("pieces.txt", c.text));
        std::vector<std::string> pieces;
        ASSERT_TRUE(file.ReadLinePieces(c.pieceBytes, [&pieces](std::string_view p) {
            pieces.emplace_back(p);
            return true;
        }));
        std::string whole;
        for (size_t i = 0; i < pieces.size(); ++i) {
            whole += pieces[i];
            if (i + 1 == pieces.size()) break;
            // A piece other than the last is never empty.
            ASSERT_FALSE(pieces[i].empty());
            const char last = pieces[i].back();
            EXPECT_TRUE(last == '\n' || (last == '\r' && pieces[i + 1].front() != '\n')) << i;
        }
        EXPECT_EQ(whole, c.text);
    }
    // Stopping early, and a FIFO in a file's place, which must not block.
    ReadOnlyFile file(dir.Write("lines.txt", "a\nb\nc\n"));
    int calls = 0;
    // The callback returns false on its second call, which stops the read, yet ReadLinePieces
    // still reports true.
    EXPECT_TRUE(file.ReadLinePieces(2, [&calls](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ReadOnlyFile pipe(fifo);
    // A FIFO in place of a file makes ReadLinePieces fail at once instead of waiting for a writer.
    EXPECT_FALSE(pipe.ReadLinePieces(4, [](std::string_view) { return true; }));
}

// One buffer kept from file to file, and files that grow or shrink while
// they are read: each piece holds only bytes the file held when it was read.
TEST(FileReader, KeptBufferAndFilesThatChangeWhileRead) {
    lorvane::testsupport::TempDir dir;
    ReadBuffer buffer;
    // Reads one file into the shared buffer and passes afterPiece the index of each piece as it
    // arrives.
    const auto read = [&buffer](const std::string& path, size_t pieceBytes,
                                const std::function<void(int)>& afterPiece = nullptr) {
        ReadOnlyFile file(path);
        std::string whole;
        int n = 0;
        EXPECT_TRUE(file.ReadLinePieces(pieceBytes, buffer, [&](std::string_view p) {
            whole += p;
            if (afterPiece) afterPiece(n++);
            return true;
        }));
        return whole;
    };
    // A 100-byte line is read with 16-byte pieces, so the buffer grows. The smaller files after it
    // must show none of its leftover bytes.
    EXPECT_EQ(read(dir.Write("long.txt", std::string(100, 'X') + "\n" + std::string(50, 'Y')), 16),
              std::string(100, 'X') + "\n" + std::string(50, 'Y'));
    EXPECT_EQ(read(dir.Write("short.txt", "ab"), 16), "ab");
    EXPECT_EQ(read(dir.Write("empty.txt", ""), 16), "");
    const std::string grows = dir.Write("grows.txt", "aa\nbb\n");
    // The file is rewritten longer after the first piece, and the read goes on to pick up the
    // added lines.
    EXPECT_EQ(read(grows, 4,
                   [&](int n) {
                       if (n == 0) lorvane::testsupport::WriteFile(grows, "aa\nbb\ncc\ndd\n");
                   }),
              "aa\nbb\ncc\ndd\n");
    const std::string shrinks = dir.Write("shrinks.txt", "aa\nbb\ncc\ndd\n");
    // The file is cut to 5 bytes after the first piece, so the result stops at "aa\nbb" and
    // nothing past the new end appears.
    EXPECT_EQ(read(shrinks, 4,
                   [&](int n) {
                       if (n == 0) {
                           ASSERT_EQ(::truncate(shrinks.c_str(), 5), 0);
                       }
                   }),
              "aa\nbb");
    // A NUL after the first piece is text like any other byte here.
    EXPECT_EQ(read(dir.Write("nul.txt", std::string("ab\ncd\0e", 8)), 4), std::string("ab\ncd\0e", 8));
    // Whole reads through the same buffer, bounded by a count.
    ReadOnlyFile file(dir.Write("whole.bin", "0123456789"));
    size_t count = 0;
    // ReadAll sets count to the bytes read, here stopped at the limit of 6. The next call without
    // a limit reads all 10 into the same buffer.
    ASSERT_TRUE(file.ReadAll(buffer, count, 6));
    EXPECT_EQ(std::string_view(buffer.Data(), count), "012345");
    ASSERT_TRUE(file.ReadAll(buffer, count));
    EXPECT_EQ(std::string_view(buffer.Data(), count), "0123456789");
}

}  // namespace
