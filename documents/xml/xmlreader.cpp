#include "xml/xmlreader.h"

namespace documents {

XmlReader::XmlReader(std::string_view bytes, XmlEntitySet entities) : tokenizer_(bytes, entities) {}

void XmlReader::Push(std::string_view name) {
    open_.push_back(name);
    if (counting_) ++openCount_[name];
}

std::string_view XmlReader::Pop() {
    const std::string_view name = open_.back();
    open_.pop_back();
    if (counting_) {
        const auto it = openCount_.find(name);
        if (it != openCount_.end() && --it->second == 0) openCount_.erase(it);
    }
    return name;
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
                name_ = token_.name;
                Push(name_);
                if (token_.selfClosing) closeTo_ = open_.size() - 1;
                return XmlEvent::StartElement;
            case XmlTokenType::EndTag:
                if (!open_.empty() && open_.back() == token_.name) {
                    closeTo_ = open_.size() - 1;
                    return Next();
                }
                if (!counting_) {
                    for (const std::string_view open : open_) ++openCount_[open];
                    counting_ = true;
                }
                if (openCount_.find(token_.name) == openCount_.end()) continue;  // closes nothing open
                for (size_t i = open_.size(); i-- > 0;) {
                    if (open_[i] == token_.name) {
                        closeTo_ = i;
                        return Next();
                    }
                }
                continue;  // closes nothing that is open
            case XmlTokenType::Text:
            case XmlTokenType::CData:
                return XmlEvent::Text;
            case XmlTokenType::Comment:
                return XmlEvent::Comment;
            case XmlTokenType::ProcessingInstruction:
            case XmlTokenType::None:
                continue;
        }
    }
    ended_ = true;
    token_ = XmlToken();
    if (!open_.empty()) {
        closeTo_ = 0;
        return Next();
    }
    return XmlEvent::EndOfDocument;
}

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

}  // namespace documents
