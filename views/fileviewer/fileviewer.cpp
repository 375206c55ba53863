/*
 * Shows the file selected in the main window's results in a read-only editor, highlights every
 * match of the main window's regular expression and steps between stored matches with Previous and
 * Next. The first non-spontaneous show loads one of two views. The text view is read in pieces
 * with one block per line and stores matches as block numbers. The wrapped binary view shows a
 * document reader's text or the cleaned raw bytes and stores matches as text offsets.
 * MatchPositions, and in the text view LineStarts, hold entries 1 to MatchCount, which JumpToMatch
 * reads according to BinaryView; FormResize places the controls by hand.
 */
#include "views/fileviewer/fileviewer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <string_view>

#include "app/adapters/documentreader.h"
#include "app/gui/colorref.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "app/search/candidatelines.h"
#include "app/search/filekind.h"
#include "app/search/pcreregex.h"
#include "app/search/textlines.h"
#include "documents/base/documenterror.h"
#include "platform/text/cp1252.h"
#include "views/fileviewer/unwrappededit.h"
#include "views/fileviewer/viewertext.h"

namespace lorvane {

namespace {

constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;

constexpr std::string_view kNoReader = "File %s has no reader.";

// A size of 0 or below keeps the font's default point size.
QFont ViewerFont(const TSettings& s) {
    QFont f(QString::fromStdString(s.ViewerFontName));
    if (s.ViewerFontSize > 0) f.setPointSize(s.ViewerFontSize);
    return f;
}

}  // namespace

TfrmViewer::TfrmViewer(TfrmMain& main, QWidget* parent)
    : QDialog(parent), MakeReader(app::adapters::MakeDocumentReader), main_(main) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("File Viewer"));
    BuildControls();
    resize(799, 571);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // Places the hand-positioned controls for the 799 by 571 size right away.
    FormResize();
}

TfrmViewer::~TfrmViewer() = default;

void TfrmViewer::BuildControls() {
    edtFile = new TUnwrappedEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    // Read-only, yet the caret moves and keyboard selection works, so that
    // any part of the file can be copied.
    edtFile->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edtFile->setUndoRedoEnabled(false);
    edtFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtFile->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtFile->setGeometry(0, 0, 791, 460);

    lblLine = new QLabel(QStringLiteral("Line 0"), this);
    lblLine->setObjectName(QStringLiteral("lblLine"));
    lblLine->setGeometry(8, 475, 120, 17);

    lblHelp = new QLabel(
        QStringLiteral("You may copy the file, or any portion of it, to the clipboard by selecting it with\n"
                       "the mouse or keyboard then pressing Ctrl-C. To select the entire file, press Ctrl-A."),
        this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblHelp->adjustSize();

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    // An 8-pixel gap around and between four 105 by 25 buttons: 4 × 105 + 5 × 8 = 460 wide and 25
    // + 2 × 8 = 41 high.
    pnlButtons->resize(4 * kButtonWidth + 5 * kButtonGap, kButtonHeight + 2 * kButtonGap);
    auto makeButton = [this](const char* name, const char* caption, int index) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pnlButtons);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        // Button i sits at x = 8 + i × 113; Close, at index 3, spans 347 to 452 and leaves the
        // last 8-pixel gap.
        b->setGeometry(kButtonGap + index * (kButtonWidth + kButtonGap), kButtonGap, kButtonWidth, kButtonHeight);
        return b;
    };
    cmdPrev = makeButton("cmdPrev", "&Previous Match", 0);
    cmdNext = makeButton("cmdNext", "&Next Match", 1);
    cmdPrint = makeButton("cmdPrint", "&Print", 2);
    cmdClose = makeButton("cmdClose", "&Close", 3);

    TPrompts& prompts = *main_.Services().prompts;
    connect(cmdPrev, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmViewer::cmdPrevClick));
    connect(cmdNext, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmViewer::cmdNextClick));
    connect(cmdPrint, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmViewer::cmdPrintClick));
    connect(cmdClose, &QPushButton::clicked, this, &TfrmViewer::cmdCloseClick);
    // The caret and the anchor move separately; either changes the selection's start.
    connect(edtFile, &QPlainTextEdit::cursorPositionChanged, this, &TfrmViewer::edtFileSelectionChange);
    connect(edtFile, &QPlainTextEdit::selectionChanged, this, &TfrmViewer::edtFileSelectionChange);
}

void TfrmViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; shown_
    // makes the file load only once per window.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TfrmViewer::ApplyCompactLayout() {
    // Pins the window to the top of the screen at 800 by 575, with a taller editor and the buttons
    // at a fixed place.
    move(x(), 0);
    resize(800, 575);
    edtFile->resize(790, 475);
    pnlButtons->move(170, 490);
}

// A reader's error is reported as the program reports any error, and the
// window still opens with whatever text was set before the failure.
void TfrmViewer::FormShow() {
    GuardHandler(this, *main_.Services().prompts, [this] { LoadAndHighlight(); });
}

void TfrmViewer::LoadAndHighlight() {
    // The layout is chosen by the width of the screen the window is on, or of the primary screen
    // before it has one.
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr && WantsCompactLayout(screen->geometry().width())) ApplyCompactLayout();
    TWaitCursor busy;
    const TSettings& settings = main_.Settings;
    edtFile->setFont(ViewerFont(settings));
    QPalette palette = edtFile->palette();
    palette.setColor(QPalette::Text, ColorFromRef(settings.ViewerTextColor));
    edtFile->setPalette(palette);

    const app::search::TResultRow* row = main_.SelectedRow();
    // Only rows whose FileType is "B" get the binary view; with no selected row the text view is
    // used.
    BinaryView = row != nullptr && row->FileType == "B";
    // Reset here and filled by whichever loader runs; the match arrays are read only up to it.
    MatchCount = 0;

    std::vector<TTextRange> highlights;
    TTextRange last;
    if (!BinaryView) {
        LoadTextView(highlights);
    } else {
        last = LoadBinaryView(highlights);
    }
    HighlightRanges(*edtFile->document(), highlights, ColorFromRef(settings.ViewerHighColor));
    if (BinaryView && last.length > 0) {
        QTextCursor c(edtFile->document());
        c.setPosition(last.start);
        c.setPosition(last.start + last.length, QTextCursor::KeepAnchor);
        edtFile->setTextCursor(c);
    }

    // A negative TargetLine puts the caret at the start. In the text view TargetLine counts from
    // 1: 5 scrolls down 4 lines and puts the caret at the start of block 4, and a line past the
    // end puts it at the end. The binary view keeps its selection.
    if (TargetLine < 0) {
        SetCaret(0);
    } else if (!BinaryView) {
        const int c = CharIndexOfLine(TargetLine > 0 ? TargetLine - 1 : 0);
        ScrollLines(TargetLine - 1);
        SetCaret(c >= 0 ? c : edtFile->document()->characterCount() - 1);
    }
}

void TfrmViewer::LoadTextView(std::vector<TTextRange>& highlights) {
    edtFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text view does not use the offset map, so it is reset to empty.
    positions_ = TTextPositions();
    // The file goes into the editor a piece at a time, its matches found in
    // each piece on the lines that can hold one and placed once the editor
    // holds the text: neither the file's bytes nor the text as UTF-16 is kept
    // whole beside the editor's copy.
    struct Found {
        int line;
        int offset;
        int length;
    };
    std::vector<Found> found;
    app::search::TPcreRegEx& re = main_.PcreRegEx1();
    {
        TDocumentLoader loader(*edtFile->document());
        size_t firstLine = 0;  // of the piece
        // A piece's last line break ends a block only when more text follows.
        bool pendingBreak = false;
        ReadViewerFileInPieces(main_.FileToView, kDocumentPieceBytes, [&](std::string_view piece) {
            std::string_view text = app::search::CutAtNul(piece);
            // Text stops at the first NUL, and the piece holding it is the last one loaded.
            const bool more = text.size() == piece.size();
            bool endsInBreak = false;
            // One final break, "\n", "\r\n" or a lone "\r", is held back as pendingBreak and
            // written only before the next piece's text, so a file ending in a break gets no empty
            // last block.
            if (!text.empty() && text.back() == '\n') {
                text.remove_suffix(1);
                endsInBreak = true;
                if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            } else if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                endsInBreak = true;
            }
            if (text.empty() && !endsInBreak) return false;  // a NUL right at the piece's start
            // Only the lines that ForEachCandidateLine yields are matched, each on its own, with
            // its index counted within the piece.
            app::search::ForEachCandidateLine(re, text, [&](const app::search::CandidateLine& line) {
                re.SetSubjectText(std::string(line.text));
                if (!re.MatchFirst()) return;
                const int i = static_cast<int>(firstLine + line.index);
                // One entry per matching line, as a block number from 0, and no more once
                // kMaxStoredMatches is reached; every match is still highlighted.
                if (MatchCount < kMaxStoredMatches) {
                    ++MatchCount;
                    MatchPositions[static_cast<size_t>(MatchCount)] = i;
                }
                do {
                    // The 1 is subtracted from MatchOffset to get an offset from the start of the
                    // line.
                    found.push_back(Found{i, re.MatchOffset() - 1, re.MatchLength()});
                } while (re.MatchNext());
            });
            if (pendingBreak) loader.Append("\n");
            loader.Append(text);
            pendingBreak = endsInBreak;
            // A piece whose text holds two breaks covers three lines, so the next piece's lines
            // are numbered from three further on.
            firstLine += app::search::CountLineBreaks(text) + 1;
            return more;
        });
    }

    const QTextDocument& doc = *edtFile->document();
    for (int k = 1; k <= MatchCount; ++k) {
        // Block positions exist only once the editor holds all the text, so the line starts are
        // looked up after loading.
        LineStarts[static_cast<size_t>(k)] = CharIndexOfLine(MatchPositions[static_cast<size_t>(k)]);
    }
    highlights.reserve(found.size());
    QTextBlock block;
    for (const Found& f : found) {
        // found is in line order, so the block is looked up again only when the line changes.
        if (!block.isValid() || block.blockNumber() != f.line) block = doc.findBlockByNumber(f.line);
        highlights.push_back(TTextRange{block.position() + f.offset, f.length});
    }
    lblLine->setText(QStringLiteral("Line 1"));
    lblLine->show();
    lblLine->repaint();
}

documents::TMSWBaseDocument* TfrmViewer::DocumentReader(app::search::DocumentKind kind) {
    // The Docx, Doc and Odt readers are made once and kept for later files; an EPUB reader and a
    // reader of any other kind are made anew on each call.
    std::unique_ptr<documents::TMSWBaseDocument>* slot = &otherReader_;
    switch (kind) {
        case app::search::DocumentKind::Docx: slot = &DocX1; break;
        case app::search::DocumentKind::Doc: slot = &Doc1; break;
        case app::search::DocumentKind::Odt: slot = &ODT1; break;
        case app::search::DocumentKind::Epub:
            ViewerEpubReader.reset();
            slot = &ViewerEpubReader;
            break;
        // Any further format is read by a reader of this view alone, so a
        // kind added to the table needs no member of its own here.
        default: otherReader_.reset(); break;
    }
    // With no factory, or one that returns null, the result is null and BinaryText throws.
    if (!*slot && MakeReader) *slot = MakeReader(kind);
    return slot->get();
}

std::string TfrmViewer::BinaryText(const std::string& path, const std::string& stripSet) {
    const app::search::DocumentKind kind = app::search::DocumentKindOf(app::search::UpperPathExtension(path));
    // Document texts are shown as their readers give them, not stripped.
    // The viewer reads them again rather than taking the search's converted
    // text; its reader's errors reach the window.
    if (kind != app::search::DocumentKind::None) {
        documents::TMSWBaseDocument* reader = DocumentReader(kind);
        // No reader: the file fails to open as it would in a reader.
        if (reader == nullptr) throw documents::EDocumentError(documents::FormatErrorText(kNoReader, path));
        reader->SetFileName(path);
        reader->Execute();
        // The EPUB text is taken wide and converted whole.
        if (kind == app::search::DocumentKind::Epub) return platform::WideToAnsi(reader->Lines.GetText());
        return reader->Lines.GetAnsiText();
    }
    // Other files are read whole and cleaned with the strip set built from the main window's
    // control characters.
    std::string bytes = ReadViewerFile(path);
    CleanRawBinaryText(bytes, stripSet);
    return bytes;
}

TTextRange TfrmViewer::LoadBinaryView(std::vector<TTextRange>& highlights) {
    // Wraps at word boundaries or anywhere, so a long run without spaces still wraps.
    edtFile->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edtFile->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const std::string text = BinaryText(main_.FileToView, ViewerStripSet(main_.ControlChars));
    // Converts between offsets in this text and positions in the editor.
    positions_ = TTextPositions(text);
    LoadDocumentText(*edtFile->document(), text);

    app::search::TPcreRegEx& re = main_.PcreRegEx1();
    re.SetSubjectText(text);
    const int32_t maxMatches = main_.Settings.MaxMatches;
    int32_t highlighted = 0;
    TTextRange last;
    if (re.MatchFirst()) {
        do {
            const int offset = re.MatchOffset() - 1;
            // Both ends are mapped, since a match's length in the text and in the editor can
            // differ.
            const int start = positions_.ToEditor(offset);
            last = TTextRange{start, positions_.ToEditor(offset + re.MatchLength()) - start};
            highlights.push_back(last);
            ++highlighted;
            // Stored entries are text offsets, capped by both MaxMatches and kMaxStoredMatches;
            // with MaxMatches 3 the loop also stops after three highlights.
            if (MatchCount < maxMatches && MatchCount < kMaxStoredMatches) {
                ++MatchCount;
                MatchPositions[static_cast<size_t>(MatchCount)] = offset;
            }
            // A MaxMatches of 0 or below limits nothing: it is never reached.
        } while (highlighted != maxMatches && re.MatchNext());
    }
    lblLine->hide();
    return last;
}

int TfrmViewer::LineOfChar(int pos) const {
    const QTextDocument* doc = edtFile->document();
    QTextBlock block = doc->findBlock(pos);
    if (!block.isValid()) block = doc->lastBlock();
    if (!BinaryView) return block.blockNumber();
    // Wrapped text counts visual lines: the block's first line plus the line of its layout that
    // holds pos; a block with no laid-out lines adds nothing.
    int line = block.firstLineNumber();
    if (const QTextLayout* layout = block.layout(); layout != nullptr && layout->lineCount() > 0) {
        const QTextLine tl = layout->lineForTextPosition(pos - block.position());
        if (tl.isValid()) line += tl.lineNumber();
    }
    return line;
}

int TfrmViewer::CharIndexOfLine(int line) const {
    const QTextBlock block = edtFile->document()->findBlockByNumber(line);
    // -1 for a line past the last block.
    return block.isValid() ? block.position() : -1;
}

void TfrmViewer::ScrollLines(int lines) {
    QScrollBar* bar = edtFile->verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

void TfrmViewer::SetCaret(int pos) {
    QTextCursor c(edtFile->document());
    c.setPosition(std::max(0, pos));
    edtFile->setTextCursor(c);
}

void TfrmViewer::JumpToMatch(char direction) {
    const int s = edtFile->textCursor().selectionStart();
    const int l = LineOfChar(s);
    // Compared with MatchPositions in their own units: a text offset in the binary view, a block
    // number in the text view.
    const int current = BinaryView ? positions_.ToText(s) : l;
    int entry = 0;
    if (direction == 'N') {
        for (int k = 1; k <= MatchCount; ++k) {
            if (MatchPositions[static_cast<size_t>(k)] > current) {
                entry = k;
                break;
            }
        }
    } else {
        for (int k = MatchCount; k >= 1; --k) {
            if (MatchPositions[static_cast<size_t>(k)] < current) {
                entry = k;
                break;
            }
        }
    }
    // With no match in that direction the caret stays where it is.
    if (entry == 0) return;
    const int p = MatchPositions[static_cast<size_t>(entry)];
    int targetLine = 0;
    int caret = 0;
    if (BinaryView) {
        caret = positions_.ToEditor(p);
        targetLine = LineOfChar(caret);
    } else {
        targetLine = p;
        caret = LineStarts[static_cast<size_t>(entry)];
    }
    ScrollLines(targetLine - l);
    SetCaret(caret);
}

void TfrmViewer::cmdPrevClick() { JumpToMatch('P'); }

void TfrmViewer::cmdNextClick() { JumpToMatch('N'); }

void TfrmViewer::edtFileSelectionChange() {
    if (BinaryView) return;
    lblLine->setText(QStringLiteral("Line ") + QString::number(LineOfChar(edtFile->textCursor().selectionStart()) + 1));
    lblLine->repaint();
}

void TfrmViewer::FormResize() {
    const int cw = width();
    const int ch = height();
    // The panel, line label and help text are stacked up from the bottom; at 571 high with a help
    // label 32 high, the buttons start at 482 and the editor gets 467.
    const int top = ch - lblHelp->height() - 57;
    pnlButtons->move(cw / 2 - pnlButtons->width() / 2, top);
    lblLine->move(lblLine->x(), top);
    lblHelp->move(cw / 2 - lblHelp->width() / 2, top + pnlButtons->height() + 6);
    edtFile->resize(cw, std::max(0, top - 15));
}

void TfrmViewer::cmdPrintClick() {
    // The caption is "File Viewer - " and the file: the title is the file.
    QString t = windowTitle().mid(14, 100);
    // At most 100 UTF-16 units follow the 14-character prefix; a high surrogate left last by the
    // cut is dropped so that no half character is printed.
    if (t.size() == 100 && t.back().isHighSurrogate()) t.chop(1);
    Preview1.Title = QStringLiteral("Print Preview - ") + t;
    Preview1.Header = t;
    Preview1.Font = ViewerFont(main_.Settings);
    Preview1.SetText(edtFile->toPlainText());
    // A ShowPreview hook, when set, takes the preview; otherwise the preview opens over this
    // window.
    if (ShowPreview) {
        ShowPreview(Preview1);
    } else {
        Preview1.Preview(this);
    }
}

void TfrmViewer::cmdCloseClick() { close(); }

}  // namespace lorvane
