#pragma once
// "Alternate Items": the items of one alternates group of the inventory's supersede file, with
// their descriptions, prices, quantities and vendors; the user picks one.

#include <QDialog>

#include <string>
#include <vector>

class CReportCtrl;

struct ItemAlternateRow {
    long address = 0;
    std::string item, description, price, available, onOrder, vendor;
};

// The rows of the item's group (files 43-45, 13-14 and 11-12 open): empty when the item has no
// alternate line.
std::vector<ItemAlternateRow> itemAlternates_rows(const char* item);

class CItemAlternatesDlg : public QDialog {
    Q_OBJECT
public:
    CItemAlternatesDlg(QWidget* owner, const std::string& item);
    CReportCtrl* list() const { return list_; }
    const std::string& choice() const { return choice_; }

public slots:
    void accept() override;

private:
    CReportCtrl* list_;
    std::string choice_;
};
