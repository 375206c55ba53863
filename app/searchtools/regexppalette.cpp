/*
 * Builds the non-modal, always-on-top palette that inserts one regular-expression token into the
 * main window's search text. kTokens holds each token with its tag, its TfrmRegexp field, object
 * name, text and description; the constructor makes one radio button per entry in an exclusive
 * group keyed by tag and arranges them under four sections in two columns, above two frames of
 * examples. Insert maps the checked tag back to its token, and ShowRegexpPalette creates, places
 * and shows a palette that deletes itself on close.
 */
#include "app/searchtools/regexppalette.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gui/guardhandler.h"
#include "app/gui/mainwindow.h"

namespace lorvane {

namespace {

// Each tag equals its index in kTokens plus one; Token and the section layout read kTokens[tag -
// 1] and rely on that order.
struct TokenEntry {
    int tag;
    // The TfrmRegexp field that receives this entry's button, so that the constructor can fill
    // every named field in one loop.
    QRadioButton* TfrmRegexp::*button;
    const char* name;
    const char* token;
    const char* description;
};

constexpr TokenEntry kTokens[] = {
    {1, &TfrmRegexp::optStartOfLine, "optStartOfLine", "^", "Start of line"},
    {2, &TfrmRegexp::optEndOfLine, "optEndOfLine", "$", "End of line"},
    {3, &TfrmRegexp::optAnyCharacter, "optAnyCharacter", ".", "Any character"},
    {4, &TfrmRegexp::optWord, "optWord", "\\w", "Word character (letters, digits, etc.)"},
    {5, &TfrmRegexp::optNonword, "optNonword", "\\W", "Non-word character"},
    {6, &TfrmRegexp::optDigit, "optDigit", "\\d", "Digit (0-9)"},
    {7, &TfrmRegexp::optNondigit, "optNondigit", "\\D", "Non-digit"},
    {8, &TfrmRegexp::optWhitespace, "optWhitespace", "\\s", "Whitespace (space, tab, line break, etc.)"},
    {9, &TfrmRegexp::optNonWhitespace, "optNonWhitespace", "\\S", "Non-whitespace"},
    {10, &TfrmRegexp::optTab, "optTab", "\\t", "Tab"},
    {11, &TfrmRegexp::optIncludeGroup, "optIncludeGroup", "[]", "Include any character in group or range"},
    {12, &TfrmRegexp::optExcludeGroup, "optExcludeGroup", "[^]", "Exclude any character in group or range"},
    {13, &TfrmRegexp::optQuantity, "optQuantity", "{}", "Repetition"},
    {14, &TfrmRegexp::optZeroOrMore, "optZeroOrMore", "*", "0 or more occurrences"},
    {15, &TfrmRegexp::optOneOrMore, "optOneOrMore", "+", "1 or more occurrences"},
    {16, &TfrmRegexp::optZeroOrOne, "optZeroOrOne", "?", "0 or 1 occurrence (optional match)"},
};

// The sections and the tags under each, in screen order.
struct Section {
    const char* caption;
    // Tags in the order shown, not in tag order: the quantifiers put Repetition (13) last.
    std::initializer_list<int> tags;
};

// A radio button cannot show rich text: the caption is a label beside a
// bare button, and a click on the label chooses the button.
class TTokenCaption : public QLabel {
public:
    // The label's text cannot be selected, so a click on it serves only to choose the button.
    TTokenCaption(const QString& html, QRadioButton* button, QWidget* parent) : QLabel(html, parent), button_(button) {
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must fall inside the label, so pressing and then dragging off it chooses
        // nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            button_->setChecked(true);
            button_->setFocus();
        }
        QLabel::mouseReleaseEvent(e);
    }

private:
    QRadioButton* button_;
};

QString Caption(const TokenEntry& t) {
    // Both parts are HTML-escaped because the label renders rich text; the token shows bold and
    // red, followed by two non-breaking spaces and the description.
    return QStringLiteral("<b><font color=\"#ff0000\">%1</font></b>&nbsp;&nbsp;%2")
        .arg(QString::fromLatin1(t.token).toHtmlEscaped(), QString::fromLatin1(t.description).toHtmlEscaped());
}

QLabel* SectionLabel(const char* caption, QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A framed block of patterns (bold) and their meanings.
QFrame* Examples(const char* title, std::initializer_list<std::pair<const char*, const char*>> rows, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    // The title stands before a two-column table, pattern then meaning, with each cell escaped.
    QString html = QStringLiteral("%1<table cellspacing=\"0\" cellpadding=\"1\">").arg(QString::fromLatin1(title));
    for (const auto& [pattern, meaning] : rows) {
        html += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(QString::fromLatin1(pattern).toHtmlEscaped(), QString::fromLatin1(meaning).toHtmlEscaped());
    }
    html += QStringLiteral("</table>");
    auto* text = new QLabel(html, frame);
    text->setTextFormat(Qt::RichText);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(text);
    return frame;
}

}  // namespace

TfrmRegexp::TfrmRegexp(TfrmMain& w)
    : QDialog(&w, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      w_(w) {
    setWindowTitle(QStringLiteral("Insert Regular Expression"));
    setModal(false);

    auto* group = new QGroupBox(this);
    options_ = new QButtonGroup(this);
    // Only one button can be checked at a time; checkedId gives -1 while none is, which
    // cmdInsertClick tests.
    options_->setExclusive(true);
    for (const TokenEntry& t : kTokens) {
        auto* button = new QRadioButton(group);
        button->setObjectName(QString::fromLatin1(t.name));
        // The button itself has no text, so its accessible name joins token and description, such
        // as "\d Digit (0-9)".
        button->setAccessibleName(QString::fromLatin1(t.token) + QLatin1Char(' ') + QString::fromLatin1(t.description));
        options_->addButton(button, t.tag);
        this->*(t.button) = button;
    }

    auto addSection = [this, group](QGridLayout* grid, int& row, const Section& section) {
        grid->addWidget(SectionLabel(section.caption, group), row++, 0, 1, 2);
        for (int tag : section.tags) {
            // Every tag in a section must lie in 1..16, since the index is used unchecked here.
            const TokenEntry& t = kTokens[tag - 1];
            QRadioButton* button = Option(tag);
            grid->addWidget(button, row, 0);
            grid->addWidget(new TTokenCaption(Caption(t), button, group), row++, 1);
        }
    };
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    for (QGridLayout* g : {left, right}) {
        // Column 1 holds the captions and takes the spare width, which keeps column 0 of bare
        // buttons narrow.
        g->setColumnStretch(1, 1);
        g->setHorizontalSpacing(2);
    }
    int leftRow = 0;
    int rightRow = 0;
    addSection(left, leftRow, {"Anchors", {1, 2}});
    addSection(left, leftRow, {"Character types", {3, 4, 5, 6, 7, 8, 9, 10}});
    addSection(right, rightRow, {"Character groups and ranges", {11, 12}});
    addSection(right, rightRow, {"Quantifiers", {14, 15, 16, 13}});
    // A stretch row after each column's last row keeps the rows packed at the top when the two
    // columns differ in height.
    left->setRowStretch(leftRow, 1);
    right->setRowStretch(rightRow, 1);
    auto* columns = new QHBoxLayout(group);
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);

    auto* examples = new QHBoxLayout;
    examples->addWidget(
        Examples("Repetition examples:",
                 {{"{3}", "exactly 3 times"}, {"{3,5}", "between 3 and 5 times"}, {"{3,}", "at least 3 times"}}, this),
        0, Qt::AlignTop);
    // The second example frame takes the remaining width (stretch 1), while the first keeps its
    // own size, aligned to the top.
    examples->addWidget(
        Examples("Group and range examples:",
                 {{"[aeg]", "any of the characters a, e or g"},
                  {"[a-z]", "any character between a and z"},
                  {"[2-6]", "any digit between 2 and 6"},
                  {"[a-cg-ks-v]", "any character between a and c, or between g and k, or between s and v"},
                  {"[^aeg]", "any character except a, e or g"}},
                 this),
        1);

    cmdInsert = new QPushButton(QStringLiteral("Insert"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {cmdInsert, cmdClose}) {
        // Without auto-default a focused button does not become the default, so Enter does not
        // press Insert or Close.
        b->setAutoDefault(false);
        b->setFixedWidth(80);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(examples);
    layout->addLayout(buttons);
    // The dialog is pinned to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The final size is needed before the first show, to place the palette.
    ensurePolished();
    adjustSize();

    connect(cmdInsert, &QPushButton::clicked, this, Guarded(this, *w_.Services().prompts, &TfrmRegexp::cmdInsertClick));
    // Esc rejects the dialog, which closes it as Close does.
    connect(cmdClose, &QPushButton::clicked, this, Guarded(this, *w_.Services().prompts, &TfrmRegexp::cmdCloseClick));
}

QString TfrmRegexp::Token(int tag) {
    // A tag outside 1..16 gives an empty string instead of an entry.
    if (tag < 1 || tag > static_cast<int>(std::size(kTokens))) return {};
    return QString::fromLatin1(kTokens[tag - 1].token);
}

// Null when no button has that id.
QRadioButton* TfrmRegexp::Option(int tag) const { return qobject_cast<QRadioButton*>(options_->button(tag)); }

void TfrmRegexp::cmdInsertClick() {
    const int tag = options_->checkedId();
    // No button checked gives -1, so the user is told and nothing is inserted.
    if (tag < 1) {
        w_.Services().prompts->Message(this, MsgIcon::Error, QStringLiteral("Error"),
                                       QStringLiteral("You have not selected an item to insert"));
        return;
    }
    // The palette stays open after inserting, so several tokens can be inserted one after another.
    w_.InsertIntoSearchText(Token(tag));
}

void TfrmRegexp::cmdCloseClick() { close(); }

void TfrmRegexp::PlaceOverMainWindow() {
    const QRect main = w_.frameGeometry();
    // The palette's bottom edge sits 30 pixels above the main window's bottom edge, and its left
    // edge comes from the window's tool anchors.
    const int top = main.y() + main.height() - frameGeometry().height() - 30;
    move(w_.ToolAnchors().regexpLeft, top);
}

TfrmRegexp* ShowRegexpPalette(TfrmMain& w) {
    auto* palette = new TfrmRegexp(w);
    // The palette deletes itself when closed, so the returned pointer is valid only until then.
    palette->setAttribute(Qt::WA_DeleteOnClose);
    // Placing it once before show keeps the window from first appearing at a default position.
    palette->PlaceOverMainWindow();
    palette->show();
    // The window frame's height is known only once the window is shown.
    palette->PlaceOverMainWindow();
    return palette;
}

}  // namespace lorvane
