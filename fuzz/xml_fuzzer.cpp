// The XML tokenizer, the balanced element reader and the item tree over any
// bytes. The first byte chooses the entity set (bit 0), the size of the
// pieces in which the tokenizer is fed once more (bits 1-4) and whether that
// second pass reads line ends as XML does (bit 5), the rest is the document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "documents/xml/xmlreader.h"
#include "documents/xml/xmltokenizer.h"
#include "documents/xml/xmltree.h"

using namespace lorvane::documents;

namespace {

void Tokenize(std::string_view text, XmlEntitySet entities) {
    XmlTokenizer tokenizer(text, entities);
    XmlToken token;
    std::u16string out;
    size_t last = 0;
    while (tokenizer.Next(token)) {
        // Every step must consume input, or the readers above would spin.
        if (tokenizer.Position() <= last) __builtin_trap();
        last = tokenizer.Position();
        out.clear();
        if (token.type != XmlTokenType::StartTag && token.type != XmlTokenType::EndTag)
            tokenizer.AppendText(token, out);
        for (const XmlAttribute& a : token.attributes) tokenizer.AppendValue(a, out);
    }
}

bool SameToken(const XmlToken& a, const XmlToken& b) {
    if (a.type != b.type || a.name != b.name || a.raw != b.raw || a.selfClosing != b.selfClosing ||
        a.attributes.size() != b.attributes.size())
        return false;
    for (size_t i = 0; i < a.attributes.size(); ++i)
        if (a.attributes[i].name != b.attributes[i].name || a.attributes[i].rawValue != b.attributes[i].rawValue)
            return false;
    return true;
}

// A byte of input becomes at most this many bytes of UTF-8 (Windows-1252).
constexpr size_t kMaxUtf8PerByte = 3;

// Input in pieces gives the tokens of the whole.
void TokenizeInPieces(std::string_view text, XmlEntitySet entities, size_t piece, XmlLineEnds lineEnds) {
    XmlTokenizer whole(text, entities, lineEnds);
    size_t at = 0;
    XmlTokenizer pieces(
        [&](char* buffer, size_t count) {
            const size_t n = std::min({piece, count, text.size() - at});
            std::copy_n(text.data() + at, n, buffer);
            at += n;
            return n;
        },
        kMaxUtf8PerByte * text.size() + 1, entities, lineEnds);
    XmlToken a;
    XmlToken b;
    for (;;) {
        const bool more = whole.Next(a);
        if (pieces.Next(b) != more) __builtin_trap();
        if (!more) break;
        if (!SameToken(a, b)) __builtin_trap();
    }
}

void Read(std::string_view text, XmlEntitySet entities) {
    XmlReader reader(text, entities);
    size_t starts = 0;
    size_t ends = 0;
    std::u16string out;
    for (XmlEvent e; (e = reader.Next()) != XmlEvent::EndOfDocument;) {
        switch (e) {
            case XmlEvent::StartElement:
                ++starts;
                (void)reader.AttributeValue("a");
                break;
            case XmlEvent::EndElement: ++ends; break;
            default:
                out.clear();
                reader.AppendText(out);
                break;
        }
    }
    // The reader promises one end for every start.
    if (starts != ends || reader.Depth() != 0) __builtin_trap();
}

void Tree(std::string_view text, bool html) {
    TLVXMLEngine engine;
    engine.HtmlEntities = html;
    engine.MaxItems = 100000;
    try {
        engine.LoadFromBytes(text);
    } catch (const EXmlError&) {
        return;
    }
    (void)engine.FindItem(nullptr, "w:t");
    (void)engine.RootItem.InnerText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool html = (data[0] & 1) != 0;
    const XmlEntitySet entities = html ? XmlEntitySet::Html : XmlEntitySet::Xml;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Tokenize(text, entities);
    const XmlLineEnds lineEnds = (data[0] & 32) != 0 ? XmlLineEnds::Normalized : XmlLineEnds::AsWritten;
    TokenizeInPieces(text, entities, 1 + ((data[0] >> 1) & 15), lineEnds);
    Read(text, entities);
    Tree(text, html);
    return 0;
}
