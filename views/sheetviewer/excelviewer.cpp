#include "views/sheetviewer/excelviewer.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "app/adapters/sheetreader.h"
#include "app/gui/colorref.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "app/search/filekind.h"
#include "app/search/pcreregex.h"
#include "platform/text/cp1252.h"
#include "spreadsheets/model/cellrefparts.h"
#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/model/spreadsheetfile.h"
#include "views/sheetviewer/celltext.h"
#include "views/sheetviewer/sheetgriddelegate.h"
#include "views/sheetviewer/sheetgridmodel.h"

namespace lorvane {

namespace {

constexpr int kDefaultColWidth = 64;
constexpr int kDefaultRowHeight = 24;
// Column titles are looked for up to here when a cell reference is shown.
constexpr int kMaxTitleColumn = 256;

// A sheet's caption in the 8-bit code page, with "&" shown as itself rather
// than as a mnemonic.
QString TabCaption(const std::u16string& caption) {
    QString text = views::sheetviewer::DisplayText(platform::WideToAnsi(caption));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

}  // namespace

TfrmExcelviewer::TfrmExcelviewer(TfrmMain& main)
    : QDialog(&main), MakeReader(app::adapters::MakeSpreadsheetReader), main_(main) {
    setObjectName(QStringLiteral("frmExcelviewer"));
    setWindowTitle(QStringLiteral("Excel File Viewer"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    resize(725, 523);
    FormResize();
    // Centred on the screen rather than over the main window.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

TfrmExcelviewer::~TfrmExcelviewer() = default;

void TfrmExcelviewer::BuildControls() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->move(0, 0);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedSize(449, 41);
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(4, 4, 4, 4);
    cmdPrev = new QPushButton(QStringLiteral("&Previous Match"), pnlButtons);
    cmdPrev->setObjectName(QStringLiteral("cmdPrev"));
    cmdNext = new QPushButton(QStringLiteral("&Next Match"), pnlButtons);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), pnlButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    chkAutosize = new QCheckBox(QStringLiteral("&Auto-size columns"), pnlButtons);
    chkAutosize->setObjectName(QStringLiteral("chkAutosize"));
    // Enter in a grid must not press a button; Esc closes through the dialog.
    for (QPushButton* b : {cmdPrev, cmdNext, cmdClose}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addWidget(chkAutosize);

    TPrompts& prompts = *main_.Services().prompts;
    connect(cmdPrev, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmExcelviewer::cmdPrevClick));
    connect(cmdNext, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmExcelviewer::cmdNextClick));
    connect(cmdClose, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmExcelviewer::cmdCloseClick));
    connect(chkAutosize, &QCheckBox::toggled, this, Guarded(this, prompts, &TfrmExcelviewer::chkAutosizeClick));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            Guarded(this, prompts, &TfrmExcelviewer::PageControl1Change));
}

int TfrmExcelviewer::ScreenWidth() const {
    if (screenWidth_ > 0) return screenWidth_;
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return s != nullptr ? s->geometry().width() : 0;
}

// ---------------------------------------------------------------- show

void TfrmExcelviewer::FormShow() {
    const TWaitCursor wait;
    if (ScreenWidth() == 800) {
        move(0, 0);
        resize(800, 575);
        FormResize();
        PageControl1->resize(790, 475);
        pnlButtons->move(170, 490);
    }
    RemovePages();

    const app::search::SpreadsheetKind kind =
        app::search::SheetViewerKindOf(app::search::UpperPathExtension(main_.FileToView));
    std::unique_ptr<spreadsheets::TSpreadSheetFile> reader = MakeReader ? MakeReader(kind) : nullptr;
    // No reader: the workbook fails to open as it would in a reader.
    if (!reader) throw spreadsheets::ESpreadSheetError("File " + main_.FileToView + " has no reader.");
    reader->LoadFromFile(main_.FileToView);
    SheetCount = std::min(reader->Sheets.Count(), MaxPages);
    for (int n = 1; n <= SheetCount; ++n) AddSheetPage(n, *reader->Sheets.Sheet(n - 1));
    reader.reset();

    if (!CellRef.empty()) {
        PositionOnCellRef();
    } else {
        PageControl1Change();
    }
}

void TfrmExcelviewer::RemovePages() {
    // No page comes on show (and makes its grid) while the pages go.
    const QSignalBlocker quiet(PageControl1);
    while (PageControl1->count() > 0) {
        QWidget* page = PageControl1->widget(0);
        PageControl1->removeTab(0);
        delete page;
    }
    CurrentGrid = nullptr;
    SheetCount = 0;
}

// A page and the texts of its sheet; the grid comes with the first Grid(n).
void TfrmExcelviewer::AddSheetPage(int n, const spreadsheets::TSpreadSheet& sheet) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab%1").arg(n));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* model = new views::sheetviewer::TSheetGridModel(sheet.Cells, page);
    model->SetHints(!chkAutosize->isChecked());
    PageControl1->addTab(page, TabCaption(sheet.Caption));
}

QTableView* TfrmExcelviewer::MakeGrid(QWidget* page, int n, views::sheetviewer::TSheetGridModel* model) {
    auto* grid = new QTableView(page);
    grid->setObjectName(QStringLiteral("Grid%1").arg(n));
    grid->setFont(QFont(QString::fromStdString(main_.Settings.ViewerFontName), main_.Settings.ViewerFontSize));
    QFont fixedFont(QStringLiteral("MS Sans Serif"), 8);
    fixedFont.setBold(true);
    grid->horizontalHeader()->setFont(fixedFont);
    grid->verticalHeader()->setFont(fixedFont);

    model->alignmentOf = [this, grid](int row, int col) {
        Qt::Alignment alignment = Qt::AlignLeft;
        GridGetAlignment(grid, row, col, alignment);
        return alignment;
    };
    grid->setModel(model);
    grid->setItemDelegate(new views::sheetviewer::TSheetGridDelegate(
        [this, grid](int row, int col, QColor& color) { GridGetCellColor(grid, row, col, color); }, grid));

    // The selection colour is the window colour: the current cell is not
    // filled (the view fills a selected cell's row panel before the delegate
    // paints), only framed, and a match in it keeps its colour.
    QPalette palette = grid->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    grid->setPalette(palette);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->setWordWrap(true);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(0);
    }
    grid->horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    grid->verticalHeader()->setDefaultSectionSize(std::max(kDefaultRowHeight, QFontMetrics(grid->font()).height() + 4));
    if (model->Rows() > 0 && model->Cols() > 0) SetCurrentCell(grid, 1, 1);
    if (chkAutosize->isChecked()) AutoSizeColumns(grid);

    page->layout()->addWidget(grid);
    return grid;
}

void TfrmExcelviewer::PositionOnCellRef() {
    const spreadsheets::CellRefParts ref = spreadsheets::SplitCellRef(CellRef);
    bool sheetFound = true;
    if (ref.sheetNumber != 0) {
        // A sheet the workbook no longer has (it changed since the search)
        // leaves the first page on show, as it was.
        sheetFound = ref.sheetNumber >= 1 && ref.sheetNumber <= SheetCount;
        PageControl1->setCurrentIndex(sheetFound ? ref.sheetNumber - 1 : 0);
        CellRef = CellRef.substr(CellRef.find('-') + 1);
    } else {
        PageControl1->setCurrentIndex(0);
    }
    CurrentGrid = Grid(PageControl1->currentIndex() + 1);
    const views::sheetviewer::TSheetGridModel* model = ModelOf(CurrentGrid);
    if (!sheetFound || model == nullptr) return;

    int col = Col(CurrentGrid);
    const int lastTitle = std::min(model->Cols(), kMaxTitleColumn);
    for (int c = 1; c <= lastTitle; ++c) {
        if (model->Cells(c, 0) == ref.letters) {
            col = c;
            break;
        }
    }
    // A row the sheet does not have (it changed since the search) keeps the
    // current row rather than failing the window.
    const int row = ref.row >= 1 && ref.row <= model->Rows() ? ref.row : Row(CurrentGrid);
    if (row >= 1 && col >= 1) SetCurrentCell(CurrentGrid, row, col);
}

void TfrmExcelviewer::PageControl1Change() { CurrentGrid = Grid(PageControl1->currentIndex() + 1); }

// ---------------------------------------------------------------- grids

// Made the first time it is asked for: a workbook of many sheets gets all
// its pages at once, but grids only for the sheets looked at.
QTableView* TfrmExcelviewer::Grid(int n) {
    QWidget* page = n >= 1 ? PageControl1->widget(n - 1) : nullptr;
    if (page == nullptr) return nullptr;
    if (auto* grid = page->findChild<QTableView*>(QStringLiteral("Grid%1").arg(n), Qt::FindDirectChildrenOnly))
        return grid;
    auto* model = PageModel(page);
    return model != nullptr ? MakeGrid(page, n, model) : nullptr;
}

views::sheetviewer::TSheetGridModel* TfrmExcelviewer::PageModel(const QWidget* page) {
    return page->findChild<views::sheetviewer::TSheetGridModel*>(QString(), Qt::FindDirectChildrenOnly);
}

views::sheetviewer::TSheetGridModel* TfrmExcelviewer::ModelOf(const QTableView* grid) {
    return grid != nullptr ? qobject_cast<views::sheetviewer::TSheetGridModel*>(grid->model()) : nullptr;
}

std::string TfrmExcelviewer::Cells(const QTableView* grid, int col, int row) {
    const views::sheetviewer::TSheetGridModel* model = ModelOf(grid);
    return model != nullptr ? model->Cells(col, row) : std::string();
}

int TfrmExcelviewer::Row(const QTableView* grid) {
    const QModelIndex current = grid != nullptr ? grid->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

int TfrmExcelviewer::Col(const QTableView* grid) {
    const QModelIndex current = grid != nullptr ? grid->currentIndex() : QModelIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

void TfrmExcelviewer::SetCurrentCell(QTableView* grid, int row, int col) {
    const QModelIndex index = grid->model()->index(row - 1, col - 1);
    grid->setCurrentIndex(index);
    grid->scrollTo(index);
}

void TfrmExcelviewer::GridGetCellColor(QTableView* grid, int row, int col, QColor& fontColor) {
    if (row == 0 || col == 0) return;
    // Runs inside a paint: a pattern that cannot run leaves the colour alone.
    try {
        app::search::TPcreRegEx& pattern = main_.PcreRegEx1();
        pattern.SetSubjectText(Cells(grid, col, row));
        if (pattern.MatchFirst()) fontColor = ColorFromRef(main_.Settings.ViewerHighColor);
    } catch (const std::exception&) {
    }
}

void TfrmExcelviewer::GridGetAlignment(QTableView* grid, int row, int col, Qt::Alignment& alignment) {
    alignment = IsNumericText(Cells(grid, col, row)) ? Qt::AlignRight : Qt::AlignLeft;
}

bool TfrmExcelviewer::IsNumericText(std::string_view s) { return views::sheetviewer::IsNumericText(s); }

// ---------------------------------------------------------------- buttons

void TfrmExcelviewer::cmdNextClick() {
    const views::sheetviewer::TSheetGridModel* model = ModelOf(CurrentGrid);
    if (model == nullptr || !CurrentGrid->currentIndex().isValid()) return;
    app::search::TPcreRegEx& pattern = main_.PcreRegEx1();
    const auto& entries = model->Entries();
    for (size_t i = model->LowerBound(Row(CurrentGrid), Col(CurrentGrid) + 1); i < entries.size(); ++i) {
        pattern.SetSubjectText(std::string(model->TextOf(entries[i])));
        if (pattern.MatchFirst()) {
            SetCurrentCell(CurrentGrid, entries[i].row, entries[i].col);
            return;
        }
    }
}

void TfrmExcelviewer::cmdPrevClick() {
    const views::sheetviewer::TSheetGridModel* model = ModelOf(CurrentGrid);
    if (model == nullptr || !CurrentGrid->currentIndex().isValid()) return;
    app::search::TPcreRegEx& pattern = main_.PcreRegEx1();
    const auto& entries = model->Entries();
    for (size_t i = model->LowerBound(Row(CurrentGrid), Col(CurrentGrid)); i-- > 0;) {
        pattern.SetSubjectText(std::string(model->TextOf(entries[i])));
        if (pattern.MatchFirst()) {
            SetCurrentCell(CurrentGrid, entries[i].row, entries[i].col);
            return;
        }
    }
}

void TfrmExcelviewer::chkAutosizeClick() {
    const TWaitCursor wait;
    const bool autosize = chkAutosize->isChecked();
    for (int n = 1; n <= SheetCount; ++n) {
        QWidget* page = PageControl1->widget(n - 1);
        views::sheetviewer::TSheetGridModel* model = page != nullptr ? PageModel(page) : nullptr;
        if (model == nullptr) continue;
        // Hints repeat what a sized column shows in full anyway.
        model->SetHints(!autosize);
        // A grid not made yet is sized when it is made.
        auto* grid = page->findChild<QTableView*>(QString(), Qt::FindDirectChildrenOnly);
        if (grid == nullptr) continue;
        if (autosize) {
            AutoSizeColumns(grid);
        } else {
            for (int c = 0; c < model->Cols(); ++c) grid->setColumnWidth(c, kDefaultColWidth);
        }
    }
}

// Every column as wide as its widest text, the title included; the margins
// added are the ones the cell and the title draw their text inside, and the
// grid line takes its pixel off the cell, so the text just fits. Texts are
// measured unrounded: a text a fraction of a pixel too wide is elided. The
// fixed column sizes itself to its numbers.
void TfrmExcelviewer::AutoSizeColumns(QTableView* grid) {
    const views::sheetviewer::TSheetGridModel* model = ModelOf(grid);
    QHeaderView* titles = grid->horizontalHeader();
    const QFontMetricsF cellMetrics(grid->font());
    const QFontMetricsF titleMetrics(titles->font());
    const int gridLine = grid->showGrid() ? 1 : 0;
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + gridLine;
    const int titleMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const auto fitted = [](const QFontMetricsF& metrics, const QString& text, int margin) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + margin;
    };
    // The cell lays its text out as a paragraph, which can measure a pixel
    // wider than the font's advances (and then wraps and elides): a text
    // that may be the widest of its column is measured that way too.
    const auto laidOut = [&grid](const QString& text, int margin) {
        QTextLayout layout(text, grid->font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::numeric_limits<int>::max() / 2);
        layout.endLayout();
        return static_cast<int>(std::ceil(line.naturalTextWidth())) + margin;
    };
    constexpr int kLayoutSlack = 3;  // pixels a laid-out text may exceed its advances by
    std::vector<int> widths(static_cast<size_t>(model->Cols()) + 1, 0);
    for (int c = 1; c <= model->Cols(); ++c) {
        widths[static_cast<size_t>(c)] =
            fitted(titleMetrics, views::sheetviewer::DisplayText(model->Cells(c, 0)), titleMargin);
    }
    for (const auto& entry : model->Entries()) {
        int& width = widths[static_cast<size_t>(entry.col)];
        const QStringList lines = views::sheetviewer::DisplayText(model->TextOf(entry)).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const int advance = fitted(cellMetrics, line, cellMargin);
            if (advance + kLayoutSlack > width) width = std::max({width, advance, laidOut(line, cellMargin)});
        }
    }
    for (int c = 1; c <= model->Cols(); ++c) grid->setColumnWidth(c - 1, widths[static_cast<size_t>(c)]);
}

// ---------------------------------------------------------------- window

void TfrmExcelviewer::FormResize() {
    const QSize client = size();
    pnlButtons->move(client.width() / 2 - pnlButtons->width() / 2, client.height() - 50);
    PageControl1->resize(client.width(), pnlButtons->y() - 15);
    layoutSize_ = client;
}

void TfrmExcelviewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (event->size() != layoutSize_) FormResize();
}

void TfrmExcelviewer::cmdCloseClick() { close(); }

}  // namespace lorvane
