// The value of one spreadsheet cell as the readers report it and the model
// hands it back: Null (no cell), Empty, a wide or 8-bit string, an integer,
// a floating-point number, a Boolean or a date-time (days since 30 December
// 1899, the time of day as the fraction).
//
// Wide text is held in one immutable shared buffer, so copies are cheap, and a
// reader that reports one text at many positions (repeated cells, shared
// strings) can say so with MarkReused: the model then keeps a single copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lorvane::spreadsheets {

enum class VarType : uint8_t { Null, Empty, WideString, AnsiString, Integer, Double, Boolean, DateTime };

// A borrowed look at a value: text points into storage that outlives it
// only as long as its owner does.
struct VariantView {
    VarType type = VarType::Null;
    std::u16string_view wide;  // WideString; AnsiString as its Windows-1252 characters
    int64_t integer = 0;
    double number = 0;  // Double and DateTime
    bool boolean = false;
};

class Variant {
public:
    Variant() = default;  // Null
    static Variant Null() { return Variant(); }
    static Variant Empty();
    static Variant Wide(std::u16string text);
    static Variant Ansi(std::string text);
    static Variant Integer(int64_t value);
    static Variant Double(double value);
    static Variant Boolean(bool value);
    static Variant DateTime(double serial);

    VarType Type() const { return type_; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNullOrEmpty() const { return IsNull() || IsEmpty(); }
    bool IsText() const { return type_ == VarType::WideString || type_ == VarType::AnsiString; }

    // The text of a string value (empty for every other type); an 8-bit
    // string comes back as its Windows-1252 characters.
    std::u16string_view WideText() const;
    // The 8-bit string of an AnsiString value; empty for every other type.
    std::string AnsiText() const;
    int64_t AsInteger() const { return integer_; }
    double AsDouble() const { return number_; }  // Double and DateTime
    bool AsBoolean() const { return boolean_; }

    VariantView View() const;

    // The reader reports this same text again at other positions, each time
    // under the same `key`: a number of its own, given out from 0 up, one
    // per text. The model may share one stored copy between them.
    Variant& MarkReused(uint32_t key) {
        reuseKey_ = key;
        return *this;
    }
    bool Reused() const { return reuseKey_ != kNotReused; }
    uint32_t ReuseKey() const { return reuseKey_; }

    friend bool operator==(const Variant& a, const Variant& b);

private:
    static constexpr uint32_t kNotReused = UINT32_MAX;

    VarType type_ = VarType::Null;
    bool boolean_ = false;
    uint32_t reuseKey_ = kNotReused;
    int64_t integer_ = 0;
    double number_ = 0;
    std::shared_ptr<const std::u16string> text_;
};

}  // namespace lorvane::spreadsheets
