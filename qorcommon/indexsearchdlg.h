#pragma once
// The "Search" dialog of the index search: the type's inputs, the result list and the Search
// button; the searching itself is CIndexSearch's.

#include "indexsearch.h"

#include <QDialog>

#include <string>
#include <vector>

class CQOR_Input;
class CReportCtrl;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class CIndexSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIndexSearchDlg(QWidget* owner);

    const std::vector<CQOR_Input*>& inputs() const { return inputs_; }
    CReportCtrl* list() const { return list_; }
    QPushButton* searchButton() const { return searchButton_; }
    // What the dialog returns after OK.
    const std::string& result() const { return result_; }

    void runSearch();
    void takeSelection();

private:
    void typeAheadChanged(CQOR_Input* input);

    IndexSearchState& state_;
    CIndexSearch search_;
    std::vector<CQOR_Input*> inputs_;
    CReportCtrl* list_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTimer* timer_ = nullptr;
    std::string lastTypeAhead_;
    std::string result_;
};
