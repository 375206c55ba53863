// Namespace scopes over the balanced element events of XmlReader: the
// prefixes an element declares (xmlns="…", xmlns:p="…") hold for the
// element and everything inside it, until its end, and an inner
// declaration hides an outer one of the same prefix. Readers that match
// elements by namespace, not by the prefix a writer happened to choose,
// resolve names through it.
//
// Each URI is kept once, for the life of the object: the views it hands
// out stay valid as long as it does.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::documents {

class XmlReader;

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

class XmlNamespaces {
public:
    // At every StartElement event: the element's declarations take effect.
    void Enter(const XmlReader& reader);
    // At every EndElement event: the ended element's declarations end.
    void Leave();

    // The namespace of a qualified element name: the URI bound to its
    // prefix, or the default namespace for a name without one; empty when
    // nothing is bound (an undeclared prefix, or no default namespace).
    std::string_view Uri(std::string_view qualifiedName) const;

    // The name without its prefix.
    static std::string_view LocalName(std::string_view qualifiedName);

private:
    std::set<std::string, std::less<>> uris_;
    // Prefix ("" for the default namespace) to its bindings, innermost last.
    std::map<std::string, std::vector<std::string_view>, std::less<>> bound_;
    // The prefixes declared by the open elements, in order (views of the
    // keys of bound_), and where each open element's declarations begin.
    std::vector<std::string_view> declared_;
    std::vector<size_t> frames_;
};

}  // namespace lorvane::documents
