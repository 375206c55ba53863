// The file viewer: one found file with every match of the search pattern
// highlighted, Previous and Next to step from match to match, the current
// line number, and a paginated print preview of the text.
//
// Text files are shown line by line; binary files (the row's type "B") are
// shown as the text of their document reader or as their cleaned raw bytes,
// wrapped. Text is code-page bytes: each byte is one editor character.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/formattable.h"
#include "documents/base/mswbase.h"
#include "documents/base/widestrings.h"
#include "platform/preview/previewprinter.h"
#include "views/fileviewer/texthighlight.h"
#include "views/fileviewer/textpositions.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

class TfrmViewer : public QDialog {
    Q_OBJECT
public:
    // The most matches kept for Previous and Next.
    static constexpr int kMaxStoredMatches = 5000;

    explicit TfrmViewer(TfrmMain& main, QWidget* parent = nullptr);
    ~TfrmViewer() override;

    // Set by the caller before the window shows: the 1-based line to show
    // in a text view, -1 for none (a binary view does not position by it).
    int32_t TargetLine = -1;

    // ---- handlers ----
    void FormShow();
    void FormResize();
    void cmdPrevClick();
    void cmdNextClick();
    void cmdPrintClick();
    void cmdCloseClick();
    void edtFileSelectionChange();
    // 'N' steps to the next stored match, anything else to the previous one.
    void JumpToMatch(char direction);

    // The compact size for a screen exactly 800 pixels wide.
    static bool WantsCompactLayout(int screenWidth) { return screenWidth == 800; }
    void ApplyCompactLayout();

    // ---- controls ----
    QPlainTextEdit* edtFile = nullptr;
    QLabel* lblLine = nullptr;
    QLabel* lblHelp = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    lorvane::platform::TPreviewPrinter Preview1;
    // The document readers, made by the format table's factory: one per kind
    // with its default settings, and a new EPUB reader for each .epub shown.
    // A kind without a reader of its own here gets one for that view.
    std::unique_ptr<lorvane::documents::TMSWBaseDocument> DocX1;
    std::unique_ptr<lorvane::documents::TMSWBaseDocument> Doc1;
    std::unique_ptr<lorvane::documents::TMSWBaseDocument> ODT1;
    std::unique_ptr<lorvane::documents::TMSWBaseDocument> ViewerEpubReader;
    // The factory the readers come from; tests put a stand-in here.
    std::function<std::unique_ptr<lorvane::documents::TMSWBaseDocument>(lorvane::app::search::DocumentKind)> MakeReader;

    // ---- the stored matches (1-based, as many as MatchCount) ----
    // Text view: the 0-based line of each matching line and the editor
    // position where that line begins. Binary view: the 0-based offset of
    // each match in the text.
    std::array<int32_t, kMaxStoredMatches + 1> MatchPositions{};
    std::array<int32_t, kMaxStoredMatches + 1> LineStarts{};
    int32_t MatchCount = 0;
    bool BinaryView = false;

    // Shows the laid-out preview; by default Preview1's own modal window.
    // Tests put a recorder here.
    std::function<void(lorvane::platform::TPreviewPrinter&)> ShowPreview;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void LoadAndHighlight();
    void LoadTextView(std::vector<lorvane::TTextRange>& highlights);
    // Returns the last highlighted match (length 0 when none).
    lorvane::TTextRange LoadBinaryView(std::vector<lorvane::TTextRange>& highlights);
    // The form's reader for a document kind other than None; nullptr when
    // the factory has none.
    lorvane::documents::TMSWBaseDocument* DocumentReader(lorvane::app::search::DocumentKind kind);
    std::string BinaryText(const std::string& path, const std::string& stripSet);
    // The line of editor position `pos`: the paragraph in a text view, the
    // displayed (wrapped) line in a binary view.
    int LineOfChar(int pos) const;
    // The editor position where line `line` begins, -1 past the last line.
    int CharIndexOfLine(int line) const;
    void ScrollLines(int lines);
    void SetCaret(int pos);

    TfrmMain& main_;
    // The reader of a kind that has none of its own above.
    std::unique_ptr<lorvane::documents::TMSWBaseDocument> otherReader_;
    lorvane::TTextPositions positions_;
    bool shown_ = false;
};

}  // namespace lorvane
