#pragma once
// The "Search" dialog of the customer, vendor and item searches through the server: one input
// per search field, the results, the show options and Select. What it searches and how a row
// reads is CGenericSearch's.

#include "genericsearch.h"

#include <QDialog>

#include <string>
#include <vector>

class CCheckListCombo;
class CQOR_Input;
class CReportCtrl;
class QGroupBox;
class QPushButton;
class QTimer;

class CGenericSearchDlg : public QDialog {
    Q_OBJECT
public:
    // start: a number for the kind's number field, searched at once.
    CGenericSearchDlg(int kind, const std::string& start, QWidget* owner);

    const std::vector<CQOR_Input*>& inputs() const { return inputs_; }
    CReportCtrl* list() const { return list_; }
    CCheckListCombo* showOptions() const { return options_; }
    QPushButton* searchButton() const { return searchButton_; }
    QPushButton* selectButton() const { return selectButton_; }
    const CGenericSearch& search() const { return search_; }
    // The chosen record's number after OK.
    const std::string& result() const { return result_; }
    // Searches run so far, and every text the message window was given (for tests).
    int searches() const { return searches_; }
    const std::vector<std::string>& messageTexts() const { return messageTexts_; }

    void OnSearch();
    void OnSelect();
    void accept() override {} // Enter neither searches nor closes

protected:
    void showEvent(QShowEvent* event) override;

private:
    int optionIndex(const char* text) const;
    void showMessage(const char* text);

    CGenericSearch search_;
    std::vector<CQOR_Input*> inputs_;
    QGroupBox* fieldsFrame_ = nullptr;
    QGroupBox* resultsFrame_ = nullptr;
    CReportCtrl* list_ = nullptr;
    CCheckListCombo* options_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QTimer* selectTimer_ = nullptr;
    std::string start_;
    bool started_ = false;
    int searches_ = 0;
    std::vector<std::string> messageTexts_;
    std::string result_;
};

// Runs the search export of the kind (2 customers, 3 vendors, 4 items) with its files open;
// the chosen number without leading zeros, empty when cancelled.
const char* genericsearch_run(int kind, const char* start);
