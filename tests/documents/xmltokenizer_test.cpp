/*
 * Tests the XML layer from bytes to events. XmlTokenizer cuts a buffer, or the pieces an XmlInput
 * callback hands out, into tags, text, CDATA, comments and processing instructions. It takes its
 * encoding from a byte order mark, a declaration or else UTF-8. DecodeXmlText, AppendXmlTextPrefix
 * and AppendUtf8Lenient turn raw text into UTF-16, and XmlReader sits on the tokenizer and keeps
 * end tags balanced. Dump and Events flatten a stream into a short string, so piecewise and random
 * input can be compared with the whole-buffer result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "documents/xml/xmlreader.h"
#include "documents/xml/xmltext.h"
#include "documents/xml/xmltokenizer.h"

using namespace lorvane::documents;

namespace {

// The token stream in a compact form: S(name a=v) E(name) T(text) C(...) P(target).
std::string Dump(XmlTokenizer& tok) {
    // One token object is refilled by each Next. Attributes print their raw values with references
    // undecoded, and CDATA prints as D(...).
    XmlToken t;
    std::string out;
    while (tok.Next(t)) {
        switch (t.type) {
            case XmlTokenType::StartTag:
                out += "S(" + std::string(t.name);
                for (const auto& a : t.attributes) out.append(" ").append(a.name).append("=").append(a.rawValue);
                out += t.selfClosing ? "/)" : ")";
                break;
            case XmlTokenType::EndTag: out += "E(" + std::string(t.name) + ")"; break;
            case XmlTokenType::Text: out += "T(" + std::string(t.raw) + ")"; break;
            case XmlTokenType::CData: out += "D(" + std::string(t.raw) + ")"; break;
            case XmlTokenType::Comment: out += "C(" + std::string(t.raw) + ")"; break;
            case XmlTokenType::ProcessingInstruction: out += "P(" + std::string(t.name) + ")"; break;
            case XmlTokenType::None: out += "?"; break;
        }
    }
    return out;
}

std::string Dump(std::string_view bytes, XmlEntitySet entities = XmlEntitySet::Xml) {
    XmlTokenizer tok(bytes, entities);
    return Dump(tok);
}

// Up to 40 pieces of markup in random order.
std::string RandomMarkup(std::mt19937& rng) {
    // Pieces include whole openers and closers as well as single characters, plus a lone UTF-8
    // lead byte, so truncated constructs and bad encodings come up often; up to 39 are drawn, so
    // the input may be empty.
    static const std::string alphabet[] = {"<",   ">",         "/",  "!",  "--",   "?", "[", "]",
                                           "\"",  "'",         "=",  "a",  " ",    "&", ";", "<![CDATA[",
                                           "]]>", "<!DOCTYPE", "<?", "?>", "\xC3", "\0"};
    std::string in;
    const int pieces = static_cast<int>(rng() % 40);
    for (int k = 0; k < pieces; ++k) in += alphabet[rng() % std::size(alphabet)];
    return in;
}

// Hands out `bytes` in pieces of at most `piece` bytes.
XmlInput InPieces(std::string_view bytes, size_t piece) {
    // The mutable `at` keeps the read position between calls. Each call gives the least of the
    // piece size, the space asked for and what is left, so it returns 0 once every byte is out;
    // `bytes` must outlive the callback.
    return [bytes, piece, at = size_t{0}](char* buffer, size_t count) mutable {
        const size_t n = std::min({piece, count, bytes.size() - at});
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return n;
    };
}

// Comments show as "#" and attributes are left out. It returns only at EndOfDocument, so a reader
// that never got there would hang the test.
std::string Events(std::string_view bytes) {
    XmlReader r(bytes);
    std::string out;
    for (;;) {
        switch (r.Next()) {
            case XmlEvent::StartElement: out += "<" + std::string(r.Name()) + ">"; break;
            case XmlEvent::EndElement: out += "</" + std::string(r.Name()) + ">"; break;
            case XmlEvent::Text: out += std::string(r.RawText()); break;
            case XmlEvent::Comment: out += "#"; break;
            case XmlEvent::EndOfDocument: return out;
        }
    }
}

// Keeps embedded zero bytes, which the UTF-16 inputs need.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

}  // namespace

// Traced: a "--" inside a comment does not end it, and the DOCTYPE, internal subset included,
// yields no token and leaves "&e;" unexpanded. A '<' without a name starts a new text token, and
// an attribute without '=' gets an empty value. "<a/<b>" opens a without self-closing it, an end
// tag's attributes are dropped, and input that stops inside a construct still yields that token.
TEST(XmlTokenizer, MarkupKinds) {
    struct Case {
        const char* in;
        const char* tokens;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a x=\"1\" y='2'>t</a>", "P(xml)S(a x=1 y=2)T(t)E(a)"},
        {"<a/><b />", "S(a/)S(b/)"},
        {"<!-- a -- b --><a/>", "C( a -- b )S(a/)"},
        {"<!--x-->-->", "C(x)T(-->)"},  // a comment ends at the first "-->"
        {"<a><![CDATA[<b>&amp;]]></a>", "S(a)D(<b>&amp;)E(a)"},
        {"<!DOCTYPE d [<!ENTITY e \"a>b\"> <!-- ] > --> ]><d>&e;</d>", "S(d)T(&e;)E(d)"},
        {"<!DOCTYPE html><p>x</p>", "S(p)T(x)E(p)"},
        {"a < b <3 <", "T(a )T(< b )T(<3 )T(<)"},
        {"<a b=c d>", "S(a b=c d=)"},
        {"<a x=\"1>", "S(a x=1)"},  // an unclosed quote ends with the tag
        {"<a/<b>", "S(a)S(b)"},
        {"</a x>t", "E(a)T(t)"},
        {"<a", "S(a)"},
        {"<!--", "C()"},
        {"<?pi", "P(pi)"},
        {"<![CDATA[x", "D(x)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(c.in), c.tokens) << c.in;
}

// The fixed seed makes the 3000 inputs the same on every run.
TEST(XmlTokenizer, HostileInputAlwaysEnds) {
    // Random markup fragments: every call must consume input and end.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const std::string in = RandomMarkup(rng);
        XmlTokenizer tok(in);
        XmlToken t;
        size_t last = 0;
        int steps = 0;
        while (tok.Next(t)) {
            // Position has to grow with every token; a token that consumed nothing would let the
            // loop spin forever.
            ASSERT_GT(tok.Position(), last) << in;
            last = tok.Position();
            ASSERT_LE(++steps, static_cast<int>(in.size()) + 1);
            tok.Text(t);
        }
        Events(in);
    }
}

// Traced: "&amp;lt;" gives "&lt;", not "<". The Xml set knows only the five predefined names and
// numeric references, while Html adds named entities such as &eacute;. Empty, zero, surrogate,
// out-of-range and unterminated references stay as written.
TEST(XmlText, ReferencesAreDecodedOnce) {
    struct Case {
        const char* raw;
        std::u16string xml;
        std::u16string html;
    } cases[] = {
        {"&amp;lt;", u"&lt;", u"&lt;"},
        {"&lt;&gt;&quot;&apos;", u"<>\"'", u"<>\"'"},
        {"Caf&#233; &#xE9;&#XE9;", u"Caf\u00e9 \u00e9\u00e9", u"Caf\u00e9 \u00e9\u00e9"},
        {"&#x1F600;", u"\U0001F600", u"\U0001F600"},
        {"&eacute;&nbsp;&mdash;&Omega;", u"&eacute;&nbsp;&mdash;&Omega;", u"\u00e9\u00a0\u2014\u03a9"},
        {"&unknown; & b &#; &#x; &#0; &#xD800; &#x110000; &amp",
         u"&unknown; & b &#; &#x; &#0; &#xD800; &#x110000; &amp",
         u"&unknown; & b &#; &#x; &#0; &#xD800; &#x110000; &amp"},
        {"&&amp;", u"&&", u"&&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeXmlText(c.raw, XmlEntitySet::Xml), c.xml) << c.raw;
        EXPECT_EQ(DecodeXmlText(c.raw, XmlEntitySet::Html), c.html) << c.raw;
    }
    EXPECT_EQ(DecodeXmlText("&amp;", XmlEntitySet::None), u"&amp;");
}

// AppendXmlTextPrefix adds at most max UTF-16 units to out and returns whether all of raw fitted.
// A decoded reference counts as its result, so "ab&amp;cd" with max 3 gives "ab&" and false.
TEST(XmlText, PrefixIsCutBetweenCharacters) {
    struct Case {
        const char* raw;
        XmlEntitySet entities;
        size_t max;
        std::u16string text;
        bool whole;
    } cases[] = {
        {"abc", XmlEntitySet::Xml, 3, u"abc", true},
        {"abcd", XmlEntitySet::Xml, 3, u"abc", false},
        {"&lt;&lt;&lt;&lt;", XmlEntitySet::Xml, 3, u"<<<", false},  // more than the first cut gives
        {"ab&amp;cd", XmlEntitySet::Xml, 3, u"ab&", false},
        {"ab&amp;cd", XmlEntitySet::None, 3, u"ab&", false},
        {"a\xC3\xA9\xC3\xA9", XmlEntitySet::Xml, 2, u"a\u00e9", false},
        {"\xF0\x9F\x98\x80x", XmlEntitySet::Xml, 1, u"", false},  // a pair does not fit one place
        {"&unknown;x", XmlEntitySet::Html, 4, u"", false},        // the reference is not cut
        {"&lt;&lt;&lt;&lt;", XmlEntitySet::Html, 4, u"<<<<", true},
        {"", XmlEntitySet::Xml, 0, u"", true},
        {"x", XmlEntitySet::Xml, 0, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // out starts with ">" so the check sees text appended after what was there, not written
        // over it.
        std::u16string out = u">";
        EXPECT_EQ(AppendXmlTextPrefix(out, c.raw, c.entities, c.max), c.whole);
        EXPECT_EQ(out, u">" + c.text);
    }
}

TEST(XmlText, LenientUtf8) {
    std::u16string out;
    // 2-, 3- and 4-byte sequences; a lone E9 and a cut sequence keep their
    // Windows-1252 characters; 0x80 is the euro sign there.
    AppendUtf8Lenient(out, "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE9t \x80 \xE2\x82");
    EXPECT_EQ(out, u"\u00e9 \u20ac \U0001F600 \u00e9t \u20ac \u00e2\u201a");
}

TEST(XmlTokenizer, EncodingFromMarkDeclarationOrDefault) {
    const auto text = [](std::string_view bytes) {
        XmlTokenizer tok(bytes);
        XmlToken t;
        std::u16string out;
        while (tok.Next(t))
            if (t.type == XmlTokenType::Text) tok.AppendText(t, out);
        return out;
    };
    EXPECT_EQ(text("\xEF\xBB\xBF<a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    EXPECT_EQ(text("<a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    // Latin-1 and Windows-1252 differ at 0x80: U+0080 in the first and U+20AC in the second, so
    // this line and the next tell the two sets apart.
    EXPECT_EQ(text("<?xml version='1.0' encoding='iso-8859-1'?><a>Caf\xE9 \x80</a>"), u"Caf\u00e9 \u0080");
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>"), u"\u20ac");
    // A name not known, or of a set that cannot hold the declaration as it
    // was read: UTF-8.
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"x-unknown\"?><a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-2\"?><a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"IBM037\"?><a>Caf\xC3\xA9</a>"), u"Caf\u00e9");
    // Any other set by its declared name.
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xF0\xD2\xC9\xD7\xC5\xD4</a>"),
              u"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(text("<?xml version='1.0' encoding='iso-8859-2'?><a>\xA3\xF3\x64\xBC</a>"), u"\u0141\u00f3d\u017a");
    EXPECT_EQ(text("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a x=\"\x82\xA0\">\x93\xFA\x96\x7B</a>"),
              u"\u65e5\u672c");
    // With a byte order mark, UTF-16 is read in either byte order, and the two halves of a pair
    // become one character, U+1F600.
    EXPECT_EQ(text(Bytes("\xFF\xFE<\0a\0>\0\xE9\0=\xD8\x00\xDE<\0/\0a\0>\0")), u"\u00e9\U0001F600");
    EXPECT_EQ(text(Bytes("\xFE\xFF\0<\0a\0>\0\xE9\0<\0/\0a\0>")), u"\u00e9");
    // There is no mark or declaration, yet "<" followed by a zero byte is read as UTF-16
    // little-endian.
    EXPECT_EQ(text(Bytes("<\0?\0x\0?\0>\0<\0a\0>\0z\0")), u"z");
    // An unpaired surrogate stands for U+FFFD; an odd last byte is dropped.
    EXPECT_EQ(text(Bytes("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0A")), u"\ufffd");
}

// An empty element such as <a/> yields a start and an end event, just like <b></b>.
TEST(XmlReader, EndTagsAreBalanced) {
    struct Case {
        const char* in;
        const char* events;
    } cases[] = {
        {"<a><b>x</b>y</a>", "<a><b>x</b>y</a>"},
        {"<a><b>x</a>y", "<a><b>x</b></a>y"},  // closes the inner one too
        {"<a>x</c>y</a>", "<a>xy</a>"},        // matches nothing: ignored
        {"<a><b>", "<a><b></b></a>"},          // closed at the end
        {"<a/>t<b></b>", "<a></a>t<b></b>"},
        {"<a><!--c-->t</a>", "<a>#t</a>"},
        {"<a/<b>", "<a><b></b></a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.in), c.events) << c.in;
}

// Neither the SYSTEM entity nor the internal entity built from another is replaced: "&x;" and
// "&b;" come back as written in both text and attribute.
TEST(XmlReader, ExternalEntitiesAreNeitherLoadedNorExpanded) {
    const char* in =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
        "<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r a=\"&x;\">&x;&b;</r>";
    XmlReader r(in);
    std::u16string text, attr;
    for (XmlEvent e; (e = r.Next()) != XmlEvent::EndOfDocument;) {
        if (e == XmlEvent::StartElement) attr = r.AttributeValue("a");
        if (e == XmlEvent::Text) r.AppendText(text);
    }
    EXPECT_EQ(text, u"&x;&b;");
    EXPECT_EQ(attr, u"&x;");
}

TEST(XmlTokenizer, InputInPiecesGivesTheTokensOfTheWhole) {
    // Every token kind cut at every place, in several encodings; the
    // unclosed quote and the declaration look ahead past where a piece
    // ends.
    const std::string inputs[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x>y\"><!-- ] > -->]><r a=\"1\" b='2'>"
        "text &amp; more<![CDATA[<raw>]]><!-- note --><?pi data?><e/><f g=\"h\"/></r>",
        "<a b=\"unclosed><c>x</c></a>",
        "<a b=unquoted c=\"d\"><x/ ></a  >tail<",
        Bytes("\xEF\xBB\xBF<a>Caf\xC3\xA9 \xF0\x9F\x98\x80</a>"),
        Bytes("\xFF\xFE<\0a\0>\0\xE9\0=\xD8\x00\xDE<\0/\0a\0>\0"),
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x93\xFA\x96\x7B</a>",
        std::string(3000, ' ') + "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>",
    };
    for (const std::string& in : inputs) {
        const std::string whole = Dump(in);
        for (const size_t piece : {1, 2, 3, 7, 64}) {
            // 1 << 20 bytes is the bound for one token, far beyond any input here.
            XmlTokenizer tok(InPieces(in, piece), 1 << 20);
            EXPECT_EQ(Dump(tok), whole) << piece << " " << in;
        }
    }
    // The same for random markup fragments.
    std::mt19937 rng(11);
    for (int round = 0; round < 500; ++round) {
        const std::string in = RandomMarkup(rng);
        XmlTokenizer tok(InPieces(in, 1 + rng() % 5), 1 << 20);
        EXPECT_EQ(Dump(tok), Dump(in)) << in;
    }
}

TEST(XmlTokenizer, InputInPiecesHoldsOneTokenAtMost) {
    // Many tokens pass through a window bounded by the longest one; a
    // token beyond the bound raises.
    std::string many = "<r>";
    for (int i = 0; i < 20000; ++i) many += "<c>" + std::to_string(i) + "</c>";
    many += "</r>";
    // The window is 64 bytes for 20000 small elements. Pieces are cut to what the tokenizer asks
    // for, so 4096-byte pieces still fit, and the count shows no text token is lost.
    XmlReader reader(InPieces(many, 4096), 64);
    int texts = 0;
    for (XmlEvent e; (e = reader.Next()) != XmlEvent::EndOfDocument;) texts += e == XmlEvent::Text;
    EXPECT_EQ(texts, 20000);

    const std::string longText = "<r>" + std::string(5000, 'x') + "</r>";
    XmlTokenizer tok(InPieces(longText, 100), 500);
    XmlToken t;
    // The first Next gives the <r> start tag; the second needs the 5000-byte text token, ten times
    // the 500-byte bound.
    EXPECT_TRUE(tok.Next(t));
    EXPECT_THROW(tok.Next(t), EXmlError);
}

TEST(XmlTokenizer, LineEndsReadAsXmlReadsThem) {
    // CR LF and a lone CR become LF wherever a piece of the input ends,
    // also in UTF-16; a reference stays CR. Without the option line ends
    // are as written.
    // The comment takes the head read to tell the encoding, so that what
    // follows comes in pieces.
    const std::string head = "<!--" + std::string(XmlDecoder::kDeclarationWindow, 'h') + "-->";
    const std::string in = head + "<a b=\"x\r\ny\">one\r\ntwo\rthree\r\r\nfour&#13;\n<![CDATA[c\r\nd]]>\r</a>\r";
    // "three\r\r\nfour" gives "three\n\nfour": a lone CR, then a CR LF pair. "&#13;" stays raw in
    // the token, and the attribute and CDATA line ends are normalized as well.
    const std::string normalized =
        "C(" + head.substr(4, head.size() - 7) + ")S(a b=x\ny)T(one\ntwo\nthree\n\nfour&#13;\n)D(c\nd)T(\n)E(a)T(\n)";
    XmlTokenizer whole(in, XmlEntitySet::Xml, XmlLineEnds::Normalized);
    EXPECT_EQ(Dump(whole), normalized);
    for (const size_t piece : {1, 2, 3, 1024}) {
        XmlTokenizer tok(InPieces(in, piece), 1 << 20, XmlEntitySet::Xml, XmlLineEnds::Normalized);
        EXPECT_EQ(Dump(tok), normalized) << piece;
    }
    std::string utf16 = "\xFF\xFE";
    // `in` is all ASCII, so a zero after each byte makes it UTF-16 little-endian behind the FF FE
    // mark, and 3-byte pieces then split units and CR LF pairs.
    for (const char c : in) utf16 += {c, '\0'};
    XmlTokenizer wide(InPieces(utf16, 3), 1 << 20, XmlEntitySet::Xml, XmlLineEnds::Normalized);
    EXPECT_EQ(Dump(wide), normalized);

    XmlReader reader(InPieces("<t>a\r\nb&#13;</t>", 1), 1 << 20, XmlEntitySet::Xml, XmlLineEnds::Normalized);
    reader.Next();
    ASSERT_EQ(reader.Next(), XmlEvent::Text);
    // Decoding turns the written CR LF into LF but the reference into CR, so only the referenced
    // CR survives.
    EXPECT_EQ(reader.Text(), u"a\nb\r");

    EXPECT_EQ(Dump(in), "C(" + head.substr(4, head.size() - 7) +
                            ")S(a b=x\r\ny)T(one\r\ntwo\rthree\r\r\nfour&#13;\n)D(c\r\nd)T(\r)E(a)T(\r)");
}
