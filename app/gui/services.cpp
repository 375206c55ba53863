#include "app/gui/services.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>

#include "app/gui/messagetext.h"
#include "platform/files/filesizesignal.h"

namespace lorvane {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Room the title bar takes beside the caption: the window's icon and its
// three buttons with their gaps, in lines of the caption's font (under
// openbox about seven; five cut "Information" to "Inf... on").
constexpr int kTitleBarReserveLines = 8;
// A caption never makes a box wider than this share of the screen.
constexpr double kMaxCaptionShare = 2.0 / 3.0;

// A box sized to its text alone has the window manager cut a longer caption
// short ("Confirm rep...ment"), where the system's boxes widen to show it.
int CaptionWidth(const QWidget& box) {
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarReserveLines * metrics.height();
    if (const QScreen* screen = box.screen())
        width = std::min(width, static_cast<int>(screen->availableGeometry().width() * kMaxCaptionShare));
    return width;
}

// What the box's own layout needs to show its text whole, from the sizes its
// controls ask for rather than from a layout pass, which may not have run
// yet when the box is shown.
QSize ContentMinimum(const QWidget& box) {
    const QLayout* layout = box.layout();
    return layout ? layout->totalMinimumSize() : QSize();
}

// The screen a box is on; one not shown yet will be centred on its owner.
const QScreen* ScreenOf(const QWidget& box) {
    if (!box.isVisible() && box.parentWidget()) return box.parentWidget()->window()->screen();
    return box.screen();
}

// The widest a box may be: its screen's free width less its frame. Its text
// wraps inside that width, long words too.
int AvailableWidth(const QWidget& box) {
    const QScreen* screen = ScreenOf(box);
    if (!screen) return QWIDGETSIZE_MAX;
    const int frame = box.frameGeometry().width() - box.width();
    return std::max(1, screen->availableGeometry().width() - frame);
}

// The tallest a box may be: its screen's free height less its title bar.
// One not shown yet has no frame: it will get one like its owner's.
int AvailableHeight(const QWidget& box) {
    const QScreen* screen = ScreenOf(box);
    if (!screen) return QWIDGETSIZE_MAX;
    int frame = box.frameGeometry().height() - box.height();
    if (frame == 0 && box.parentWidget()) {
        const QWidget* owner = box.parentWidget()->window();
        frame = owner->frameGeometry().height() - owner->height();
    }
    return std::max(1, screen->availableGeometry().height() - frame);
}

// A box whose text at its reading width would make it taller than
// `freeHeight` (`minimum`, what its layout asks for, is that box) widens
// toward `limit`, the free width, as little as it may; still too tall there,
// its text gives up the height the box has too much and scrolls. Returns
// whether the box is one of those, with `width` the width it takes.
bool FitHeight(const QLayout& layout, TMessageText& text, int minimum, int limit, int freeHeight, int& width) {
    const int overflow = text.Overflow();
    // The box's height at a width were its text shown whole.
    const auto whole = [&](int w) { return layout.totalHeightForWidth(w) + overflow; };
    if (overflow == 0 && minimum <= freeHeight && whole(width) <= freeHeight) return false;
    if (whole(width) > freeHeight) {
        if (whole(limit) > freeHeight) {
            width = limit;
        } else {
            int tooTall = width;
            int fits = limit;
            while (fits - tooTall > 1) {
                const int middle = tooTall + (fits - tooTall) / 2;
                (whole(middle) > freeHeight ? tooTall : fits) = middle;
            }
            width = fits;
        }
    }
    text.SetOverflow(std::max(0, whole(width) - freeHeight));
    return true;
}

// The text of a box's own that may scroll.
TMessageText* MessageTextOf(const QWidget& box) {
    for (QTextEdit* edit : box.findChildren<QTextEdit*>()) {
        if (auto* text = dynamic_cast<TMessageText*>(edit)) return text;
    }
    return nullptr;
}

// A box resized after it was placed may reach past the screen's edge: it is
// moved back, so that its text and its buttons are on the screen.
void KeepOnScreen(QWidget& box) {
    const QScreen* screen = box.screen();
    if (!screen || !box.isVisible()) return;
    const QRect free = screen->availableGeometry();
    const QRect frame = box.frameGeometry();
    const int x = std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width()));
    const int y = std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) box.move(box.pos() + QPoint(x - frame.left(), y - frame.top()));
}

// Message boxes fix their own size from their text, and the input dialog its
// own minimum, whenever they lay themselves out; so the caption's and the
// text's widths are applied after they have done so. A box raised while the
// focus leaves a control (a click elsewhere) can be shown before its layout
// ran: its width then comes from its controls' own sizes, and the minimum
// set here is what the window manager is told.
template <class Dialog>
class CaptionFitted final : public Dialog {
public:
    using Dialog::Dialog;

protected:
    bool event(QEvent* e) override {
        const bool handled = Dialog::event(e);
        switch (e->type()) {
            case QEvent::LayoutRequest: Fit(); break;
            case QEvent::Show:
                // The dialog centres itself on its owner while it is shown;
                // a move before that would keep it where it was made.
                placed_ = true;
                Fit();
                break;
            // A box shown while the focus changed can be given a size the
            // window manager worked out before the box's own: the box asks
            // again for what it needs.
            case QEvent::Resize:
                if (this->isVisible()) Fit();
                break;
            default: break;
        }
        return handled;
    }

private:
    void Fit() {
        const int limit = AvailableWidth(*this);
        const QSize content = ContentMinimum(*this);
        // A fixed width from the box's own pass is widened, never narrowed,
        // except to keep the box on the screen.
        int minWidth = std::min(std::max({this->minimumWidth(), CaptionWidth(*this), content.width()}), limit);
        int maxWidth = std::min(std::max(this->maximumWidth(), minWidth), limit);
        int width = std::clamp(this->width(), minWidth, maxWidth);
        int minHeight = std::max(this->minimumHeight(), content.height());
        int maxHeight = std::max(this->maximumHeight(), minHeight);
        // Wrapped text takes the height it needs at the width the box now
        // has; a box whose own pass fixed its height for another width gets
        // the fixed height for this one.
        const QLayout* layout = this->layout();
        if (layout && layout->hasHeightForWidth()) {
            const bool fixedHeight = this->minimumHeight() == this->maximumHeight();
            const int freeHeight = AvailableHeight(*this);
            TMessageText* text = MessageTextOf(*this);
            if (text && FitHeight(*layout, *text, content.height(), limit, freeHeight, width)) {
                // Its text is wider than its reading width, or scrolls: the
                // height at the width the box takes is all it needs.
                minWidth = std::max(minWidth, width);
                maxWidth = std::max(maxWidth, width);
                minHeight = layout->totalHeightForWidth(width);
                maxHeight = fixedHeight ? minHeight : std::max(minHeight, freeHeight);
            } else {
                minHeight = std::max(content.height(), layout->totalHeightForWidth(width));
                maxHeight = fixedHeight ? minHeight : std::max(this->maximumHeight(), minHeight);
            }
        }
        this->setMaximumSize(maxWidth, maxHeight);
        this->setMinimumSize(minWidth, minHeight);
        const QSize size(width, std::clamp(this->height(), minHeight, maxHeight));
        if (this->size() != size) this->resize(size);
        if (placed_) KeepOnScreen(*this);
    }

    bool placed_ = false;
};
using CaptionedMessageBox = CaptionFitted<QMessageBox>;

// The box's own label breaks lines only between words, so that a path wider
// than the screen would widen the box past it: its text is shown by one that
// may also break inside a word. The box lays itself out anew when its icon
// or check box is set, so this comes last.
int Run(CaptionedMessageBox& box) {
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        ShowAsMessageText(*label, Qt::AlignVCenter);
    return box.exec();
}

class QtPrompts final : public TPrompts {
public:
    bool Message(QWidget* parent, MsgIcon icon, const QString& caption, const QString& text) override {
        CaptionedMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, parent);
        // OK, Escape and the title bar's close button all end it with OK; a
        // loop left from outside (or never entered) leaves no result.
        return Run(box) == QMessageBox::Ok;
    }

    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override {
        CaptionedMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        return Run(box) == QMessageBox::Yes;
    }

    int NoticeWithCheck(QWidget* parent, const QString& caption, const QString& text, const QString& checkText,
                        bool& checked) override {
        CaptionedMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
        auto* check = new QCheckBox(checkText, &box);
        check->setChecked(checked);
        box.setCheckBox(check);
        const int r = Run(box);
        checked = check->isChecked();
        return r == QMessageBox::Ok ? 1 : 2;
    }

    std::optional<QString> ChooseFile(QWidget* parent, const QString& title, const QString& startPath) override {
        QFileDialog dlg(parent, title, QFileInfo(startPath).absolutePath());
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setOption(QFileDialog::ReadOnly, true);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        return dlg.selectedFiles().constFirst();
    }

    std::optional<QString> ChooseFolder(QWidget* parent, const QString& startPath) override {
        const QString dir = QFileDialog::getExistingDirectory(parent, QString(), startPath);
        if (dir.isEmpty()) return std::nullopt;
        return dir;
    }

    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, parent);
        if (!ok) return std::nullopt;
        return f;
    }

    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid()) return std::nullopt;
        return c;
    }

    std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt,
                                       const QString& initial) override {
        CaptionFitted<QInputDialog> dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setTextValue(initial);
        // The prompt names the archive, whose path may be wider than the
        // screen: it wraps as a message box's text does. The dialog lays out
        // its controls when first asked for its size.
        (void)dialog.minimumSizeHint();
        for (QLabel* label : dialog.findChildren<QLabel*>()) ShowAsMessageText(*label);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }
};

// Short queries to xdg-mime; a desktop that hangs must not hang the window.
constexpr int kQueryTimeoutMs = 5000;

// The window ignores the file-size signal; the programs it starts meet the
// limit as they would from a shell.
void GiveChildDefaultSignals(QProcess& p) {
    p.setChildProcessModifier([] { platform::RestoreFileSizeSignal(); });
}

// Qt runs no child modifier for a detached start: the default is restored
// for the moment of the start instead. The window's own code runs on one
// thread, which is here, so no write of the window's can meet the limit
// meanwhile.
bool StartProgram(const QString& program, const QStringList& args) {
    const platform::DefaultFileSizeSignal forTheStart;
    return QProcess::startDetached(program, args);
}

class XdgDesktop final : public TDesktop {
public:
    QString AssociatedApplication(const QString& path) override {
        const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
        if (mime.isEmpty()) return {};
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty()) return {};
        QProcess p;
        GiveChildDefaultSignals(p);
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (!p.waitForFinished(kQueryTimeoutMs)) {
            p.kill();
            p.waitForFinished(kQueryTimeoutMs);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    bool OpenWithAssociated(const QString& path) override { return StartProgram(QStringLiteral("xdg-open"), {path}); }

    bool StartDetached(const QString& program, const QStringList& args) override { return StartProgram(program, args); }
};

}  // namespace

TServices DesktopServices() { return TServices{std::make_shared<QtPrompts>(), std::make_shared<XdgDesktop>()}; }

}  // namespace lorvane
