#include "archives/rarlib/utf8locale.h"

namespace lorvane::archives::rarlib {
namespace {

// Made once and freed when the layer is unloaded; no scope is open then.
class OwnedLocale {
public:
    OwnedLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~OwnedLocale() {
        if (locale_) freelocale(locale_);
    }
    OwnedLocale(const OwnedLocale&) = delete;
    OwnedLocale& operator=(const OwnedLocale&) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

locale_t Utf8Locale() {
    static OwnedLocale utf8;
    return utf8.get();
}

}  // namespace

Utf8LocaleScope::Utf8LocaleScope() {
    if (locale_t utf8 = Utf8Locale()) previous_ = uselocale(utf8);
}

Utf8LocaleScope::~Utf8LocaleScope() {
    if (previous_) uselocale(previous_);
}

}  // namespace lorvane::archives::rarlib
