// The spreadsheet readers' XML item tree, built on the one XML tokenizer
// (through its balanced element reader).
//
// The root item is a nameless item holding the part's top-level items. An
// element's children are its attributes (first, as written), then its child
// elements and comments in document order. A comment is a leaf item with an
// empty TagName; it never adopts the items after it. An element's Value is
// its own character data, its references decoded once: text keeps its
// leading and trailing white space, but a run of white space only that
// stands between elements (indentation) is not text; such a run counts only
// in an element that holds no child element.
//
// Names are compared exactly (case-sensitive, prefix included). Items live
// in the engine's own store, so building, searching and freeing cost no
// recursion whatever the nesting depth.
//
// Limits: a part that would need more than MaxItems items raises
// ESpreadSheetError, so a hostile part costs bounded memory (about 100 MB).
// The parts read as trees are small ones (workbook, relationships,
// properties); cells, shared strings and styles are read as a stream, the
// few style elements that are kept each as a tree of its own.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::documents {
class XmlReader;
}

namespace lorvane::spreadsheets {

enum class TLVXMLItemKind { ikProperty, ikAttribute, ikComment, ikCDATA };

class TLVXMLItem {
public:
    TLVXMLItemKind Kind = TLVXMLItemKind::ikProperty;
    std::string TagName;  // as written (UTF-8); empty for a comment and the root
    std::u16string Value;
    int Level = 0;
    TLVXMLItem* Parent = nullptr;
    std::vector<TLVXMLItem*> Items;

    // First item in pre-order from this one (itself first, attributes
    // included) whose TagName equals `name` exactly.
    TLVXMLItem* FindChild(std::string_view name);
    // The attribute of this element named `name`, or nullptr.
    const TLVXMLItem* Attribute(std::string_view name) const;
    const std::u16string& GetValue() const { return Value; }
    bool IsElement() const { return Kind == TLVXMLItemKind::ikProperty; }
};

// The part of a name after its prefix ("x:sheetData" gives "sheetData").
std::string_view LocalName(std::string_view name);

class TLVXMLEngine {
public:
    static constexpr size_t kMaxItems = 1'000'000;

    TLVXMLEngine();
    TLVXMLEngine(const TLVXMLEngine&) = delete;
    TLVXMLEngine& operator=(const TLVXMLEngine&) = delete;

    TLVXMLItem& RootItem() { return *root_; }
    size_t MaxItems = kMaxItems;

    // Frees the previous tree, then builds one from the bytes.
    void LoadFromBytes(std::string_view bytes);
    // Frees the previous tree, then builds one of the element whose start
    // the reader has just given, reading on through its end: one element
    // of a part that is read as a stream.
    void LoadElement(documents::XmlReader& reader);

    // First item in pre-order from `start` (nullptr: the root) whose TagName
    // equals `name` exactly.
    TLVXMLItem* FindItem(TLVXMLItem* start, std::string_view name);

private:
    void Reset();
    // From the reader's next event to its end, or, with `element`, from
    // the element just started through its end.
    void Build(documents::XmlReader& reader, bool element);

    std::deque<TLVXMLItem> store_;
    TLVXMLItem* root_ = nullptr;
};

// Pre-order walk from `start`: `visit` runs for every item and returns
// whether to walk its children.
void WalkItems(TLVXMLItem& start, const std::function<bool(TLVXMLItem&)>& visit);

}  // namespace lorvane::spreadsheets
