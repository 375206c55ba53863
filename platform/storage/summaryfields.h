// The field of a document's properties that each property of the two OLE
// property sets fills: the summary set ("\005SummaryInformation") and the
// document summary set ("\005DocumentSummaryInformation"). The .doc and .xls
// readers keep the properties in classes of their own with these field
// names, each turning the values into its own types.
#pragma once

#include <cstdint>

namespace lorvane::platform::storage {

// Hands the field that property `id` fills to the member of `set` for its
// kind of value: set.Text(std::string&), set.Count(int32_t&), set.Date(date&)
// or set.EditTime(int32_t&). An identifier without a field is passed over.
template <class Info, class Setter>
void SetSummaryField(Info& info, uint32_t id, bool documentSet, const Setter& set) {
    if (!documentSet) {
        switch (id) {
            case 2: set.Text(info.Title); break;
            case 3: set.Text(info.Subject); break;
            case 4: set.Text(info.Author); break;
            case 5: set.Text(info.Keywords); break;
            case 6: set.Text(info.Comments); break;
            case 7: set.Text(info.Template); break;
            case 8: set.Text(info.LastAuthor); break;
            case 9: set.Text(info.RevNumber); break;
            case 10: set.EditTime(info.EditTime); break;
            case 11: set.Date(info.LastPrinted); break;
            case 12: set.Date(info.Created); break;
            case 13: set.Date(info.LastSaved); break;
            case 14: set.Count(info.PageCount); break;
            case 15: set.Count(info.WordCount); break;
            case 16: set.Count(info.CharCount); break;
            case 18: set.Text(info.AppName); break;
            default: break;
        }
        return;
    }
    switch (id) {
        case 2: set.Text(info.Category); break;
        case 3: set.Text(info.PresentationTarget); break;
        case 4: set.Count(info.ByteCount); break;
        case 5: set.Count(info.LineCount); break;
        case 6: set.Count(info.ParagraphCount); break;
        case 7: set.Count(info.SlideCount); break;
        case 8: set.Count(info.NoteCount); break;
        case 9: set.Count(info.HiddenSlideCount); break;
        case 10: set.Count(info.MMClipCount); break;
        case 14: set.Text(info.Manager); break;
        case 15: set.Text(info.Company); break;
        case 17: set.Count(info.CharCount2); break;
        default: break;
    }
}

}  // namespace lorvane::platform::storage
