/*
 * Shared reader behaviour: the file check, the Execute sequence with its hooks, the text bound,
 * and the header and footer hooks. Clear and AddText share the character count. Clear zeroes it
 * before each parse, and AddText charges each entry its length plus two for the CR LF that GetText
 * will add.
 */
#include "documents/base/mswbase.h"

#include <sys/stat.h>

#include "documents/base/documenterror.h"

namespace lorvane::documents {

bool DocumentFileExists(const std::string& path) {
    struct stat st {};
    // An empty path is refused before stat is called. stat follows symbolic links, so a link to a
    // file counts as a file.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void TMSWBaseDocument::SetFileName(const std::string& value) {
    if (value != fileName_) fileName_ = value;
}

void TMSWBaseDocument::Execute() {
    if (OnBeforeExecute) OnBeforeExecute(*this);
    LoadFromFile(fileName_);
    if (OnAfterExecute) OnAfterExecute(*this);
}

void TMSWBaseDocument::Clear() {
    Lines.Clear();
    textLimitReached_ = false;
    textChars_ = 0;
    textFull_ = false;
}

void TMSWBaseDocument::AddText(const std::u16string& text, TWideStrings& list) {
    const size_t room = TextRoom();
    // Example with MaxTextChars 10 and nothing counted yet: room is 10. An 8-character text fits,
    // since 8 < 10 and 2 are left for CR LF, and the count becomes 10. A 9-character text leaves
    // only 1, so 8 characters are kept and the text is marked full.
    if (text.size() < room && room - text.size() >= 2) {
        list.Add(text);
        textChars_ += text.size() + 2;
        return;
    }
    textFull_ = true;
    textChars_ = MaxTextChars;
    // Once full, the count is pinned at the bound, so every later call finds room 0 and adds
    // nothing.
    if (room >= 2) list.Add(text.substr(0, room - 2));
}

void TMSWBaseDocument::ParseStream(std::istream& /*stream*/) { Clear(); }

void TMSWBaseDocument::LoadFromFile(const std::string& fileName) {
    if (!DocumentFileExists(fileName)) throw EDocumentError(FormatErrorText(kFileNotFound, fileName));
}

std::u16string TMSWBaseDocument::GetTextHeader() {
    std::u16string text;
    if (OnBeforeText) OnBeforeText(*this, text);
    return text;
}

std::u16string TMSWBaseDocument::GetTextFooter() {
    std::u16string text;
    if (OnAfterText) OnAfterText(*this, text);
    return text;
}

}  // namespace lorvane::documents
