// "Retrieve Search": the saved searches in a list, to fill the main window
// with one of them or to delete one.
#pragma once

#include <QDialog>
#include <string>

class QPushButton;
class QTableWidget;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

struct TSavedSearch;

class TfrmSearches : public QDialog {
    Q_OBJECT
public:
    // Hidden sub-value of a row: the Flags column is never shown.
    enum Column { colDirectory, colFiles, colSearchText, colFlags };

    explicit TfrmSearches(TfrmMain& w);

    // Run on every activation: reloads the list from the settings file.
    void FormActivate();
    void RetrieveSearch();
    void cmdRetrieveClick() { RetrieveSearch(); }
    void lstSearchesDblClick() { RetrieveSearch(); }
    void cmdDeleteClick();
    void cmdCancelClick();

    // The stored value as last read, less what Delete took out.
    const std::string& SearchesText() const { return searchesText_; }

    QTableWidget* lstSearches = nullptr;
    QPushButton* cmdRetrieve = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // The selected row, -1 when none.
    int SelectedRow() const;
    TSavedSearch RowSearch(int row) const;
    void AddRow(const TSavedSearch& search);
    void NoSelection();

    TfrmMain& w_;
    std::string searchesText_;
};

}  // namespace lorvane
