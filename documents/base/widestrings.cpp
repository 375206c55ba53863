/*
 * Stores lines as UTF-16 entries and joins them into one text. Add and Insert take the string by
 * value and move it in, and Get returns a copy. GetText and GetAnsiText share one join that
 * reserves the output once and then appends CR LF after each entry.
 */
#include "documents/base/widestrings.h"

#include "documents/base/documenterror.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {

void TWideStrings::Add(std::u16string s) { entries_.push_back(std::move(s)); }

void TWideStrings::Insert(int index, std::u16string s) {
    if (index < 0 || index > Count()) throw EDocumentError(std::string(kWideStringsIndexOutOfBounds));
    entries_.insert(entries_.begin() + index, std::move(s));
}

std::u16string TWideStrings::Get(int index) const {
    // An index outside the list gives an empty string, not an exception as in Insert.
    if (index < 0 || index >= Count()) return {};
    return entries_[static_cast<size_t>(index)];
}

namespace {

// Every entry, converted, followed by CR LF; entry by entry, so that the
// text is never held twice.
template <typename Out, typename Convert>
Out JoinEntries(const std::vector<std::u16string>& entries, Convert convert) {
    size_t total = 0;
    // Each entry is counted with two extra units for its CR LF. For GetText this is the exact
    // final length, so the appends below never reallocate.
    for (const auto& e : entries) total += e.size() + 2;
    Out out;
    out.reserve(total);
    for (const auto& e : entries) {
        // Each entry is converted on its own, so the whole text is never held twice.
        convert(e, out);
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

}  // namespace

std::u16string TWideStrings::GetText() const {
    return JoinEntries<std::u16string>(entries_, [](const std::u16string& e, std::u16string& out) { out += e; });
}

std::string TWideStrings::GetAnsiText() const {
    return JoinEntries<std::string>(entries_,
                                    [](const std::u16string& e, std::string& out) { out += platform::WideToAnsi(e); });
}

}  // namespace lorvane::documents
