#include "platform/report/report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/report/reportdatetime.h"
#include "platform/report/textmetrics.h"

namespace lorvane::platform::report {
namespace {

constexpr double kRowHeight = 5.1;  // one line of a data row, mm

QRectF Box(double x, double y, double w, double h) { return QRectF(x, y, w, h); }

TReportText Text(QRectF box, QString text, double points, bool bold, bool right = false) {
    TReportText t;
    t.box = box;
    t.text = std::move(text);
    t.points = points;
    t.bold = bold;
    t.alignRight = right;
    return t;
}

// Places bands one below the other from the top margin, starting a new page
// with its header whenever a band does not fit below what is there.
class TPager {
public:
    TPager(TPreparedReport& out, std::function<std::vector<TReportBand>(int)> header)
        : out_(out), header_(std::move(header)) {}

    void Add(TReportBand band) {
        if (out_.pages.empty()) NewPage();
        const double bottom = out_.paper.height() - out_.margins.bottom;
        // A band taller than a whole page still goes on a page of its own
        // (and is cut there) rather than asking for pages without end.
        if (y_ + band.height > bottom + 1e-6 && hasBody_) NewPage();
        Place(band);
        hasBody_ = true;
    }

    void Finish() {
        if (out_.pages.empty()) NewPage();
    }

private:
    void NewPage() {
        out_.pages.emplace_back();
        y_ = out_.margins.top;
        hasBody_ = false;
        for (TReportBand& b : header_(static_cast<int>(out_.pages.size()))) Place(b);
    }

    void Place(TReportBand& band) {
        const double dx = out_.margins.left;
        const double dy = y_;
        band.top = dy;
        for (TReportText& t : band.texts) t.box.translate(dx, dy);
        for (QLineF& l : band.lines) l.translate(dx, dy);
        y_ += band.height;
        out_.pages.back().bands.push_back(std::move(band));
    }

    TPreparedReport& out_;
    std::function<std::vector<TReportBand>(int)> header_;
    double y_ = 0;
    bool hasBody_ = false;
};

// The fields whose values are numbers: the match count, the size and the
// line number (which may also be a cell reference or empty).
bool HoldsNumbers(std::string_view field) {
    return field == "NumMatches" || field == "FileSize" || field == "LineNumber";
}

// The matches' line number (or cell reference) box and the rich text beside
// it, from the left margin.
constexpr double kNumberWidth = 12.7;
constexpr double kMatchTextX = 14;
constexpr double kMatchTextWidth = 180.3;

// How much wider than its box the report's widest line number or cell
// reference is, rounded up to a tenth of a millimetre; 0 when every value
// fits. Printed and exported, a cut number is a wrong number: the box of
// every row widens by this much and the text column moves along.
double NumberBoxWidening(const TMemTable& data) {
    double widest = 0;
    for (size_t i = 0; i < data.RecordCount(); ++i) {
        widest = std::max(widest, TextWidthMm(data.Text(i, "LineNumber"), 10, false));
    }
    if (widest <= kNumberWidth) return 0;
    return std::ceil(widest * 10) / 10 - kNumberWidth;
}

QString PageText(int page) { return QStringLiteral("Page ") + QString::number(page); }

// The header both reports start every page with: the heading at the left,
// the date and time and the page number right-aligned in their boxes, and a
// line below them across the page. Positions in millimetres from the margin.
TReportBand PageHeader(const QString& heading, const QString& now, int page, double headingWidth, double nowX,
                       double pageX, double width) {
    TReportBand top;
    top.kind = TBandKind::PageHeader;
    top.height = 10.2;
    top.texts.push_back(Text(Box(0, 0, headingWidth, kRowHeight), heading, 10, true));
    top.texts.push_back(Text(Box(nowX, 0, 43.2, kRowHeight), now, 10, true, true));
    top.texts.push_back(Text(Box(pageX, 0, 17.8, kRowHeight), PageText(page), 10, true, true));
    top.lines.push_back(QLineF(0, 7.6, width, 7.6));
    return top;
}

}  // namespace

QString QuotedStr(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('\'')) out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

std::optional<QString> EvaluateStringLiteral(const QString& expression) {
    const QString e = expression.trimmed();
    if (e.size() < 2 || e.front() != QLatin1Char('\'') || e.back() != QLatin1Char('\'')) return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < e.size(); ++i) {
        if (e[i] == QLatin1Char('\'')) {
            // Inside the literal a quote stands only doubled.
            if (i + 2 >= e.size() || e[i + 1] != QLatin1Char('\'')) return std::nullopt;
            ++i;
        }
        out += e[i];
    }
    return out;
}

TReport::TReport(TTemplate kind, const TMemTable& data)
    : kind_(kind), data_(data), clock_([] { return QDateTime::currentDateTime(); }) {}

void TReport::SetVariable(const std::string& name, const QString& expression) { variables_[name] = expression; }

QString TReport::Variable(const std::string& name) const {
    const auto it = variables_.find(name);
    if (it == variables_.end()) return {};
    return EvaluateStringLiteral(it->second).value_or(it->second);
}

void TReport::PrepareReport() {
    prepared_.reset();
    const QString heading = Variable("Heading");
    const QString now = ShortDateTimeText(clock_());
    prepared_ = kind_ == TTemplate::FileList ? LayOutFileList(heading, now) : LayOutMatches(heading, now);
}

const TPreparedReport& TReport::Pages() const {
    if (!prepared_) throw std::logic_error("The report is not prepared");
    return *prepared_;
}

TPreparedReport TReport::LayOutFileList(const QString& heading, const QString& now) const {
    TPreparedReport r;
    r.paper = QSizeF(279.4, 215.9);
    r.landscape = true;
    r.margins = TMarginsMm{12.7, 7.62, 7.62, 12.7};
    const double width = r.paper.width() - r.margins.left - r.margins.right;

    struct Column {
        const char* field;
        const char* title;
        double x;
        double w;
        bool right;
    };
    static const Column kColumns[] = {
        {"FileName", "File Name", 0, 63.5, false},    {"Directory", "Directory", 64.8, 114.3, false},
        {"NumMatches", "Matches", 180.3, 11.4, true}, {"FileType", "Type", 195.6, 5.1, false},
        {"FileSize", "Size", 201.9, 22.9, true},      {"FileDate", "Date/Time", 226.1, 33, false},
    };

    TPager pager(r, [&](int page) {
        const TReportBand top = PageHeader(heading, now, page, 188, 193, 238.8, width);
        TReportBand titles;
        titles.kind = TBandKind::ColumnHeader;
        titles.height = 17.8 - 10.2;
        for (const Column& c : kColumns) {
            // A caption wider than its column ("Matches", "Type") shows whole
            // over the gap beside it; the column's box still places it, so
            // every export keeps the title in its column.
            TReportText title = Text(Box(c.x, 0, c.w, kRowHeight), QString::fromLatin1(c.title), 9, true, c.right);
            title.clipped = false;
            titles.texts.push_back(std::move(title));
        }
        return std::vector<TReportBand>{top, titles};
    });
    for (size_t i = 0; i < data_.RecordCount(); ++i) {
        TReportBand row;
        row.kind = TBandKind::Data;
        row.height = kRowHeight;
        for (const Column& c : kColumns) {
            row.texts.push_back(Text(Box(c.x, 0, c.w, kRowHeight), data_.Text(i, c.field), 9, false, c.right));
            row.texts.back().number = HoldsNumbers(c.field);
        }
        pager.Add(std::move(row));
    }
    pager.Finish();
    return r;
}

TPreparedReport TReport::LayOutMatches(const QString& heading, const QString& now) const {
    TPreparedReport r;
    r.paper = QSizeF(215.9, 279.4);
    r.landscape = false;
    r.margins = TMarginsMm{12.7, 7.62, 7.62, 7.62};
    const double width = r.paper.width() - r.margins.left - r.margins.right;

    TPager pager(r, [&](int page) {
        return std::vector<TReportBand>{PageHeader(heading, now, page, 129.5, 132.1, 176.5, width)};
    });

    const auto footer = [&pager] {
        TReportBand gap;
        gap.kind = TBandKind::GroupFooter;
        gap.height = 2.5;
        pager.Add(std::move(gap));
    };
    // The text column gives up what the numbers take, so that rows still
    // end where the page's full width does.
    const double widening = NumberBoxWidening(data_);
    const double numberWidth = kNumberWidth + widening;
    const double textX = kMatchTextX + widening;
    const double textWidth = kMatchTextWidth - widening;
    QString group;
    bool inGroup = false;
    for (size_t i = 0; i < data_.RecordCount(); ++i) {
        const QString file = data_.Text(i, "FileName");
        if (!inGroup || file != group) {
            if (inGroup) footer();
            group = file;
            inGroup = true;
            TReportBand head;
            head.kind = TBandKind::GroupHeader;
            const double w = 194.3;
            head.height = std::max(kRowHeight, TextHeightMm(file, {}, 10, true, w, true));
            TReportText t = Text(Box(0, 0, w, head.height), file, 10, true);
            t.wrap = true;
            head.texts.push_back(std::move(t));
            pager.Add(std::move(head));
        }
        const TFieldValue& match = data_.Value(i, "MatchText");
        TReportBand row;
        row.kind = TBandKind::Data;
        const double textHeight = TextHeightMm(match.text, match.runs, 10, false, textWidth, true);
        row.height = std::max(kRowHeight, textHeight);
        row.texts.push_back(Text(Box(0, 0, numberWidth, row.height), data_.Text(i, "LineNumber"), 10, false));
        row.texts.back().number = HoldsNumbers("LineNumber");
        TReportText rich = Text(Box(textX, 0, textWidth, row.height), match.text, 10, false);
        rich.runs = match.runs;
        rich.wrap = true;
        row.texts.push_back(std::move(rich));
        pager.Add(std::move(row));
    }
    if (inGroup) footer();
    pager.Finish();
    return r;
}

void TReport::Render(QPagedPaintDevice& device) const {
    const TPreparedReport& r = Pages();
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                     r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("Cannot start painting the report");
    // The device's origin is the paper's corner once the layout has no
    // margins; everything is drawn in hundredths of a millimetre.
    const double sx = device.logicalDpiX() / 25.4 / kUnitsPerMm;
    const double sy = device.logicalDpiY() / 25.4 / kUnitsPerMm;
    bool first = true;
    for (const TReportPage& page : r.pages) {
        if (!first) device.newPage();
        first = false;
        painter.save();
        painter.scale(sx, sy);
        painter.setPen(QPen(Qt::black, 0.26 * kUnitsPerMm));
        for (const TReportBand& band : page.bands) {
            for (const QLineF& l : band.lines) {
                painter.drawLine(QLineF(l.p1() * kUnitsPerMm, l.p2() * kUnitsPerMm));
            }
            for (const TReportText& t : band.texts) DrawReportText(painter, t);
        }
        painter.restore();
    }
    painter.end();
}

}  // namespace lorvane::platform::report
