/*
 * Turns the tokenizer's tags into balanced element events. open_ holds the names of the elements
 * open now. Each end tag or self-closing tag sets closeTo_, the stack size to pop down to, and
 * Next then gives one EndElement per call until that size is reached. An end tag that doesn't
 * match the innermost element closes everything down to the nearest open element of its name, and
 * an end tag matching no open element is skipped. At the end of input every open element is closed
 * before EndOfDocument.
 */
#include "documents/xml/xmlreader.h"

namespace lorvane::documents {

XmlReader::XmlReader(std::string_view bytes, XmlEntitySet entities, XmlLineEnds lineEnds)
    : tokenizer_(bytes, entities, lineEnds) {}

XmlReader::XmlReader(XmlInput input, size_t maxToken, XmlEntitySet entities, XmlLineEnds lineEnds)
    : tokenizer_(std::move(input), maxToken, entities, lineEnds) {}

void XmlReader::Push(std::string_view name) {
    open_.push_back(openNames_.emplace_back(name));
    // openCount_ is kept only once the first mismatched end tag has switched counting on.
    if (counting_) ++openCount_[open_.back()];
}

std::string_view XmlReader::Pop() {
    if (counting_) {
        // The outermost element of a name holds its key, and it is closed
        // last of them.
        const auto it = openCount_.find(open_.back());
        if (it != openCount_.end() && --it->second == 0) openCount_.erase(it);
    }
    // The name moves to closed_ so the returned view outlives the pop; it stays valid until the
    // next Pop.
    closed_ = std::move(openNames_.back());
    openNames_.pop_back();
    open_.pop_back();
    return closed_;
}

XmlEvent XmlReader::Next() {
    if (closeTo_ != kNoTarget) {
        if (open_.size() > closeTo_) {
            name_ = Pop();
            if (open_.size() == closeTo_) closeTo_ = kNoTarget;
            return XmlEvent::EndElement;
        }
        closeTo_ = kNoTarget;
    }
    if (ended_) return XmlEvent::EndOfDocument;
    name_ = {};
    while (tokenizer_.Next(token_)) {
        switch (token_.type) {
            case XmlTokenType::StartTag:
                Push(token_.name);
                name_ = open_.back();
                // The next call pops back to the size before this push, giving the matching
                // EndElement.
                if (token_.selfClosing) closeTo_ = open_.size() - 1;
                return XmlEvent::StartElement;
            case XmlTokenType::EndTag:
                if (!open_.empty() && open_.back() == token_.name) {
                    closeTo_ = open_.size() - 1;
                    // The recursive call pops at once because of closeTo_ and reads no token.
                    return Next();
                }
                if (!counting_) {
                    // Built on the first mismatch from every element open at that moment, then
                    // kept up by Push and Pop.
                    for (const std::string_view open : open_) ++openCount_[open];
                    counting_ = true;
                }
                // The count lookup spares a scan of the stack when no element of this name is
                // open.
                if (openCount_.find(token_.name) == openCount_.end()) continue;  // closes nothing open
                // Finds the nearest open element of the name. With a, b, c open and the end tag
                // "a", closeTo_ becomes 0 and three EndElements follow: c, b, a.
                for (size_t i = open_.size(); i-- > 0;) {
                    if (open_[i] == token_.name) {
                        closeTo_ = i;
                        return Next();
                    }
                }
                continue;  // closes nothing that is open
            case XmlTokenType::Text:
            case XmlTokenType::CData: return XmlEvent::Text;
            case XmlTokenType::Comment: return XmlEvent::Comment;
            case XmlTokenType::ProcessingInstruction:
            case XmlTokenType::None: continue;
        }
    }
    ended_ = true;
    // With the token cleared, AttributeValue finds no attributes during the end events made up for
    // unclosed elements.
    token_ = XmlToken();
    if (!open_.empty()) {
        closeTo_ = 0;
        return Next();
    }
    return XmlEvent::EndOfDocument;
}

// Searches the current token's attributes by exact qualified name; the first match wins.
std::u16string XmlReader::AttributeValue(std::string_view name, bool* found) const {
    for (const XmlAttribute& a : token_.attributes) {
        if (a.name == name) {
            if (found != nullptr) *found = true;
            return tokenizer_.Value(a);
        }
    }
    if (found != nullptr) *found = false;
    return {};
}

}  // namespace lorvane::documents
