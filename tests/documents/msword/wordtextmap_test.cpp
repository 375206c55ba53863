/*
 * Checks how Word character codes become display text. MapWordText drops marks, turns breaks and
 * cell marks into CR LF or a space, and reduces each field to its result. FindFieldKind names a
 * field by a keyword at the start of its code. The hook form reports each character's kind while a
 * WordFieldState carries the field's progress. Results go through Show before comparing, so
 * control characters print as hex.
 */
#include "documents/msword/wordtextmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/cp1252.h"

namespace {

using lorvane::documents::FindFieldKind;
using lorvane::documents::MapWordText;
using lorvane::documents::TLVWordSysChar;

// A literal with its embedded zero characters kept.
template <size_t N>
std::u16string L(const char16_t (&s)[N]) {
    // N - 1 drops only the closing zero; a string built from the pointer would end at the first
    // embedded zero and lose most of the removed-marks input.
    return std::u16string(s, N - 1);
}

// Printable ASCII passes through and everything else prints as its hex code in angle brackets, so
// u"\r\n" shows as "<D><A>".
std::string Show(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "<%X>", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

TEST(WordTextMap, SpecialCharactersAndFields) {
    struct Case {
        const char* what;
        std::u16string in;
        std::u16string out;
    };
    const std::u16string r250(250, u'r');
    // Traced: three cell marks give a row end for the pair and a space for the last one. In the
    // nested case the inner begin drops the code " A ", and the outer separator and result stay as
    // text while its end mark goes. A field open at the end, or one holding 250 characters, is
    // written out with its begin shown as 0x96.
    const std::vector<Case> cases = {
        {"plain text stays", u"Hello, world", u"Hello, world"},
        {"removed marks",
         L(u"a\x00\x01\x02\x03\x05\x06\x08\x0C\x1F"
           u"b"),
         u"ab"},
        {"kept controls", u"\x04\x0A\x0E\x0F\x10\x11\x12\x16\x1E", u"\x04\x0A\x0E\x0F\x10\x11\x12\x16\x1E"},
        {"tab, line break, paragraph",
         u"a\tb\x0B"
         u"c\rd",
         u"a\tb\r\nc\r\nd"},
        {"row end: two cell marks",
         u"a\x07\x07"
         u"b",
         u"a\r\nb"},
        {"single cell mark",
         u"a\x07"
         u"b",
         u"a b"},
        {"cell mark at the end", u"a\x07", u"a "},
        {"three cell marks", u"\x07\x07\x07", u"\r\n "},
        {"hyperlink gives its result",
         u"A\x13HYPERLINK \"http://x\"\x14link\x15"
         u"B",
         u"AlinkB"},
        {"field without separator or switch", u"p\x13 PAGE \x15q", u"pq"},
        {"switch without separator keeps the switch text", u"\x13 PAGE \\* MERGEFORMAT \x15", u" \\* MERGEFORMAT "},
        {"embedded object gives nothing", u"x\x13 EMBED Word.Document.8 \x14result\x15y", u"xy"},
        {"embedded object named before a switch",
         u"\x13"
         u"EMBED \\s\x15",
         u"<embdeded: \\>"},
        {"second separator is passed over", u"\x13X\x14\x14res\x15", u"res"},
        {"result keeps its mapped marks",
         u"\x13 X \x14"
         u"a\rb\x15",
         u"a\r\nb"},
        {"field begin inside a field closes it", u"\x13 A \x13 B \x14inner\x15 \x14outer\x15!", u"inner \x14outer!"},
        {"field left open at the end", u"a\x13 TIME \x14 12:00", u"a\x96 TIME \x14 12:00"},
        {"field over 200 pieces is written out", u"\x13 CODE \x14" + r250 + u"\x15z", u"\x96 CODE \x14" + r250 + u"z"},
        {"stray separator stays, stray end goes",
         u"a\x14"
         u"b\x15"
         u"c",
         u"a\x14"
         u"bc"},
        {"empty text", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(MapWordText(c.in)), Show(c.out)) << c.what;
    }
}

// The cases show matching at the start of the code. PAGEREF counts as a page field, PAG is too
// short, and EDITTIME is not taken for TIME. The text-field keyword reaches into its argument,
// since "seq text_box" matches where "SEQ Table" does not.
TEST(WordTextMap, FieldKeywords) {
    struct Case {
        const char* code;
        TLVWordSysChar kind;
    };
    const Case cases[] = {
        {"TIME \\@ \"HH:mm\"", TLVWordSysChar::scTime},
        {"hyperlink \"x\"", TLVWordSysChar::scHyperlink},
        {"TOC \\o \"1-3\"", TLVWordSysChar::scTOC},
        // The code is upper-cased before the compare, so the keyword with
        // a small "o" never matches.
        {"\\\\o", TLVWordSysChar::scUnknown},
        {"\\\\@ x", TLVWordSysChar::scDateTimePicture},
        {"PAGEREF _Toc1 \\h", TLVWordSysChar::scPage},
        {"PAGE", TLVWordSysChar::scPage},
        {"PAG", TLVWordSysChar::scUnknown},
        {"NUMPAGES", TLVWordSysChar::scNumPages},
        {"EMBED Excel.Sheet.8", TLVWordSysChar::scEmbed},
        {"EDITTIME", TLVWordSysChar::scEditTime},
        {"SPEICHERDAT", TLVWordSysChar::scSpeicherdat},
        {"DATEINAME \\p", TLVWordSysChar::scDateIName},
        {"ADVANCE \\d 4", TLVWordSysChar::scFieldAttributes},
        {"seq text_box", TLVWordSysChar::scTextField},
        {"SEQ Table", TLVWordSysChar::scUnknown},
        {"INCLUDEPICTURE \"a.png\"", TLVWordSysChar::scIncludePicture},
        {"", TLVWordSysChar::scUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(FindFieldKind(c.code), c.kind) << c.code;
}

// The hook sees each character's kind and may change its replacement.
TEST(WordTextMap, HookSeesKindsAndMayReplace) {
    std::vector<TLVWordSysChar> kinds;
    lorvane::documents::WordFieldState state;
    const std::u16string out = MapWordText(
        u"a\x07\x07\x07\r\x13PAGE\x14"
        u"1\x15",
        state, [&](TLVWordSysChar kind, const std::u16string& value, std::u16string& r) {
            kinds.push_back(kind);
            if (value == u"\r") r.assign(1, u'|');
        });
    EXPECT_EQ(Show(out), Show(u"a\r\n |1"));
    ASSERT_EQ(kinds.size(), 13u);
    EXPECT_EQ(kinds[1], TLVWordSysChar::scRowEnd);
    EXPECT_EQ(kinds[2], TLVWordSysChar::scUnknown);  // the LF that the row end put in
    EXPECT_EQ(kinds[3], TLVWordSysChar::scColumnEnd);
    EXPECT_EQ(kinds[4], TLVWordSysChar::scParagraphEnd);
    EXPECT_EQ(kinds[5], TLVWordSysChar::scFieldBegin);
    EXPECT_EQ(kinds[10], TLVWordSysChar::scFieldMiddle);
    EXPECT_EQ(kinds[12], TLVWordSysChar::scPage);
    EXPECT_TRUE(state.buffer.empty());
    EXPECT_EQ(state.charCount, 0);
}

}  // namespace
