// Makes libarchive's multibyte strings UTF-8 for the calling thread while the
// guard lives, without touching the process's locale.
#pragma once

#include <locale.h>

namespace lorvane::archives::rarlib {

class Utf8LocaleScope {
public:
    Utf8LocaleScope();
    ~Utf8LocaleScope();
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    locale_t previous_ = nullptr;
};

}  // namespace lorvane::archives::rarlib
