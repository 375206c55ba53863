// The Excel export: one BIFF8 worksheet in a compound file. Each band is a
// row, each distinct box position a column; the fields that hold numbers
// (counts, sizes, line numbers) are stored as numbers when they read as
// whole numbers, every other text as text through the shared-string table;
// every page of the report starts after a page break, its header rows kept.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/report/compoundwriter.h"
#include "platform/report/exportfilters.h"

namespace lorvane::platform::report {
namespace {

// The most data one record holds; longer data goes on in CONTINUE records.
constexpr size_t kMaxRecordData = 8224;
// The most characters a cell holds.
constexpr int kMaxCellChars = 32767;

class Biff {
public:
    void Record(uint16_t type, const std::string& body) {
        if (body.size() > kMaxRecordData) throw std::length_error("BIFF record too long");
        U16(out_, type);
        U16(out_, static_cast<uint16_t>(body.size()));
        out_ += body;
    }
    size_t Size() const { return out_.size(); }
    std::string& Bytes() { return out_; }

    static void U8(std::string& b, uint8_t v) { b += static_cast<char>(v); }
    static void U16(std::string& b, uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    }
    static void U32(std::string& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    }

private:
    std::string out_;
};

// A string is stored with one byte a character when all are below 256,
// else in UTF-16.
bool IsWide(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void AppendChars(std::string& b, const QString& s, qsizetype from, qsizetype count, bool wide) {
    for (qsizetype i = from; i < from + count; ++i) {
        if (wide) {
            Biff::U16(b, s[i].unicode());
        } else {
            Biff::U8(b, static_cast<uint8_t>(s[i].unicode()));
        }
    }
}

// A string's option byte and characters.
void Chars(std::string& b, const QString& s) {
    const bool wide = IsWide(s);
    Biff::U8(b, wide ? 1 : 0);
    AppendChars(b, s, 0, s.size(), wide);
}

// The texts of the cells, each stored once; cells refer to them by index.
class SharedStrings {
public:
    uint32_t Add(const QString& text) {
        ++references_;
        const auto [it, added] = index_.emplace(text, static_cast<uint32_t>(strings_.size()));
        if (added) strings_.push_back(text);
        return it->second;
    }

    // The SST record with as many CONTINUE records as the strings take, then
    // the EXTSST index of where every few strings start in the stream. `g`
    // is the workbook stream from its start.
    void Write(Biff& g) const {
        // Readers look up a string through the index in buckets of this many.
        const size_t perBucket = std::max<size_t>(8, (strings_.size() + 127) / 128);
        std::string index;
        Biff::U16(index, static_cast<uint16_t>(perBucket));

        uint16_t type = 0x00FC;
        std::string body;
        const auto flush = [&] {
            g.Record(type, body);
            body.clear();
            type = 0x003C;
        };
        Biff::U32(body, references_);
        Biff::U32(body, static_cast<uint32_t>(strings_.size()));
        for (size_t i = 0; i < strings_.size(); ++i) {
            const QString& s = strings_[i];
            const bool wide = IsWide(s);
            const size_t width = wide ? 2 : 1;
            // A string's header and its first character never part.
            if (body.size() + 3 + (s.isEmpty() ? 0 : width) > kMaxRecordData) flush();
            if (i % perBucket == 0) {
                const size_t inRecord = 4 + body.size();
                Biff::U32(index, static_cast<uint32_t>(g.Size() + inRecord));
                Biff::U16(index, static_cast<uint16_t>(inRecord));
                Biff::U16(index, 0);
            }
            Biff::U16(body, static_cast<uint16_t>(s.size()));
            Biff::U8(body, wide ? 1 : 0);
            qsizetype done = 0;
            while (done < s.size()) {
                const size_t room = (kMaxRecordData - body.size()) / width;
                // A character is never cut; the rest of the string goes on in
                // the next record behind its own option byte.
                if (room == 0) {
                    flush();
                    Biff::U8(body, wide ? 1 : 0);
                    continue;
                }
                const qsizetype take = std::min<qsizetype>(static_cast<qsizetype>(room), s.size() - done);
                AppendChars(body, s, done, take, wide);
                done += take;
            }
        }
        flush();
        g.Record(0x00FF, index);
    }

private:
    std::vector<QString> strings_;
    std::map<QString, uint32_t> index_;
    uint32_t references_ = 0;
};

std::string Bof(uint16_t kind) {
    std::string b;
    Biff::U16(b, 0x0600);
    Biff::U16(b, kind);
    Biff::U16(b, 0x0DBB);
    Biff::U16(b, 0x07CC);
    Biff::U32(b, 0);
    Biff::U32(b, 0x06);
    return b;
}

std::string Font(int points, bool bold) {
    std::string b;
    Biff::U16(b, static_cast<uint16_t>(points * 20));
    Biff::U16(b, 0);
    Biff::U16(b, 0x7FFF);
    Biff::U16(b, bold ? 700 : 400);
    Biff::U16(b, 0);
    Biff::U8(b, 0);
    Biff::U8(b, 2);  // swiss
    Biff::U8(b, 0);
    Biff::U8(b, 0);
    const QString name = QStringLiteral("Arial");
    Biff::U8(b, static_cast<uint8_t>(name.size()));
    Chars(b, name);
    return b;
}

std::string Xf(uint16_t font, bool style, bool right) {
    std::string b;
    Biff::U16(b, font);
    Biff::U16(b, 0);                                            // General
    Biff::U16(b, style ? 0xFFF5 : 0x0001);                      // style XF / locked cell XF of style 0
    Biff::U8(b, static_cast<uint8_t>(0x20 | (right ? 3 : 0)));  // bottom, left or right
    Biff::U8(b, 0);
    Biff::U8(b, 0);
    Biff::U8(b, style ? 0 : 0xF8);
    Biff::U32(b, 0);
    Biff::U32(b, 0);
    Biff::U16(b, 0x20C0);
    return b;
}

// A whole number as the cell shows it, grouping separators allowed.
std::optional<double> WholeNumber(const QString& text) {
    QString t = text.trimmed();
    static const QRegularExpression kPlain(QStringLiteral("^-?\\d{1,15}$"));
    if (kPlain.match(t).hasMatch()) return t.toDouble();
    const QString sep(QLatin1Char(platform::Locale().thousandSeparator));
    const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(") + QRegularExpression::escape(sep) +
                                     QStringLiteral("\\d{3}){1,4}$"));
    if (grouped.match(t).hasMatch()) return t.remove(sep).toDouble();
    return std::nullopt;
}

}  // namespace

QByteArray ExportXls(const TPreparedReport& r) {
    // Empty lines are kept: the gap after each group is an empty row.
    const std::vector<TExportRow> rows = ExportRows(r, true);
    if (rows.size() > 65535) throw std::length_error("The report has more rows than an Excel sheet holds");

    // Columns: every distinct box position, to a tenth of a millimetre.
    std::map<long, double> columnWidth;  // key: x in 0.1 mm, value: widest box there (mm)
    for (const TExportRow& row : rows) {
        for (const TReportText* t : row.texts) {
            const long key = std::lround((t->box.x() - r.margins.left) * 10);
            columnWidth[key] = std::max(columnWidth[key], t->box.width());
        }
    }
    if (columnWidth.size() > 256) throw std::length_error("The report has more columns than an Excel sheet holds");
    std::map<long, uint16_t> columnOf;
    for (const auto& [key, width] : columnWidth) {
        (void)width;
        const uint16_t next = static_cast<uint16_t>(columnOf.size());
        columnOf[key] = next;
    }

    // Worksheet substream, written first so the globals know its size.
    Biff sheet;
    SharedStrings strings;
    sheet.Record(0x0809, Bof(0x0010));
    {
        std::vector<uint16_t> breaks;
        for (size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].page != rows[i - 1].page) breaks.push_back(static_cast<uint16_t>(i));
        }
        if (!breaks.empty()) {
            if (breaks.size() > 1026) breaks.resize(1026);
            std::string b;
            Biff::U16(b, static_cast<uint16_t>(breaks.size()));
            for (const uint16_t row : breaks) {
                Biff::U16(b, row);
                Biff::U16(b, 0);
                Biff::U16(b, 255);
            }
            sheet.Record(0x001B, b);
        }
    }
    {
        uint16_t col = 0;
        for (const auto& [key, width] : columnWidth) {
            (void)key;
            std::string b;
            Biff::U16(b, col);
            Biff::U16(b, col);
            // Width in 1/256 of a character of about 1.9 mm.
            const double chars = std::clamp(width / 1.9, 1.0, 255.0);
            Biff::U16(b, static_cast<uint16_t>(chars * 256));
            Biff::U16(b, 15);
            Biff::U16(b, 0);
            Biff::U16(b, 0);
            sheet.Record(0x007D, b);
            ++col;
        }
    }
    {
        std::string b;
        Biff::U32(b, 0);
        Biff::U32(b, static_cast<uint32_t>(rows.size()));
        Biff::U16(b, 0);
        Biff::U16(b, static_cast<uint16_t>(columnOf.size()));
        Biff::U16(b, 0);
        sheet.Record(0x0200, b);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const TReportText* t : rows[i].texts) {
            const uint16_t col = columnOf[std::lround((t->box.x() - r.margins.left) * 10)];
            const uint16_t font = static_cast<uint16_t>((t->points < 9.5 ? 2 : 0) + (t->bold ? 1 : 0));
            const uint16_t xf = static_cast<uint16_t>(16 + font + (t->alignRight ? 4 : 0));
            std::string b;
            Biff::U16(b, static_cast<uint16_t>(i));
            Biff::U16(b, col);
            Biff::U16(b, xf);
            const std::optional<double> n = t->number ? WholeNumber(t->text) : std::nullopt;
            if (n) {
                char raw[8];
                std::memcpy(raw, &*n, 8);
                b.append(raw, 8);
                sheet.Record(0x0203, b);
            } else if (t->text.isEmpty()) {
                sheet.Record(0x0201, b);
            } else {
                // A cell holds at most 32767 characters; longer values are cut.
                QString text = t->text.left(kMaxCellChars);
                if (text.back().isHighSurrogate()) text.chop(1);
                Biff::U32(b, strings.Add(text));
                sheet.Record(0x00FD, b);
            }
        }
    }
    {
        std::string b;
        Biff::U16(b, 0x06B6);
        Biff::U16(b, 0);
        Biff::U16(b, 0);
        Biff::U32(b, 64);
        Biff::U16(b, 0);
        Biff::U16(b, 0);
        Biff::U32(b, 0);
        sheet.Record(0x023E, b);
    }
    sheet.Record(0x000A, {});

    // Workbook globals.
    const auto globals = [&](uint32_t sheetOffset) {
        Biff g;
        g.Record(0x0809, Bof(0x0005));
        {
            std::string b;
            Biff::U16(b, 1200);
            g.Record(0x0042, b);
        }
        {
            std::string b;
            for (uint16_t v : {0, 0, 0x4000, 0x3000, 0x0038, 0, 0, 1, 0x0258}) Biff::U16(b, v);
            g.Record(0x003D, b);
        }
        g.Record(0x0031, Font(10, false));
        g.Record(0x0031, Font(10, true));
        g.Record(0x0031, Font(9, false));
        g.Record(0x0031, Font(9, true));
        // Font number 4 is never used by readers; a fifth record stands in.
        g.Record(0x0031, Font(10, false));
        for (int i = 0; i < 16; ++i) g.Record(0x00E0, Xf(0, i < 15, false));
        for (uint16_t f = 0; f < 4; ++f) g.Record(0x00E0, Xf(f, false, false));
        for (uint16_t f = 0; f < 4; ++f) g.Record(0x00E0, Xf(f, false, true));
        {
            std::string b;
            Biff::U16(b, 0x8000);
            Biff::U8(b, 0);
            Biff::U8(b, 0xFF);
            g.Record(0x0293, b);
        }
        {
            std::string b;
            Biff::U32(b, sheetOffset);
            Biff::U8(b, 0);
            Biff::U8(b, 0);
            const QString name = QStringLiteral("Report");
            Biff::U8(b, static_cast<uint8_t>(name.size()));
            Chars(b, name);
            g.Record(0x0085, b);
        }
        strings.Write(g);
        g.Record(0x000A, {});
        return g;
    };
    const uint32_t offset = static_cast<uint32_t>(globals(0).Size());
    Biff book = globals(offset);
    std::string stream = std::move(book.Bytes());
    stream += sheet.Bytes();
    return QByteArray::fromStdString(WriteCompoundFile(u"Workbook", stream));
}

}  // namespace lorvane::platform::report
