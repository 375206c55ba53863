#include "documents/base/customword.h"

namespace documents {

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

}  // namespace documents
