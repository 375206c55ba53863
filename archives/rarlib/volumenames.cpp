/*
 * Works out the file name of the next volume in a RAR set, looking only at the part of `path`
 * after its last '/'. With new numbering, `NextVolumeName` increments the run of digits just
 * before the name's last dot, or at the end of the name when it has no dot. When there are no such
 * digits, or with old numbering, `OldNumbering` rewrites the extension instead. An empty result
 * means the set cannot continue.
 */
#include "archives/rarlib/volumenames.h"

#include <cctype>

namespace lorvane::archives::rarlib {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to the decimal digits in [begin, end) of `s`; a carry out of the
// first digit inserts a '1' in front of them.
void Increment(std::string& s, size_t begin, size_t end) {
    // Works from the last digit back, turning each '9' into '0' until one digit can be raised:
    // "09" becomes "10", and "99" becomes "00" and then "100".
    for (size_t i = end; i > begin; --i) {
        char& c = s[i - 1];
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    s.insert(begin, 1, '1');
}

bool SameLetterIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

std::string OldNumbering(const std::string& path, size_t nameStart) {
    size_t dot = path.rfind('.');
    // A dot before `nameStart` belongs to a folder, so "dir.x/name" counts as having no extension
    // and becomes "dir.x/name.r00".
    if (dot == std::string::npos || dot < nameStart) return path + ".r00";
    std::string ext = path.substr(dot + 1);
    const bool upper = !ext.empty() && std::isupper(static_cast<unsigned char>(ext[0]));
    if (ext.size() == 3 && SameLetterIgnoringCase(ext[0], 'r') && SameLetterIgnoringCase(ext[1], 'a') &&
        SameLetterIgnoringCase(ext[2], 'r'))
        return path.substr(0, dot + 1) + (upper ? "R00" : "r00");
    // A letter followed by two digits counts up: "a.r41" gives "a.r42", and "a.r99" gives "a.s00".
    // Adding one to the letter keeps its case, so "A.R99" gives "A.S00".
    if (ext.size() == 3 && std::isalpha(static_cast<unsigned char>(ext[0])) && IsDigit(ext[1]) && IsDigit(ext[2])) {
        std::string next = path;
        size_t at = dot + 1;
        if (ext[1] == '9' && ext[2] == '9') {
            next[at + 1] = '0';
            next[at + 2] = '0';
            // After .z99 there is no letter left; the set cannot go on.
            if (SameLetterIgnoringCase(ext[0], 'z')) return std::string();
            next[at] = static_cast<char>(ext[0] + 1);
        } else {
            Increment(next, at + 1, at + 3);
        }
        return next;
    }
    // Any other extension is replaced, keeping the case of its first letter: "name.exe" gives
    // "name.r00" and "name.EXE" gives "name.R00".
    return path.substr(0, dot + 1) + (upper ? "R00" : "r00");
}

}  // namespace

std::string NextVolumeName(const std::string& path, bool newNumbering) {
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (newNumbering) {
        size_t dot = path.rfind('.');
        // Without a dot in the name, the digits are taken from the end of the whole name, so
        // "vol7" gives "vol8".
        size_t end = (dot == std::string::npos || dot < nameStart) ? path.size() : dot;
        size_t begin = end;
        while (begin > nameStart && IsDigit(path[begin - 1])) --begin;
        // An empty digit run leaves the name to the old numbering.
        if (begin < end) {
            std::string next = path;
            Increment(next, begin, end);
            return next;
        }
    }
    return OldNumbering(path, nameStart);
}

}  // namespace lorvane::archives::rarlib
