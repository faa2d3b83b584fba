#pragma once
// The receivables customers as an SQL search: the extra record (arextra) is the main file, the
// customer master (armast) the second.

#include "sqlsearchdlg.h"

class CCustomerSqlSearch : public CSqlSearchDlg {
public:
    // Kit numbers of the files and indexes.
    enum : int { kExtraFile = 3, kExtraIndex = 4, kMasterFile = 1, kMasterIndex = 2 };

    CCustomerSqlSearch(int resourceId, QWidget* parent);

    void OpenTables() override;
    std::string MirrorTableName() override;
    std::string SelectClause() override;
    std::string WindowTitle() override { return "AR Customers"; }
    void AddFilters() override;
    void AdjustFilterFormat(int side, int field, int& length, int& flags) override;
    void FilterCreated(CQOR_Input* input, int side, int field) override;
    void AddColumns() override;
    bool AllowConfigFilter(int side, int field) override;
    bool AllowConfigColumn(int side, int field) override;
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& secondValue) override;
    void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) override;
    std::string OrderBy() override;
    void ResetFilter(int side, int field, QWidget* input) override;
    void AddMenuItems(int firstCommand) override;
    void MenuChosen(int item) override;
};
