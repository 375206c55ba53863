/*
 * Splits XML bytes into tokens by scanning a UTF-8 window, text_, with a cursor, pos_. Next calls
 * Scan, which picks a scanning routine from the bytes at pos_. Each routine advances pos_ and sets
 * views into the window. With input in pieces, a token that runs to the end of the window is
 * scanned again after Refill drops the consumed bytes and appends more converted input. For that
 * reason, token views last only until the next call. Append converts each piece through the
 * decoder and can fold CR LF and a lone CR into LF, carrying afterCr_ across piece boundaries.
 */
#include "documents/xml/xmltokenizer.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a tag or attribute name.
// Bytes that may begin a tag name: a '<' before anything else is text.
bool StartsName(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are accepted so that UTF-8 names open a tag; "<1" or "< a" starts no tag
    // and is read as text.
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':' || b >= 0x80;
}

// Quotes and '=' end a name, so a="b" splits into name, '=' and value even with no spaces between
// them.
bool EndsName(char c) { return IsSpace(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\''; }

// A missing delimiter gives the window's end, so an unclosed construct runs to the end of what is
// held and Next can refill for it.
size_t Find(std::string_view s, size_t from, std::string_view what) {
    const size_t at = s.find(what, from);
    return at == std::string_view::npos ? s.size() : at;
}

bool StartsWith(std::string_view s, size_t at, std::string_view prefix) {
    // The size test comes first so the compare never reads past s; at must not exceed s.size().
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

XmlTokenizer::XmlTokenizer(std::string_view bytes, XmlEntitySet entities, XmlLineEnds lineEnds)
    : entities_(entities),
      decoder_(std::make_unique<XmlDecoder>(bytes)),
      normalizeLineEnds_(lineEnds == XmlLineEnds::Normalized) {
    // The decoder's MarkSize bytes at the head are not part of the document text.
    bytes.remove_prefix(decoder_->MarkSize());
    // Whole UTF-8 input with no CR to fold is scanned in place without a copy, which is why the
    // caller's bytes must outlive the tokenizer; any other input is converted once into storage_,
    // marked as the last piece.
    if (decoder_->IsUtf8() && !(normalizeLineEnds_ && bytes.find('\r') != std::string_view::npos)) {
        text_ = bytes;
    } else {
        Append(bytes, true);
        text_ = storage_;
    }
}

XmlTokenizer::XmlTokenizer(XmlInput input, size_t maxToken, XmlEntitySet entities, XmlLineEnds lineEnds)
    : entities_(entities),
      input_(std::move(input)),
      ended_(false),
      maxToken_(maxToken),
      normalizeLineEnds_(lineEnds == XmlLineEnds::Normalized) {
    // The head that tells the encoding.
    std::string head;
    // input_ may return fewer bytes than asked, so it is called until the head window is full or
    // it returns 0.
    while (head.size() < XmlDecoder::kDeclarationWindow) {
        const size_t at = head.size();
        head.resize(XmlDecoder::kDeclarationWindow);
        const size_t n = input_(head.data() + at, head.size() - at);
        head.resize(at + n);
        if (n == 0) {
            ended_ = true;
            break;
        }
    }
    decoder_ = std::make_unique<XmlDecoder>(head);
    // The min covers a head shorter than MarkSize; ended_ tells the decoder whether more input
    // follows.
    Append(std::string_view(head).substr(std::min(head.size(), decoder_->MarkSize())), ended_);
    text_ = storage_;
}

XmlTokenizer::~XmlTokenizer() = default;

void XmlTokenizer::Append(std::string_view piece, bool last) {
    const size_t from = storage_.size();
    decoder_->Convert(piece, last, storage_);
    if (!normalizeLineEnds_) return;
    // A CR LF may be split between two pieces: the CR ending one has become
    // an LF already, so the LF starting the next is dropped.
    if (!afterCr_ && std::memchr(storage_.data() + from, '\r', storage_.size() - from) == nullptr) return;
    // The rewrite is done in place because out never passes i: "a\r\nb" becomes "a\nb", and a
    // piece ending in "\r" followed by one starting "\nx" gives "\n" then "x".
    size_t out = from;
    for (size_t i = from; i < storage_.size(); ++i) {
        const char c = storage_[i];
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        storage_[out++] = afterCr_ ? '\n' : c;
    }
    storage_.resize(out);
}

void XmlTokenizer::Refill(size_t keep) {
    // Bytes before keep belong to tokens already returned; pos_ moves back by the same amount, so
    // it still points at the unfinished token, and dropped_ keeps Position absolute.
    storage_.erase(0, keep);
    dropped_ += keep;
    pos_ -= keep;
    // What remains is a single unfinished token, so the bound is checked against it before more is
    // read.
    if (storage_.size() > maxToken_) throw EXmlTokenTooLarge("XML token too large.");
    // At least as much again as the window holds, so a long token costs
    // reading it a few times at most.
    const size_t want = std::max(kInputPiece, storage_.size());
    const size_t before = storage_.size();
    // A piece may add no bytes, for example a lone LF dropped after a CR, so reading goes on until
    // the window grows or the input ends.
    while (!ended_ && storage_.size() == before) {
        piece_.resize(want);
        const size_t n = input_(piece_.data(), piece_.size());
        if (n == 0) ended_ = true;
        Append(std::string_view(piece_).substr(0, n), ended_);
    }
    // Appending may have moved storage_, so text_ is pointed at it again.
    text_ = storage_;
}

bool XmlTokenizer::Next(XmlToken& token) {
    for (;;) {
        const size_t start = pos_;
        cutShort_ = false;
        const bool found = Scan(token);
        // A token that reaches the end of the window may go on beyond it.
        if (ended_ || (pos_ < text_.size() && !cutShort_)) return found;
        pos_ = start;
        Refill(start);
    }
}

bool XmlTokenizer::Scan(XmlToken& token) {
    // Every field is reset so nothing from the previous token carries over.
    token.type = XmlTokenType::None;
    token.name = {};
    token.raw = {};
    token.attributes.clear();
    token.selfClosing = false;
    const std::string_view s = text_;
    while (pos_ < s.size()) {
        if (s[pos_] != '<') {
            ScanText(token);
            return true;
        }
        // Comments and CDATA are tested before the general "<!" case, which would otherwise skip
        // them as declarations.
        if (StartsWith(s, pos_, "<!--")) {
            ScanDelimited(token, XmlTokenType::Comment, 4, "-->");
            return true;
        }
        if (StartsWith(s, pos_, "<![CDATA[")) {
            ScanDelimited(token, XmlTokenType::CData, 9, "]]>");
            return true;
        }
        if (StartsWith(s, pos_, "<!")) {
            // A declaration gives no token, so scanning goes on with whatever follows it.
            SkipDeclaration();
            continue;
        }
        if (StartsWith(s, pos_, "<?")) {
            ScanProcessingInstruction(token);
            return true;
        }
        if (StartsWith(s, pos_, "</")) {
            ScanEndTag(token);
            return true;
        }
        // A '<' in the last byte of the window falls through to text; it reaches the window's end,
        // so Next refills and looks at it again.
        if (pos_ + 1 < s.size() && StartsName(s[pos_ + 1])) {
            ScanStartTag(token);
            return true;
        }
        // A '<' that starts no markup is text.
        ScanText(token);
        return true;
    }
    return false;
}

void XmlTokenizer::ScanText(XmlToken& token) {
    const std::string_view s = text_;
    const size_t start = pos_;
    // The text begins at pos_ even when that is a stray '<'.
    const void* hit = std::memchr(s.data() + start + 1, '<', s.size() - start - 1);
    pos_ = hit == nullptr ? s.size() : static_cast<size_t>(static_cast<const char*>(hit) - s.data());
    token.type = XmlTokenType::Text;
    token.raw = s.substr(start, pos_ - start);
}

void XmlTokenizer::ScanDelimited(XmlToken& token, XmlTokenType type, size_t open, std::string_view close) {
    const std::string_view s = text_;
    const size_t start = pos_ + open;
    const size_t end = Find(s, start, close);
    token.type = type;
    token.raw = s.substr(start, end - start);
    // An unclosed comment or CDATA leaves pos_ at the window's end, which makes Next refill unless
    // the input has ended.
    pos_ = end == s.size() ? end : end + close.size();
}

void XmlTokenizer::ScanProcessingInstruction(XmlToken& token) {
    const std::string_view s = text_;
    size_t q = pos_ + 2;
    const size_t nameStart = q;
    while (q < s.size() && !IsSpace(s[q]) && s[q] != '?' && s[q] != '>') ++q;
    const size_t end = Find(s, q, "?>");
    token.type = XmlTokenType::ProcessingInstruction;
    token.name = s.substr(nameStart, q - nameStart);
    while (q < end && IsSpace(s[q])) ++q;
    token.raw = s.substr(q, end - q);
    pos_ = end == s.size() ? end : end + 2;
}

void XmlTokenizer::SkipDeclaration() {
    // "<!DOCTYPE ...>" with an internal subset in brackets, whose quoted
    // strings and comments may hold '>' and brackets.
    const std::string_view s = text_;
    size_t q = pos_ + 2;
    // depth counts open '[' brackets; a '>' ends the declaration only at depth 0, and comments are
    // recognised only inside brackets.
    int depth = 0;
    while (q < s.size()) {
        const char c = s[q];
        if (c == '"' || c == '\'') {
            const size_t close = s.find(c, q + 1);
            q = close == std::string_view::npos ? s.size() : close + 1;
        } else if (depth > 0 && StartsWith(s, q, "<!--")) {
            const size_t close = Find(s, q + 4, "-->");
            q = close == s.size() ? close : close + 3;
        } else if (c == '[') {
            ++depth;
            ++q;
        } else if (c == ']') {
            // A stray ']' never makes depth negative.
            if (depth > 0) --depth;
            ++q;
        } else if (c == '>' && depth == 0) {
            ++q;
            break;
        } else {
            ++q;
        }
    }
    pos_ = q;
}

void XmlTokenizer::ScanEndTag(XmlToken& token) {
    const std::string_view s = text_;
    size_t q = pos_ + 2;
    const size_t nameStart = q;
    while (q < s.size() && !EndsName(s[q])) ++q;
    token.type = XmlTokenType::EndTag;
    token.name = s.substr(nameStart, q - nameStart);
    while (q < s.size() && s[q] != '>' && s[q] != '<') ++q;
    pos_ = q < s.size() && s[q] == '>' ? q + 1 : q;
}

void XmlTokenizer::ScanStartTag(XmlToken& token) {
    const std::string_view s = text_;
    const size_t n = s.size();
    size_t q = pos_ + 1;
    const size_t nameStart = q;
    while (q < n && !EndsName(s[q])) ++q;
    token.type = XmlTokenType::StartTag;
    token.name = s.substr(nameStart, q - nameStart);
    for (;;) {
        while (q < n && IsSpace(s[q])) ++q;
        if (q >= n) break;
        const char c = s[q];
        if (c == '>') {
            ++q;
            break;
        }
        // A '/' that is not followed by '>' is skipped.
        if (c == '/') {
            if (q + 1 < n && s[q + 1] == '>') {
                token.selfClosing = true;
                q += 2;
                break;
            }
            ++q;
            continue;
        }
        if (c == '<') break;  // an unclosed tag: the '<' begins the next token
        if (c == '"' || c == '\'') {
            // A stray quoted string where a name should be.
            const size_t close = s.find(c, q + 1);
            q = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (c == '=') {
            ++q;
            continue;
        }
        // Every earlier branch consumes at least one byte, and this byte cannot end a name, so
        // each pass of the loop moves forward and the loop always ends.
        const size_t attrStart = q;
        while (q < n && !EndsName(s[q])) ++q;
        XmlAttribute attr;
        attr.name = s.substr(attrStart, q - attrStart);
        size_t r = q;
        while (r < n && IsSpace(s[r])) ++r;
        // An attribute with no '=' keeps an empty rawValue, as in <input disabled>.
        if (r < n && s[r] == '=') {
            ++r;
            while (r < n && IsSpace(s[r])) ++r;
            if (r < n && (s[r] == '"' || s[r] == '\'')) {
                const char quote = s[r];
                const size_t close = s.find(quote, r + 1);
                if (close != std::string_view::npos) {
                    attr.rawValue = s.substr(r + 1, close - r - 1);
                    q = close + 1;
                } else {
                    // No closing quote: the value ends with the tag.
                    cutShort_ = true;
                    size_t e = r + 1;
                    while (e < n && s[e] != '>') ++e;
                    attr.rawValue = s.substr(r + 1, e - r - 1);
                    q = e;
                }
            } else {
                // An unquoted value ends at space, '>' or '<'.
                size_t e = r;
                while (e < n && !IsSpace(s[e]) && s[e] != '>' && s[e] != '<') ++e;
                attr.rawValue = s.substr(r, e - r);
                q = e;
            }
        }
        token.attributes.push_back(attr);
    }
    pos_ = q;
}

void XmlTokenizer::AppendText(const XmlToken& token, std::u16string& out) const {
    // References are decoded only in Text tokens; CData, Comment and ProcessingInstruction text is
    // kept as written.
    AppendXmlText(out, token.raw, token.type == XmlTokenType::Text ? entities_ : XmlEntitySet::None);
}

bool XmlTokenizer::AppendText(const XmlToken& token, std::u16string& out, size_t max) const {
    return AppendXmlTextPrefix(out, token.raw, token.type == XmlTokenType::Text ? entities_ : XmlEntitySet::None, max);
}

std::u16string XmlTokenizer::Text(const XmlToken& token) const {
    std::u16string out;
    AppendText(token, out);
    return out;
}

void XmlTokenizer::AppendValue(const XmlAttribute& attribute, std::u16string& out) const {
    // Attribute values are always decoded with the tokenizer's own entity set.
    AppendXmlText(out, attribute.rawValue, entities_);
}

std::u16string XmlTokenizer::Value(const XmlAttribute& attribute) const {
    std::u16string out;
    AppendValue(attribute, out);
    return out;
}

}  // namespace lorvane::documents
