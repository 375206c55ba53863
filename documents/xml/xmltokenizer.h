// The XML tokenizer of the document and spreadsheet readers.
//
// Sound and tolerant: it only moves forward (every step consumes input, so
// it always ends) and turns any byte sequence into a stream of tokens. It
// reads the encoding as XmlDecoder tells; input in another encoding is
// turned into UTF-8 first, so names and raw text are always UTF-8. It loads
// nothing external: the DOCTYPE is skipped with its internal subset, and
// only the predefined and numeric references (plus, on request, the HTML 4
// names) are decoded; a user-defined entity stays as written.
//
// The input comes whole, or piece by piece from a function (a part as it
// is inflated): then only a window of it is held, which slides on as tokens
// are taken, so a part's size costs no memory; a token that outgrows the
// given bound raises EXmlTokenTooLarge (the window holds at most about
// twice the bound, or kInputPiece more).
//
// Token views point into the input given to the constructor (or into the
// tokenizer's own UTF-8 window) and stay valid until the next token is
// taken; a whole input must outlive the tokenizer. Raw text is decoded only
// on request (AppendText / AppendValue).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/xml/xmldecoder.h"
#include "documents/xml/xmltext.h"

namespace lorvane::documents {

class EXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A token past the reader's own bound: the input is not at fault, so a
// caller may keep what came before it as read up to a size limit.
class EXmlTokenTooLarge : public EXmlError {
public:
    using EXmlError::EXmlError;
};

// Puts up to `count` bytes of the input into `buffer` and says how many;
// 0 at the end of the input.
using XmlInput = std::function<size_t(char* buffer, size_t count)>;

// Line ends as the input writes them, or read as XML reads them: CR LF and
// a lone CR become LF before anything is scanned (a CR written as a
// reference, &#13;, stays CR).
enum class XmlLineEnds { AsWritten, Normalized };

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

class XmlTokenizer {
public:
    // Input is read in pieces of this size.
    static constexpr size_t kInputPiece = 256 * 1024;

    explicit XmlTokenizer(std::string_view bytes, XmlEntitySet entities = XmlEntitySet::Xml,
                          XmlLineEnds lineEnds = XmlLineEnds::AsWritten);
    XmlTokenizer(XmlInput input, size_t maxToken, XmlEntitySet entities = XmlEntitySet::Xml,
                 XmlLineEnds lineEnds = XmlLineEnds::AsWritten);
    ~XmlTokenizer();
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

    XmlEncoding Encoding() const { return decoder_->Encoding(); }
    XmlEntitySet Entities() const { return entities_; }
    // Bytes of (UTF-8) input consumed so far.
    size_t Position() const { return dropped_ + pos_; }

private:
    bool Scan(XmlToken& token);
    // Drops the window's bytes before `keep` and adds the next piece of
    // input; sets ended_ when there is none.
    void Refill(size_t keep);
    void ScanText(XmlToken& token);
    void ScanStartTag(XmlToken& token);
    void ScanEndTag(XmlToken& token);
    void ScanDelimited(XmlToken& token, XmlTokenType type, size_t open, std::string_view close);
    void ScanProcessingInstruction(XmlToken& token);
    void SkipDeclaration();
    // Appends the next piece of input, converted to UTF-8, to storage_.
    void Append(std::string_view piece, bool last);

    std::string storage_;  // the input as UTF-8 when it came in another encoding or in pieces
    std::string_view text_;
    size_t pos_ = 0;
    XmlEntitySet entities_;
    std::unique_ptr<XmlDecoder> decoder_;
    // Input in pieces.
    XmlInput input_;
    bool ended_ = true;      // nothing more comes than text_ holds
    bool cutShort_ = false;  // the token just scanned may go on in input not yet read
    size_t maxToken_ = 0;
    size_t dropped_ = 0;  // bytes of the window dropped so far
    std::string piece_;   // raw input waiting to be converted
    bool normalizeLineEnds_ = false;
    bool afterCr_ = false;  // the last byte appended was a CR (now LF): an LF after it is dropped
};

}  // namespace lorvane::documents
