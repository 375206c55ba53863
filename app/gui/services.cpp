#include "services.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace lorvane {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class QtPrompts final : public TPrompts {
public:
    void Message(QWidget* parent, MsgIcon icon, const QString& caption, const QString& text) override {
        QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes;
    }

    int NoticeWithCheck(QWidget* parent, const QString& caption, const QString& text, const QString& checkText,
                        bool& checked) override {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
        auto* check = new QCheckBox(checkText, &box);
        check->setChecked(checked);
        box.setCheckBox(check);
        const int r = box.exec();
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
        bool ok = false;
        const QString p = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, initial, &ok);
        if (!ok) return std::nullopt;
        return p;
    }
};

// Short queries to xdg-mime; a desktop that hangs must not hang the window.
constexpr int kQueryTimeoutMs = 5000;

class XdgDesktop final : public TDesktop {
public:
    QString AssociatedApplication(const QString& path) override {
        const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
        if (mime.isEmpty()) return {};
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty()) return {};
        QProcess p;
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (!p.waitForFinished(kQueryTimeoutMs)) {
            p.kill();
            p.waitForFinished(kQueryTimeoutMs);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    bool OpenWithAssociated(const QString& path) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }

    bool StartDetached(const QString& program, const QStringList& args) override {
        return QProcess::startDetached(program, args);
    }
};

}  // namespace

TServices DesktopServices() { return TServices{std::make_shared<QtPrompts>(), std::make_shared<XdgDesktop>()}; }

}  // namespace lorvane
