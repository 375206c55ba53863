/*
 * Picks a Windows code page for a Word language identifier and converts byte text in that code
 * page to UTF-16. CodePageOfLanguage returns the number. CodePageDecoder opens one iconv converter
 * to UTF-16LE in its constructor, reuses it for each Decode and closes it in its destructor. For
 * 0, 1252 and any code page iconv cannot open, the handle stays null and Decode uses the program's
 * Windows-1252 codec instead. MultiByteToWide builds a throwaway decoder for a single conversion.
 */
#include "documents/msword/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

bool In(uint8_t p, std::initializer_list<uint8_t> set) {
    for (uint8_t v : set) {
        if (v == p) return true;
    }
    return false;
}

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }
// iconv_open reports failure with (iconv_t)-1, not null, so success is tested against this value.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

int CodePageOfLanguage(uint16_t language) {
    // Most cases are decided by the low byte, and the full identifier picks out exceptions. For
    // example, 0x0C1A has low byte 0x1A, which no list holds, and matches 1251 by full value.
    // 0x041A, with the same low byte, reaches 1252 instead.
    const uint8_t p = static_cast<uint8_t>(language & 0xFF);
    if (In(p, {0x05, 0x0E, 0x15, 0x18, 0x1B, 0x24})) return 1250;
    if (In(p, {0x02, 0x19, 0x1C, 0x22, 0x23, 0x2F}) || language == 0x0C1A || language == 0x082C || language == 0x0843) {
        return 1251;
    }
    if (In(p, {0x03, 0x06, 0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0F, 0x10, 0x13,
               0x14, 0x16, 0x17, 0x1D, 0x21, 0x2D, 0x36, 0x38, 0x3E, 0x41}) ||
        language == 0x041A || language == 0x081A) {
        return 1252;
    }
    if (p == 0x08) return 1253;
    if (p == 0x1F) return 1254;
    if (In(p, {0x25, 0x26, 0x27})) return 1257;
    if (p == 0x0D) return 1255;
    if (p == 0x01) return 1256;
    // Low byte 0x04 is split by the full identifier: 0x0404 and 0x0C04 give 950, 0x0804 gives 936,
    // and any other gives 0.
    if (p == 0x04) {
        if (language == 0x0404 || language == 0x0C04) return 950;
        if (language == 0x0804) return 936;
        return 0;
    }
    if (p == 0x11) return 932;
    if (p == 0x12) {
        if (language == 0x0812) return 1361;
        if (language == 0x0412) return 949;
        return 0;
    }
    // Only this exact identifier gives 874; other values with low byte 0x1E fall through to 0.
    if (language == 0x041E) return 874;
    return 0;
}

CodePageDecoder::CodePageDecoder(int codePage) {
    // Both values leave handle_ null, so no iconv converter is held and Decode goes through
    // platform::AnsiToWide.
    if (codePage == 0 || codePage == 1252) return;
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t h = iconv_open("UTF-16LE", name.c_str());
    // When iconv does not know the name (e.g. "CP1250" for 1250), handle_ stays null and the text
    // is read as Windows-1252 instead of raising an error.
    if (h != kNoHandle) handle_ = h;
}

CodePageDecoder::~CodePageDecoder() {
    if (handle_ != nullptr) iconv_close(Handle(handle_));
}

std::u16string CodePageDecoder::Decode(std::string_view bytes) const {
    if (handle_ == nullptr) return platform::AnsiToWide(bytes);
    const iconv_t h = Handle(handle_);
    // The converter is shared by every Decode on this object, so a shift state left over from an
    // earlier call would otherwise carry into this one.
    iconv(h, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state

    std::u16string out;
    out.reserve(bytes.size());
    // Converted in rounds through a fixed buffer; a full buffer (E2BIG)
    // only starts the next round.
    char buffer[16384];
    // POSIX iconv takes its input as char**, hence the const_cast; iconv only advances the
    // pointer.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    // The buffer holds UTF-16LE, so each pair of bytes forms one unit, low byte first; an odd last
    // byte is not taken.
    auto take = [&](const char* end) {
        for (const char* p = buffer; p + 1 < end; p += 2) {
            out.push_back(
                static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
        }
    };
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(h, &in, &inLeft, &o, &oLeft);
        // iconv writes what it converted before stopping, so the buffer is emptied before the
        // result is checked, in both the success and the error case.
        take(o);
        if (r != static_cast<size_t>(-1)) continue;
        // A full buffer has already advanced in and inLeft, so the next round continues where this
        // one stopped, with an empty buffer.
        if (errno == E2BIG) continue;
        out.push_back(u'?');
        if (errno == EILSEQ) {
            // One byte is skipped and conversion restarts at the next, so a bad sequence costs its
            // first byte plus a '?'.
            ++in;
            --inLeft;
        } else {
            break;  // EINVAL: a sequence cut off by the end of the text
        }
    }
    return out;
}

// A new decoder, and with it a new iconv converter, per call; ReadPieces instead keeps one decoder
// for all pieces.
std::u16string MultiByteToWide(int codePage, std::string_view bytes) { return CodePageDecoder(codePage).Decode(bytes); }

}  // namespace lorvane::documents
