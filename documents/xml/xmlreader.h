// Balanced element events over the XML tokenizer: every StartElement gets
// exactly one EndElement, whatever the input looks like.
//
// An end tag closes the innermost open element of the same name together
// with the elements opened inside it; an end tag that matches no open
// element is ignored; elements still open at the end of the input are
// closed there. Processing instructions are passed over. The names of open
// elements are held by the reader (the input may come in pieces), depth
// costs no recursion, and the work stays in proportion to the input,
// whatever its nesting.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/xml/xmltokenizer.h"

namespace lorvane::documents {

enum class XmlEvent { StartElement, EndElement, Text, Comment, EndOfDocument };

class XmlReader {
public:
    explicit XmlReader(std::string_view bytes, XmlEntitySet entities = XmlEntitySet::Xml,
                       XmlLineEnds lineEnds = XmlLineEnds::AsWritten);
    // Input in pieces; see XmlTokenizer.
    XmlReader(XmlInput input, size_t maxToken, XmlEntitySet entities = XmlEntitySet::Xml,
              XmlLineEnds lineEnds = XmlLineEnds::AsWritten);

    XmlEvent Next();

    // The element of a StartElement or EndElement event.
    std::string_view Name() const { return name_; }
    // The attributes of a StartElement event.
    const std::vector<XmlAttribute>& Attributes() const { return token_.attributes; }
    // The decoded value of the attribute named `name` (exact); empty when
    // there is none.
    std::u16string AttributeValue(std::string_view name, bool* found = nullptr) const;
    // The decoded text of a Text event (CDATA included) or a Comment event.
    void AppendText(std::u16string& out) const { tokenizer_.AppendText(token_, out); }
    // At most `max` characters of it; false when the text was cut.
    bool AppendText(std::u16string& out, size_t max) const { return tokenizer_.AppendText(token_, out, max); }
    std::u16string Text() const { return tokenizer_.Text(token_); }
    // The raw (undecoded UTF-8) text of a Text or Comment event.
    std::string_view RawText() const { return token_.raw; }
    bool IsCData() const { return token_.type == XmlTokenType::CData; }

    // Names of the open elements, outermost first. At a StartElement event
    // the element itself is the last; at an EndElement it is already gone.
    const std::vector<std::string_view>& OpenElements() const { return open_; }
    size_t Depth() const { return open_.size(); }

    const XmlTokenizer& Tokenizer() const { return tokenizer_; }

private:
    void Push(std::string_view name);
    std::string_view Pop();

    static constexpr size_t kNoTarget = static_cast<size_t>(-1);

    XmlTokenizer tokenizer_;
    XmlToken token_;
    std::deque<std::string> openNames_;   // a deque keeps them in place as it grows
    std::vector<std::string_view> open_;  // views of openNames_
    std::string closed_;                  // the name of the element just closed
    // How many elements of each name are open: an end tag that matches
    // none is passed over without searching the stack, so a run of stray
    // end tags under deep nesting costs no more than the tags themselves.
    // Kept only from the first end tag that does not close the innermost
    // element on (well-formed input never needs it).
    std::unordered_map<std::string_view, size_t> openCount_;
    bool counting_ = false;
    std::string_view name_;
    // While set, EndElement events are due until only this many elements
    // stay open.
    size_t closeTo_ = kNoTarget;
    bool ended_ = false;
};

}  // namespace lorvane::documents
