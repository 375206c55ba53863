/*
 * Keeps namespace bindings as a stack per prefix. Enter pushes the URI of each xmlns attribute
 * onto its prefix's stack and records the prefix in declared_. Leave pops the bindings of the
 * innermost frame, so calls to Enter and Leave must pair like start and end events. URIs are
 * stored in uris_, and Uri answers from the top of a prefix's stack.
 */
#include "documents/xml/xmlnamespaces.h"

#include "documents/xml/xmlreader.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

constexpr std::string_view kXmlns = "xmlns";

}  // namespace

void XmlNamespaces::Enter(const XmlReader& reader) {
    frames_.push_back(declared_.size());
    for (const XmlAttribute& a : reader.Attributes()) {
        std::string_view prefix;
        // A bare xmlns binds the default namespace under the empty prefix. "xmlns:" with nothing
        // after the colon is not a declaration and is skipped.
        if (a.name == kXmlns) {
            prefix = {};
        } else if (a.name.size() > kXmlns.size() + 1 && a.name.substr(0, kXmlns.size() + 1) == "xmlns:") {
            prefix = a.name.substr(kXmlns.size() + 1);
        } else {
            continue;
        }
        // An empty value undeclares: the name is then in no namespace.
        const std::string uri = platform::WideToUtf8(reader.Tokenizer().Value(a));
        // Nodes of a std::set don't move, so this view stays valid as more URIs are inserted;
        // equal URIs share one string.
        const std::string_view kept = *uris_.insert(uri).first;
        auto slot = bound_.find(prefix);
        if (slot == bound_.end()) slot = bound_.emplace(std::string(prefix), std::vector<std::string_view>()).first;
        slot->second.push_back(kept);
        // A view of the map key, which stays put because map nodes don't move.
        declared_.push_back(slot->first);
    }
}

void XmlNamespaces::Leave() {
    // A Leave without a matching Enter does nothing.
    if (frames_.empty()) return;
    const size_t begin = frames_.back();
    frames_.pop_back();
    while (declared_.size() > begin) {
        const auto slot = bound_.find(declared_.back());
        if (slot != bound_.end() && !slot->second.empty()) slot->second.pop_back();
        declared_.pop_back();
    }
}

std::string_view XmlNamespaces::Uri(std::string_view qualifiedName) const {
    const size_t colon = qualifiedName.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
    // The xml prefix is bound without any declaration.
    if (prefix == "xml") return kXmlNamespace;
    const auto slot = bound_.find(prefix);
    // An undeclared prefix, or one whose bindings have all ended, gives an empty view.
    return slot == bound_.end() || slot->second.empty() ? std::string_view() : slot->second.back();
}

std::string_view XmlNamespaces::LocalName(std::string_view qualifiedName) {
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

}  // namespace lorvane::documents
