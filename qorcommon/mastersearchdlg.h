#pragma once
// The record-search windows over the other modules' master files (customers, vendors, items,
// service orders) on their SQL search providers, and the dispatcher behind the exports, which
// opens the module's files for one window and closes them again.

#include "customersqlsearch.h"
#include "itemsqlsearch.h"
#include "serviceordersqlsearch.h"
#include "vendorsqlsearch.h"

#include <QTimer>

#include <string>

struct SearchWindowOptions {
    int moduleKind = 0; // 2 customers, 3 vendors, 4 inventory
    int product = 0;    // 1 customers, 2 vendors, 3 items, 12 service orders
    int filterSide = 0;
    int keyField = -1; // the main file's field that takes the start text; -1 none
    char title[128] = "Search...";
    char startText[16] = "";
    int touch = 0;
};

// What the four windows add to their provider: the options, the start, the choice by double
// click (150 ms later) or Enter, and touch mode.
template <class Provider> class CMasterSearchWindow : public Provider {
public:
    static constexpr int kChooseTimerMs = 150;

    CMasterSearchWindow(int product, int keyField, const char* title, QWidget* parent);
    ~CMasterSearchWindow() override;

    bool OnInitDialog() override;
    // Takes the chosen key as the window's result and ends it, when there is one.
    void TakeChosenKey();

    SearchWindowOptions options;
    std::string result;

private:
    QTimer m_choose;
};

using CCustomerSearchDlg = CMasterSearchWindow<CCustomerSqlSearch>;
using CVendorSearchDlg = CMasterSearchWindow<CVendorSqlSearch>;
using CItemSearchDlg = CMasterSearchWindow<CItemSqlSearch>;
using CServiceOrderSearchDlg = CMasterSearchWindow<CServiceOrderSqlSearch>;

// Makes the window of a module kind (2, 3, 4) and product (1, 2, 3, 12); null for another.
CSqlSearchDlg* mastersearch_makeWindow(int moduleKind, int product, QWidget* parent);

// The dispatcher: opens the files, runs the window, closes them; the chosen number without its
// leading zeros (a buffer of the library's until the next call), empty when cancelled.
const char* mastersearch_run(const char* start, int moduleKind, int product);
