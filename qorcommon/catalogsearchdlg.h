#pragma once
// The catalog window: the catalog search with a details list of the chosen row's item, SKU,
// pricing, sizing and colours.

#include "catalogsqlsearch.h"

#include <QTimer>

class CCatalogSearchDlg : public CCatalogSqlSearch {
public:
    static constexpr int kChooseTimerMs = 150;

    explicit CCatalogSearchDlg(QWidget* parent);

    bool OnInitDialog() override;
    // Inserts the SKUs of row r's item after it, once.
    void ExpandRow(int row);
    // Refills the details list for the row (-1 empties it).
    void ShowDetails(int row);
    // Takes the chosen row; the window ends when it names a product.
    void Choose();

    char startVendor[16] = "";
    char chosenVendor[16] = "";
    std::string product;

private:
    QTimer m_choose;
};

// The window's run behind both exports: the chosen product, the vendor buffer (9 bytes) given
// the chosen row's vendor; empty and the buffer unchanged when cancelled.
const char* catalog_run(char* vendor);
