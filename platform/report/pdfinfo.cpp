// The PDF writer of the toolkit sets only a title and a creator; the rest of
// the document information is added as an incremental update, which every
// reader applies over the original file.
#include <QDateTime>
#include <QRegularExpression>
#include <stdexcept>

#include "platform/report/exportfilters.h"

namespace lorvane::platform::report {
namespace {

// A text string in UTF-16BE with its byte-order mark, as hex.
QByteArray PdfText(const QString& s) {
    // Each UTF-16 unit becomes four hex digits. OR-ing with 0x10000 forces five digits, and mid(1)
    // drops the leading 1, so 'A' (0x41) becomes "10041" and then "0041". A surrogate pair comes
    // out as two units.
    QByteArray out = "<FEFF";
    for (const QChar c : s) out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    out += '>';
    return out;
}

// Reads the digits in the 32 bytes after the last occurrence of the keyword. It returns -1 when
// the keyword is absent or no digits follow it.
qint64 LastNumberAfter(const QByteArray& pdf, const QByteArray& keyword) {
    const qsizetype at = pdf.lastIndexOf(keyword);
    if (at < 0) return -1;
    const QRegularExpression num(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = num.match(QString::fromLatin1(pdf.mid(at + keyword.size(), 32)));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace

QByteArray WithPdfInfo(const QByteArray& pdf, const TPdfInfo& info) {
    // The last startxref offset becomes the /Prev of the new trailer, which chains the update to
    // the existing cross-reference data.
    const qint64 prevXref = LastNumberAfter(pdf, "startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (prevXref < 0 || trailerAt < 0) throw std::runtime_error("The PDF file has no readable trailer");
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, pdf.size() - trailerAt));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (!size.hasMatch() || !root.hasMatch()) throw std::runtime_error("The PDF file has no readable trailer");
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("/ID\\s*\\[[^\\]]*\\]")).match(trailer);
    // The new Info object takes the number /Size names as next free, so /Size 12 gives object 12
    // and a new /Size of 13.
    const qint64 object = size.captured(1).toLongLong();

    QByteArray out = pdf;
    // This makes sure the new object starts on a line of its own.
    if (!out.endsWith('\n')) out += '\n';
    const qint64 objectAt = out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n";
    if (!info.title.isEmpty()) out += "/Title " + PdfText(info.title) + "\n";
    out += "/Author " + PdfText(info.author) + "\n";
    out += "/Creator " + PdfText(info.creator) + "\n";
    out += "/Subject " + PdfText(info.subject) + "\n";
    out += "/Producer " + PdfText(info.creator) + "\n";
    out += "/CreationDate (D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           ")\n";
    out += ">>\nendobj\n";
    const qint64 xrefAt = out.size();
    out += "xref\n" + QByteArray::number(object) + " 1\n";
    // The entry is the byte offset padded to ten digits, then generation 0 and "n", with a space
    // before the newline.
    out += QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + QByteArray::number(object) + " 0 R\n";
    // The /ID array is copied over so that the last trailer still carries it.
    if (id.hasMatch()) out += id.captured(0).toLatin1() + "\n";
    out += "/Prev " + QByteArray::number(prevXref) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

}  // namespace lorvane::platform::report
