/*
 * Resets a Word reader between loads: the base clears Lines and the text count, then each extra
 * list such as footnotes and headers is emptied.
 */
#include "documents/base/customword.h"

namespace lorvane::documents {

void TMSCustomWordDocument::Clear() {
    TMSWBaseDocument::Clear();
    Macros.Clear();
    Footnotes.Clear();
    Headers.Clear();
    Footers.Clear();
    Annotations.Clear();
    Endnotes.Clear();
    TextBoxes.Clear();
}

}  // namespace lorvane::documents
