// The document readers' XML item tree, built from the balanced element
// reader.
//
// The root item is a nameless item that holds the document's top-level
// items. An element's children are, in document order, its attributes
// (first, as written), its child elements, its comments and its text runs:
// every run of character data becomes a text item in its place, so text
// between and after child elements keeps its position. Each element also
// carries its namespace, resolved from the xmlns declarations in scope. An
// element's Value is the concatenation of its own direct text runs.
// Entities are decoded once, while the tree is built; GetValue and
// GetDecodedValue return the stored text as it is.
//
// Building, walking and freeing are iterative: nesting depth costs no stack.
// A part that would need more than MaxItems items raises EXmlError.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/xml/xmlnamespaces.h"
#include "documents/xml/xmltext.h"
#include "documents/xml/xmltokenizer.h"

namespace lorvane::documents {

enum class TLVXMLItemKind { ikProperty, ikAttribute, ikComment, ikCDATA, ikText };

class TLVXMLItem;
using TLVXMLItems = std::vector<std::unique_ptr<TLVXMLItem>>;

class TLVXMLItem {
public:
    TLVXMLItem() = default;
    ~TLVXMLItem();
    TLVXMLItem(const TLVXMLItem&) = delete;
    TLVXMLItem& operator=(const TLVXMLItem&) = delete;

    TLVXMLItemKind Kind = TLVXMLItemKind::ikProperty;
    // Element or attribute name as written (prefix included, UTF-8);
    // "Comment" for a comment; empty for a text item and for the root.
    std::string TagName;
    // The namespace of an element, resolved from the declarations in scope
    // where it stands; empty for none. The engine holds the text.
    std::string_view NamespaceUri;
    std::u16string Value;
    int Level = 0;
    TLVXMLItem* Parent = nullptr;
    TLVXMLItems Items;

    // First item in pre-order from this one (itself first, attributes and
    // text items included) whose TagName equals `name` exactly.
    TLVXMLItem* FindChild(std::string_view name);
    // The attribute of this element named `name` (exact), or nullptr.
    const TLVXMLItem* Attribute(std::string_view name) const;

    const std::u16string& GetValue() const { return Value; }
    const std::u16string& GetDecodedValue() const { return Value; }

    bool IsElement() const { return Kind == TLVXMLItemKind::ikProperty; }
    // TagName without its prefix.
    std::string_view LocalName() const { return XmlNamespaces::LocalName(TagName); }
    bool IsText() const { return Kind == TLVXMLItemKind::ikText; }
    // All text items below this one in document order, concatenated.
    std::u16string InnerText() const;
};

// Creates an item owned by `parent` at the end of its Items.
TLVXMLItem* AddItem(TLVXMLItem& parent, TLVXMLItemKind kind, std::string_view tagName);

bool XmlCompareName(bool caseSensitive, std::string_view a, std::string_view b);

// Pre-order walk from `start`: `enter` runs before an item's children and
// returns whether to walk them; `leave` (optional) runs after them, also for
// an item whose children were not walked.
void WalkItems(TLVXMLItem& start, const std::function<bool(TLVXMLItem&)>& enter,
               const std::function<void(TLVXMLItem&)>& leave = {});

class TLVXMLEngine {
public:
    static constexpr size_t kMaxItems = 4'000'000;

    TLVXMLEngine() = default;
    TLVXMLEngine(const TLVXMLEngine&) = delete;
    TLVXMLEngine& operator=(const TLVXMLEngine&) = delete;

    TLVXMLItem RootItem;
    // Lowered by callers (and tests) that want a tighter bound.
    size_t MaxItems = kMaxItems;
    // HTML 4 named entities are decoded as well (XHTML content documents).
    bool HtmlEntities = false;

    // Frees the previous tree, then builds one from the bytes.
    void LoadFromBytes(std::string_view bytes);
    // The stream's remaining bytes.
    void LoadFromStream(std::istream& stream);

    // First item in pre-order from `start` (nullptr: the root) whose TagName
    // equals `name` without regard to ASCII letter case.
    TLVXMLItem* FindItem(TLVXMLItem* start, std::string_view name);
    // First item in pre-order from `start` (nullptr: the root) that
    // `match` accepts.
    TLVXMLItem* FindItemIf(TLVXMLItem* start, const std::function<bool(const TLVXMLItem&)>& match);

private:
    // Holds the namespace texts of the items.
    XmlNamespaces namespaces_;
};

}  // namespace lorvane::documents
