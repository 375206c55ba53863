// Printing, the preview window and the exports of a prepared report.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <stdexcept>

#include "platform/report/exportfilters.h"
#include "platform/report/report.h"

namespace lorvane::platform::report {
namespace {

// Renders into an in-memory buffer at 1200 dpi, then WithPdfInfo stamps the title, creator and
// subject onto the bytes. The inner block destroys the writer before the buffer is closed and
// read, so the PDF is finished in the buffer.
QByteArray ExportPdf(const TReport& report) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Lorvane"));
        writer.setTitle(report.Variable("Heading"));
        report.Render(writer);
    }
    buffer.close();
    return WithPdfInfo(buffer.data(), TPdfInfo{report.Variable("Heading"), QStringLiteral("Lorvane"),
                                               QStringLiteral("Lorvane"), QStringLiteral("Search export")});
}

}  // namespace

bool TReport::Print(QPrinter& printer) const {
    // Full-page mode makes the painter's origin the paper's corner rather than the printable
    // area's, so the layout's millimetre positions hold on every printer.
    printer.setFullPage(true);
    try {
        Render(printer);
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

void TReport::ShowPreview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Preview"));
    // The preview asks for its pages through this slot each time it repaints, for example after a
    // change of page setup, so the report is painted afresh into the preview's printer every time.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* p) { Print(*p); });
    // When no preview widget is found the dialog keeps its own zoom.
    if (QPrintPreviewWidget* view = dialog.findChild<QPrintPreviewWidget*>()) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(1.0);
    }
    dialog.exec();
}

bool TReport::PrintWithDialog(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // False therefore means only a cancelled dialog; a failed print is thrown instead.
    if (dialog.exec() != QDialog::Accepted) return false;
    if (!Print(printer)) throw std::runtime_error("The report could not be printed");
    return true;
}

void TReport::Export(TExportFilter filter, const QString& fileName) const {
    // Pages throws before PrepareReport, before any bytes are made or any file is opened, so the
    // target is untouched.
    const TPreparedReport& r = Pages();
    QByteArray bytes;
    switch (filter) {
        case TExportFilter::Text: bytes = ExportText(r); break;
        case TExportFilter::Rtf: bytes = ExportRtf(r); break;
        case TExportFilter::Pdf: bytes = ExportPdf(*this); break;
        case TExportFilter::Csv: bytes = ExportCsv(r); break;
        case TExportFilter::Xls: bytes = ExportXls(r); break;
        case TExportFilter::Html: bytes = ExportHtml(r); break;
        // Reached by values outside the enum, such as a dialog filter index of 0 or 7 cast to
        // TExportFilter.
        default: throw std::invalid_argument("Unknown export filter");
    }
    // Beside the target and renamed over it: an existing file survives a
    // failed write whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw std::runtime_error("Cannot create file \"" + QDir::toNativeSeparators(fileName).toStdString() + "\". " +
                                 file.errorString().toStdString());
    }
    // Unbuffered and written on after a short count: the write that fails
    // is the one that carries the system's reason (a full disk, the file
    // size limit) into errorString().
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        // A zero or negative count ends the loop with written short of the size, which the check
        // below reports.
        if (n <= 0) break;
        written += n;
    }
    // Without commit, QSaveFile discards its temporary file when it is destroyed, leaving the
    // target as it was.
    if (written != bytes.size() || !file.commit()) {
        throw std::runtime_error("Cannot write file \"" + QDir::toNativeSeparators(fileName).toStdString() + "\". " +
                                 file.errorString().toStdString());
    }
}

}  // namespace lorvane::platform::report
