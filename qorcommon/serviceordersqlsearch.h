#pragma once
// The inventory's service orders (invsvcheader) as an SQL search, with their packages
// (invpkgheader) and the customers of receivables (armast).

#include "sqlsearchdlg.h"

class CServiceOrderSqlSearch : public CSqlSearchDlg {
public:
    enum : int {
        kOrderFile = 48, kOrderIndex = 49, kPackageFile = 50, kPackageIndex = 51,
        kCustomerFile = 1, kCustomerIndex = 2
    };

    CServiceOrderSqlSearch(int resourceId, QWidget* parent);
    ~CServiceOrderSqlSearch() override;

    void OpenTables() override;
    std::string MirrorTableName() override;
    std::string SelectClause() override;
    std::string WindowTitle() override { return "INV ServiceOrders"; }
    void AddFilters() override;
    void AddColumns() override;
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& secondValue) override;
    void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) override;
    std::string OrderBy() override { return " ORDER BY `Order Date` DESC"; }
    std::string NoResultsText() override { return "<br> <b>* No results *</b>"; }
    long FindSecondRecord(int indexNumber, CQOR_CtreeDB* mainTable) override;

private:
    // The customer master, for the customer cell.
    std::unique_ptr<CQOR_CtreeDB> m_customers;
};
