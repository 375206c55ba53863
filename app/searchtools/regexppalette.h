// "Insert Regular Expression": a palette of sixteen tokens that inserts the
// chosen one into the search text where the user last left the caret.
// Modeless and on top; several may be open, each frees itself on close.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QPushButton;
class QRadioButton;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

class TfrmRegexp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegexp(TfrmMain& w);

    // The token of a radio button's tag (1..16); empty for any other tag.
    static QString Token(int tag);

    void cmdInsertClick();
    void cmdCloseClick();
    // Above the bottom of the main window, at the palette button's left.
    void PlaceOverMainWindow();

    // By tag: 1..16.
    QRadioButton* Option(int tag) const;

    QRadioButton* optStartOfLine = nullptr;
    QRadioButton* optEndOfLine = nullptr;
    QRadioButton* optAnyCharacter = nullptr;
    QRadioButton* optWord = nullptr;
    QRadioButton* optNonword = nullptr;
    QRadioButton* optDigit = nullptr;
    QRadioButton* optNondigit = nullptr;
    QRadioButton* optWhitespace = nullptr;
    QRadioButton* optNonWhitespace = nullptr;
    QRadioButton* optTab = nullptr;
    QRadioButton* optIncludeGroup = nullptr;
    QRadioButton* optExcludeGroup = nullptr;
    QRadioButton* optQuantity = nullptr;
    QRadioButton* optZeroOrMore = nullptr;
    QRadioButton* optOneOrMore = nullptr;
    QRadioButton* optZeroOrOne = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    TfrmMain& w_;
    QButtonGroup* options_ = nullptr;
};

// Opens a new palette over the main window (the palette button's command).
TfrmRegexp* ShowRegexpPalette(TfrmMain& w);

}  // namespace lorvane
