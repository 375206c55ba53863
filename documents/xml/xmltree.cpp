/*
 * Builds a tree of TLVXMLItem nodes from XML and searches it. LoadFromBytes drives an XmlReader
 * and keeps a stack of open items; it hangs elements, attributes, text and comments under the
 * innermost open item and counts every item against MaxItems. Searching (FindPreOrder), walking
 * (WalkItems) and destruction all use explicit work lists instead of recursion, so deep nesting
 * does not grow the call stack.
 */
#include "documents/xml/xmltree.h"

#include <iterator>

#include "documents/xml/xmlreader.h"

namespace lorvane::documents {
namespace {

// Only ASCII letters are folded; other bytes, including those of UTF-8 names, are compared
// exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

template <typename Match>
TLVXMLItem* FindPreOrder(TLVXMLItem& start, Match match) {
    // start is tested first, and children are pushed in reverse so the first child is popped
    // first, giving document pre-order.
    std::vector<TLVXMLItem*> pending{&start};
    while (!pending.empty()) {
        TLVXMLItem* item = pending.back();
        pending.pop_back();
        if (match(*item)) return item;
        for (auto it = item->Items.rbegin(); it != item->Items.rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
}

}  // namespace

TLVXMLItem::~TLVXMLItem() {
    // Children are freed from a work list, not by recursion.
    TLVXMLItems pending = std::move(Items);
    while (!pending.empty()) {
        std::unique_ptr<TLVXMLItem> item = std::move(pending.back());
        pending.pop_back();
        std::move(item->Items.begin(), item->Items.end(), std::back_inserter(pending));
        item->Items.clear();
    }
}

TLVXMLItem* TLVXMLItem::FindChild(std::string_view name) {
    // The search covers this item itself and its whole subtree, attribute items included, and
    // compares names case-sensitively.
    return FindPreOrder(*this, [&](const TLVXMLItem& i) { return i.TagName == name; });
}

const TLVXMLItem* TLVXMLItem::Attribute(std::string_view name) const {
    // Only direct children are searched.
    for (const auto& child : Items) {
        if (child->Kind == TLVXMLItemKind::ikAttribute && child->TagName == name) return child.get();
    }
    return nullptr;
}

std::u16string TLVXMLItem::InnerText() const {
    std::u16string out;
    // Descends only into items for which IsElement holds and appends each Value that IsText marks,
    // in document order.
    WalkItems(const_cast<TLVXMLItem&>(*this), [&](TLVXMLItem& i) {
        if (i.IsText()) out += i.Value;
        return i.IsElement();
    });
    return out;
}

// The parent owns the new item, which sits one Level below it and is appended after its last
// child.
TLVXMLItem* AddItem(TLVXMLItem& parent, TLVXMLItemKind kind, std::string_view tagName) {
    auto item = std::make_unique<TLVXMLItem>();
    item->Kind = kind;
    item->TagName = std::string(tagName);
    item->Parent = &parent;
    item->Level = parent.Level + 1;
    parent.Items.push_back(std::move(item));
    return parent.Items.back().get();
}

bool XmlCompareName(bool caseSensitive, std::string_view a, std::string_view b) {
    if (caseSensitive) return a == b;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

void WalkItems(TLVXMLItem& start, const std::function<bool(TLVXMLItem&)>& enter,
               const std::function<void(TLVXMLItem&)>& leave) {
    // Each frame is an item and the index of its next child to visit.
    std::vector<std::pair<TLVXMLItem*, size_t>> stack;
    // When enter refuses start, leave is still called for it, as for any child that is not
    // entered.
    if (!enter(start)) {
        if (leave) leave(start);
        return;
    }
    stack.emplace_back(&start, 0);
    while (!stack.empty()) {
        auto& [item, next] = stack.back();
        if (next >= item->Items.size()) {
            TLVXMLItem* done = item;
            stack.pop_back();
            if (leave) leave(*done);
            continue;
        }
        // next is advanced before the push because emplace_back may move the frames that the
        // structured binding refers to.
        TLVXMLItem* child = item->Items[next++].get();
        if (enter(*child)) {
            stack.emplace_back(child, 0);
        } else if (leave) {
            leave(*child);
        }
    }
}

void TLVXMLEngine::LoadFromBytes(std::string_view bytes) {
    RootItem.Items.clear();
    RootItem.Value.clear();
    // Earlier content and namespace state are cleared, so each load starts from an empty tree.
    namespaces_ = XmlNamespaces();
    XmlReader reader(bytes, HtmlEntities ? XmlEntitySet::Html : XmlEntitySet::Xml);
    std::vector<TLVXMLItem*> open{&RootItem};
    size_t count = 0;
    const auto add = [&](TLVXMLItemKind kind, std::string_view name) {
        // Every item counts, attributes included, and parsing stops with EXmlError on the first
        // item over MaxItems.
        if (++count > MaxItems) throw EXmlError("XML part too large.");
        return AddItem(*open.back(), kind, name);
    };
    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        switch (event) {
            case XmlEvent::StartElement: {
                TLVXMLItem* element = add(TLVXMLItemKind::ikProperty, reader.Name());
                // Namespace scope is entered at each StartElement and left at each EndElement, so
                // it stays paired because the reader pairs those events.
                namespaces_.Enter(reader);
                element->NamespaceUri = namespaces_.Uri(reader.Name());
                for (const XmlAttribute& a : reader.Attributes()) {
                    if (++count > MaxItems) throw EXmlError("XML part too large.");
                    TLVXMLItem* attr = AddItem(*element, TLVXMLItemKind::ikAttribute, a.name);
                    attr->Value = reader.Tokenizer().Value(a);
                }
                open.push_back(element);
                break;
            }
            case XmlEvent::EndElement:
                // RootItem stays at the bottom of the stack; it is never popped.
                if (open.size() > 1) open.pop_back();
                namespaces_.Leave();
                break;
            case XmlEvent::Text: {
                TLVXMLItem& parent = *open.back();
                // Space between top-level items is not document text.
                if (open.size() == 1 && IsXmlSpaceOnly(reader.RawText())) break;
                // Consecutive Text events, such as text then CDATA, merge into the parent's last
                // text item.
                TLVXMLItem* text = !parent.Items.empty() && parent.Items.back()->IsText()
                                       ? parent.Items.back().get()
                                       : add(TLVXMLItemKind::ikText, {});
                const size_t before = text->Value.size();
                reader.AppendText(text->Value);
                // Only the newly decoded part is added, so the parent's Value gathers all of its
                // direct text once.
                parent.Value.append(text->Value, before, std::u16string::npos);
                break;
            }
            case XmlEvent::Comment: {
                TLVXMLItem* comment = add(TLVXMLItemKind::ikComment, "Comment");
                reader.AppendText(comment->Value);
                break;
            }
            case XmlEvent::EndOfDocument: break;
        }
    }
}

void TLVXMLEngine::LoadFromStream(std::istream& stream) {
    std::string bytes;
    // A stream with no buffer loads as empty input.
    if (std::streambuf* const from = stream.rdbuf()) {
        char block[16384];
        for (std::streamsize n; (n = from->sgetn(block, sizeof block)) > 0;)
            bytes.append(block, static_cast<size_t>(n));
    }
    LoadFromBytes(bytes);
}

TLVXMLItem* TLVXMLEngine::FindItemIf(TLVXMLItem* start, const std::function<bool(const TLVXMLItem&)>& match) {
    // With a null start, the search begins at RootItem.
    return FindPreOrder(start != nullptr ? *start : RootItem, match);
}

TLVXMLItem* TLVXMLEngine::FindItem(TLVXMLItem* start, std::string_view name) {
    // Names match without regard to ASCII case.
    return FindPreOrder(start != nullptr ? *start : RootItem,
                        [&](const TLVXMLItem& i) { return XmlCompareName(false, i.TagName, name); });
}

}  // namespace lorvane::documents
