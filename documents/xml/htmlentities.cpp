// The named character references of HTML 4, which XHTML content documents
// use without declaring them.
#include <string_view>
#include <unordered_map>

#include "documents/xml/xmltext.h"

namespace lorvane::documents {
namespace {

// A name with its code point, for references outside the two runs that are mapped by position.
struct NamedEntity {
    std::string_view name;
    char32_t code;
};

// U+00A0 to U+00FF in order.
constexpr std::string_view kLatin1[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// U+0391 to U+03A9 (U+03A2 has no entity) and U+03B1 to U+03C9.
constexpr std::string_view kGreekUpper[25] = {
    "Alpha", "Beta",    "Gamma", "Delta", "Epsilon", "Zeta",  "Eta", "Theta",   "Iota", "Kappa", "Lambda", "Mu",   "Nu",
    "Xi",    "Omicron", "Pi",    "Rho",   "",        "Sigma", "Tau", "Upsilon", "Phi",  "Chi",   "Psi",    "Omega"};
// Indexed like kGreekUpper but from U+03B1. Its entry at index 17 fills the slot that is empty in
// the upper table: 0x3B1 + 17 = 0x3C2.
constexpr std::string_view kGreekLower[25] = {
    "alpha", "beta",    "gamma", "delta", "epsilon", "zeta",  "eta", "theta",   "iota", "kappa", "lambda", "mu",   "nu",
    "xi",    "omicron", "pi",    "rho",   "sigmaf",  "sigma", "tau", "upsilon", "phi",  "chi",   "psi",    "omega"};

// Each entry gives its code point in decimal; the entries are not in code order.
constexpr NamedEntity kOthers[] = {
    {"thetasym", 977}, {"upsih", 978},   {"piv", 982},      {"fnof", 402},    {"bull", 8226},   {"hellip", 8230},
    {"prime", 8242},   {"Prime", 8243},  {"oline", 8254},   {"frasl", 8260},  {"weierp", 8472}, {"image", 8465},
    {"real", 8476},    {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},   {"uarr", 8593},   {"rarr", 8594},
    {"darr", 8595},    {"harr", 8596},   {"crarr", 8629},   {"lArr", 8656},   {"uArr", 8657},   {"rArr", 8658},
    {"dArr", 8659},    {"hArr", 8660},   {"forall", 8704},  {"part", 8706},   {"exist", 8707},  {"empty", 8709},
    {"nabla", 8711},   {"isin", 8712},   {"notin", 8713},   {"ni", 8715},     {"prod", 8719},   {"sum", 8721},
    {"minus", 8722},   {"lowast", 8727}, {"radic", 8730},   {"prop", 8733},   {"infin", 8734},  {"ang", 8736},
    {"and", 8743},     {"or", 8744},     {"cap", 8745},     {"cup", 8746},    {"int", 8747},    {"there4", 8756},
    {"sim", 8764},     {"cong", 8773},   {"asymp", 8776},   {"ne", 8800},     {"equiv", 8801},  {"le", 8804},
    {"ge", 8805},      {"sub", 8834},    {"sup", 8835},     {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},
    {"oplus", 8853},   {"otimes", 8855}, {"perp", 8869},    {"sdot", 8901},   {"lceil", 8968},  {"rceil", 8969},
    {"lfloor", 8970},  {"rfloor", 8971}, {"lang", 9001},    {"rang", 9002},   {"loz", 9674},    {"spades", 9824},
    {"clubs", 9827},   {"hearts", 9829}, {"diams", 9830},   {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},
    {"scaron", 353},   {"Yuml", 376},    {"circ", 710},     {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},
    {"thinsp", 8201},  {"zwnj", 8204},   {"zwj", 8205},     {"lrm", 8206},    {"rlm", 8207},    {"ndash", 8211},
    {"mdash", 8212},   {"lsquo", 8216},  {"rsquo", 8217},   {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},
    {"bdquo", 8222},   {"dagger", 8224}, {"Dagger", 8225},  {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250},
    {"euro", 8364},
};

// Built once, on first use, by the lambda; C++11 makes a function-local static's initialisation
// thread-safe. The keys are views of the constexpr arrays, which live for the whole program.
const std::unordered_map<std::string_view, char32_t>& Table() {
    static const std::unordered_map<std::string_view, char32_t> table = [] {
        std::unordered_map<std::string_view, char32_t> t;
        // Position gives the code: kLatin1[0] maps to 0xA0 and kLatin1[95] to 0xFF.
        for (char32_t i = 0; i < 96; ++i) t.emplace(kLatin1[i], 0xA0 + i);
        for (char32_t i = 0; i < 25; ++i) {
            // The empty entry at index 17 is skipped, so no empty name is mapped, and "Sigma" at
            // index 18 maps to 0x3A3.
            if (!kGreekUpper[i].empty()) t.emplace(kGreekUpper[i], 0x391 + i);
            t.emplace(kGreekLower[i], 0x3B1 + i);
        }
        // emplace keeps the first entry for a name, so a repeated name here would not replace one
        // from the runs.
        for (const NamedEntity& e : kOthers) t.emplace(e.name, e.code);
        return t;
    }();
    return table;
}

}  // namespace

// Matches the bare name exactly and case-sensitively, so "Auml" and "auml" differ. A result of 0
// means the name is unknown, and no entry maps to 0.
char32_t LookupHtmlEntity(std::string_view name) {
    const auto& table = Table();
    const auto it = table.find(name);
    return it == table.end() ? 0 : it->second;
}

}  // namespace lorvane::documents
