/*
 * Builds TLVXMLItem trees from XmlReader events and searches them without recursion. Build keeps a
 * stack of open elements: a start adds an element item with its attributes as children, text goes
 * into the innermost element's Value, a comment becomes a leaf item and an end pops. Items live in
 * a deque, so pointers between them stay valid as it grows, and Reset frees the whole tree and
 * makes a new root. WalkItems walks in pre-order with an explicit stack, and FindChild and
 * FindItem use it.
 */
#include "spreadsheets/sheetxml/sheetxmltree.h"

#include <string>

#include "documents/xml/xmlreader.h"
#include "documents/xml/xmltext.h"
#include "spreadsheets/model/sheeterror.h"

namespace lorvane::spreadsheets {
namespace {

// What is known of an open element while its content is read.
struct OpenElement {
    explicit OpenElement(TLVXMLItem* element) : item(element) {}
    TLVXMLItem* item;
    bool hasChildElement = false;
    std::u16string pendingSpace;  // space-only runs not yet known to be text
};

}  // namespace

// Cuts at the first colon only, so "a:b:c" gives "b:c".
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// After a match every visit returns false, so the walk drains its stack without going deeper; this
// item itself is checked first.
TLVXMLItem* TLVXMLItem::FindChild(std::string_view name) {
    TLVXMLItem* found = nullptr;
    WalkItems(*this, [&](TLVXMLItem& item) {
        if (found) return false;
        if (item.TagName == name) {
            found = &item;
            return false;
        }
        return true;
    });
    return found;
}

// Looks only at this item's direct children of attribute kind.
const TLVXMLItem* TLVXMLItem::Attribute(std::string_view name) const {
    for (const TLVXMLItem* child : Items)
        if (child->Kind == TLVXMLItemKind::ikAttribute && child->TagName == name) return child;
    return nullptr;
}

void WalkItems(TLVXMLItem& start, const std::function<bool(TLVXMLItem&)>& visit) {
    std::vector<TLVXMLItem*> pending{&start};
    while (!pending.empty()) {
        TLVXMLItem* item = pending.back();
        pending.pop_back();
        if (!visit(*item)) continue;
        // Children are pushed in reverse, so the first child is popped first and the walk keeps
        // document order.
        for (auto it = item->Items.rbegin(); it != item->Items.rend(); ++it) pending.push_back(*it);
    }
}

// A deque's emplace_back never moves existing items, so root_ and the Parent and Items pointers
// stay valid.
TLVXMLEngine::TLVXMLEngine() { root_ = &store_.emplace_back(); }

TLVXMLItem* TLVXMLEngine::FindItem(TLVXMLItem* start, std::string_view name) {
    return (start ? start : root_)->FindChild(name);
}

void TLVXMLEngine::Reset() {
    store_.clear();
    root_ = &store_.emplace_back();
}

void TLVXMLEngine::LoadFromBytes(std::string_view bytes) {
    Reset();
    documents::XmlReader reader(bytes);
    Build(reader, false);
}

void TLVXMLEngine::LoadElement(documents::XmlReader& reader) {
    Reset();
    Build(reader, true);
}

void TLVXMLEngine::Build(documents::XmlReader& reader, bool element) {
    const auto add = [&](TLVXMLItem& parent, TLVXMLItemKind kind, std::string_view name) {
        // Throws once the store already holds more than MaxItems items, the root included.
        if (store_.size() > MaxItems) throw ESpreadSheetError("XML part too large.");
        TLVXMLItem& item = store_.emplace_back();
        item.Kind = kind;
        item.TagName = std::string(name);
        item.Parent = &parent;
        item.Level = parent.Level + 1;
        parent.Items.push_back(&item);
        return &item;
    };

    // When the element's own end arrives, the reader's Depth() equals its start depth minus 1.
    const size_t endDepth = element ? reader.Depth() - 1 : 0;
    std::vector<OpenElement> open;
    open.emplace_back(root_);
    for (bool first = true;; first = false) {
        // In element mode, the start the reader has already given is handled first, without
        // calling Next.
        const documents::XmlEvent event = first && element ? documents::XmlEvent::StartElement : reader.Next();
        if (event == documents::XmlEvent::EndOfDocument) break;
        OpenElement& current = open.back();
        switch (event) {
            case documents::XmlEvent::StartElement: {
                // Once an element has a child element, its white space runs are indentation and
                // are dropped.
                current.hasChildElement = true;
                current.pendingSpace.clear();
                TLVXMLItem* started = add(*current.item, TLVXMLItemKind::ikProperty, reader.Name());
                for (const documents::XmlAttribute& a : reader.Attributes()) {
                    TLVXMLItem* attribute = add(*started, TLVXMLItemKind::ikAttribute, a.name);
                    reader.Tokenizer().AppendValue(a, attribute->Value);
                }
                open.emplace_back(started);
                break;
            }
            case documents::XmlEvent::EndElement:
                // The root is never popped, even by an end that matches no element opened here.
                if (open.size() > 1) {
                    // An element with no child element keeps its white space, so "<a>  </a>" gets
                    // the value "  ".
                    if (!current.hasChildElement) current.item->Value += current.pendingSpace;
                    open.pop_back();
                }
                if (element && reader.Depth() == endDepth) return;
                break;
            case documents::XmlEvent::Text: {
                if (open.size() == 1) break;  // nothing outside the document element is text
                // A white space run is held only while the element has no child element; CDATA is
                // always text.
                if (!reader.IsCData() && documents::IsXmlSpaceOnly(reader.RawText())) {
                    if (!current.hasChildElement) reader.AppendText(current.pendingSpace);
                    break;
                }
                // Space met before this text in the same run of character
                // data belongs to it.
                current.item->Value += current.pendingSpace;
                current.pendingSpace.clear();
                reader.AppendText(current.item->Value);
                break;
            }
            case documents::XmlEvent::Comment: {
                // A comment becomes a leaf item with an empty name and its text as its value.
                TLVXMLItem* comment = add(*current.item, TLVXMLItemKind::ikComment, {});
                reader.AppendText(comment->Value);
                break;
            }
            case documents::XmlEvent::EndOfDocument: break;
        }
    }
}

}  // namespace lorvane::spreadsheets
