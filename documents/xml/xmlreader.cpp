#include "xml/xmlreader.h"

namespace documents {

XmlReader::XmlReader(std::string_view bytes, XmlEntitySet entities) : tokenizer_(bytes, entities) {}

XmlEvent XmlReader::Next() {
    if (closeTo_ != kNoTarget) {
        if (open_.size() > closeTo_) {
            name_ = open_.back();
            open_.pop_back();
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
                open_.push_back(name_);
                if (token_.selfClosing) closeTo_ = open_.size() - 1;
                return XmlEvent::StartElement;
            case XmlTokenType::EndTag:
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
