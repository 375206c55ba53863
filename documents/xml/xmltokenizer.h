// The XML tokenizer of the document and spreadsheet readers.
//
// Sound and tolerant: it only moves forward (every step consumes input, so
// it always ends), never fails, and turns any byte sequence into a stream
// of tokens. It reads the encoding from a byte-order mark, else from the
// XML declaration, else takes UTF-8; input in another encoding is turned
// into UTF-8 first, so names and raw text are always UTF-8. It loads
// nothing external: the DOCTYPE is skipped with its internal subset, and
// only the predefined and numeric references (plus, on request, the HTML 4
// names) are decoded; a user-defined entity stays as written.
//
// Token views point into the input given to the constructor (or into the
// tokenizer's own UTF-8 copy), so the input must outlive the tokenizer.
// Raw text is decoded only on request (AppendText / AppendValue).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml/xmltext.h"

namespace documents {

enum class XmlTokenType {
    None,
    Text,                   // character data; raw holds it with its references
    CData,                  // a CDATA section; raw holds its content as is
    StartTag,               // name, attributes, selfClosing
    EndTag,                 // name
    Comment,                // raw holds the text between "<!--" and "-->"
    ProcessingInstruction,  // name is the target, raw the rest
};

struct XmlAttribute {
    std::string_view name;
    std::string_view rawValue;  // without its quotes, references undecoded
};

struct XmlToken {
    XmlTokenType type = XmlTokenType::None;
    std::string_view name;
    std::string_view raw;
    std::vector<XmlAttribute> attributes;
    bool selfClosing = false;
};

enum class XmlEncoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252 };

class XmlTokenizer {
public:
    explicit XmlTokenizer(std::string_view bytes, XmlEntitySet entities = XmlEntitySet::Xml);
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    // The next token; false at the end of the input.
    bool Next(XmlToken& token);

    // Decoded text of a Text, CData, Comment or ProcessingInstruction token
    // (references decoded for Text only).
    void AppendText(const XmlToken& token, std::u16string& out) const;
    // At most `max` characters of it; false when the text was cut.
    bool AppendText(const XmlToken& token, std::u16string& out, size_t max) const;
    std::u16string Text(const XmlToken& token) const;
    void AppendValue(const XmlAttribute& attribute, std::u16string& out) const;
    std::u16string Value(const XmlAttribute& attribute) const;

    XmlEncoding Encoding() const { return encoding_; }
    XmlEntitySet Entities() const { return entities_; }
    // Bytes of (UTF-8) input consumed so far, and in all.
    size_t Position() const { return pos_; }
    size_t Size() const { return text_.size(); }

private:
    void ScanText(XmlToken& token);
    void ScanStartTag(XmlToken& token);
    void ScanEndTag(XmlToken& token);
    void ScanDelimited(XmlToken& token, XmlTokenType type, size_t open, std::string_view close);
    void ScanProcessingInstruction(XmlToken& token);
    void SkipDeclaration();

    std::string storage_;  // the input as UTF-8 when it came in another encoding
    std::string_view text_;
    size_t pos_ = 0;
    XmlEncoding encoding_ = XmlEncoding::Utf8;
    XmlEntitySet entities_;
};

}  // namespace documents
