/*
 * Reads and holds the automatic styles of a content part. ReadOdsStyles finds
 * office:automatic-styles and makes one style object for each direct child, choosing its class by
 * style:family. A text or paragraph style takes its alignment from its first
 * style:text-properties, and reading stops at the end of office:automatic-styles. TLVIOOStyles
 * owns the styles through a vector and indexes them by name with views into their own StyleName
 * strings.
 */
#include "spreadsheets/ods/oostyles.h"

#include "documents/xml/xmlreader.h"
#include "platform/text/cp1252.h"

namespace lorvane::spreadsheets {

const TLVIOOStyle* TLVIOOStyles::FindStyle(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void TLVIOOStyles::Add(std::unique_ptr<TLVIOOStyle> style) {
    // The view points into the style object's own string, which stays where it is when the vector
    // grows because the object lives behind the unique_ptr.
    byName_.try_emplace(style->StyleName, style.get());  // a later namesake never wins
    styles_.push_back(std::move(style));
}

void TLVIOOStyles::Clear() {
    byName_.clear();
    styles_.clear();
}

void ReadOdsStyles(std::string_view content, TLVIOOStyles& styles) {
    using documents::XmlEvent;
    documents::XmlReader reader(content);
    size_t stylesDepth = 0;  // office:automatic-styles, 0 until met
    TLVIOOStyleText* textStyle = nullptr;
    bool textPropertiesSeen = false;
    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        if (event == XmlEvent::EndElement) {
            // Only the first office:automatic-styles element is read.
            if (stylesDepth != 0 && reader.Depth() + 1 == stylesDepth) break;
            continue;
        }
        if (event != XmlEvent::StartElement) continue;
        if (stylesDepth == 0) {
            if (reader.Name() == "office:automatic-styles") stylesDepth = reader.Depth();
            continue;
        }
        // A direct child starts a new style and resets textStyle, so later properties attach only
        // to the style now open.
        if (reader.Depth() == stylesDepth + 1) {
            const std::string family = platform::WideToUtf8(reader.AttributeValue("style:family"));
            std::unique_ptr<TLVIOOStyle> style;
            textStyle = nullptr;
            textPropertiesSeen = false;
            if (family == "text" || family == "paragraph") {
                auto text = std::make_unique<TLVIOOStyleText>();
                textStyle = text.get();
                style = std::move(text);
            } else if (family == "graphic") {
                style = std::make_unique<TLVIOOStyleGraphic>();
            } else if (family.empty() && reader.Name() == "text:list-style") {
                style = std::make_unique<TLVIOOStyleNumList>();
            } else {
                style = std::make_unique<TLVIOOStyle>();
            }
            style->StyleName = platform::WideToUtf8(reader.AttributeValue("style:name"));
            style->StyleFamily = family;
            styles.Add(std::move(style));
        } else if (textStyle && !textPropertiesSeen && reader.Name() == "style:text-properties") {
            // Only the first text properties of a style count.
            textPropertiesSeen = true;
            bool found = false;
            const std::u16string align = reader.AttributeValue("fo:text-align", &found);
            // "center" gives center and "end" gives right-justified; any other value, "start"
            // included, gives left-justified.
            if (found)
                textStyle->Alignment = align == u"center" ? TAlignment::taCenter
                                       : align == u"end"  ? TAlignment::taRightJustify
                                                          : TAlignment::taLeftJustify;
        }
    }
}

}  // namespace lorvane::spreadsheets
