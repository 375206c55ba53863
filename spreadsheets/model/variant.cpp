/*
 * Builds cell values: each factory sets the type and one field, leaving the rest at their
 * defaults. Text of either kind is kept as one shared immutable UTF-16 buffer. An 8-bit string is
 * widened through Windows-1252 when it is built and narrowed again on every AnsiText call, so the
 * stored form is always the wide one.
 */
#include "spreadsheets/model/variant.h"

#include <utility>

#include "platform/text/cp1252.h"

namespace lorvane::spreadsheets {

Variant Variant::Empty() {
    Variant v;
    v.type_ = VarType::Empty;
    return v;
}

Variant Variant::Wide(std::u16string text) {
    Variant v;
    v.type_ = VarType::WideString;
    v.text_ = std::make_shared<const std::u16string>(std::move(text));
    return v;
}

Variant Variant::Ansi(std::string text) {
    Variant v;
    v.type_ = VarType::AnsiString;
    v.text_ = std::make_shared<const std::u16string>(platform::AnsiToWide(text));
    return v;
}

Variant Variant::Integer(int64_t value) {
    Variant v;
    v.type_ = VarType::Integer;
    v.integer_ = value;
    return v;
}

Variant Variant::Double(double value) {
    Variant v;
    v.type_ = VarType::Double;
    v.number_ = value;
    return v;
}

Variant Variant::Boolean(bool value) {
    Variant v;
    v.type_ = VarType::Boolean;
    v.boolean_ = value;
    return v;
}

Variant Variant::DateTime(double serial) {
    Variant v;
    v.type_ = VarType::DateTime;
    v.number_ = serial;
    return v;
}

std::u16string_view Variant::WideText() const {
    if (!IsText() || !text_) return {};
    return *text_;
}

std::string Variant::AnsiText() const {
    if (type_ != VarType::AnsiString || !text_) return {};
    return platform::WideToAnsi(*text_);
}

VariantView Variant::View() const {
    VariantView view;
    view.type = type_;
    view.wide = WideText();
    // All scalar fields are copied whatever the type; the text view stays valid only while some
    // Variant sharing this buffer lives.
    view.integer = integer_;
    view.number = number_;
    view.boolean = boolean_;
    return view;
}

bool operator==(const Variant& a, const Variant& b) {
    // The type decides first: Integer 1 and Double 1.0 differ, as do a wide and an 8-bit string
    // with the same text; the reuse key is never compared.
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case VarType::Null:
        case VarType::Empty: return true;
        case VarType::WideString:
        case VarType::AnsiString: return a.WideText() == b.WideText();
        case VarType::Integer: return a.integer_ == b.integer_;
        case VarType::Double:
        case VarType::DateTime: return a.number_ == b.number_;
        case VarType::Boolean: return a.boolean_ == b.boolean_;
    }
    return false;
}

}  // namespace lorvane::spreadsheets
