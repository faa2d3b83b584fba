/*
 * Fits the payables vendors into the general search dialog purely by overriding its hooks, with no
 * data members of its own. The base class calls the hooks, and what they return or add makes up
 * the statement, the filters and the list.
 */
#pragma once
// The payables vendors (apvendor) as an SQL search.

#include "sqlsearchdlg.h"

class CVendorSqlSearch : public CSqlSearchDlg {
public:
    enum : int { kVendorFile = 11, kVendorIndex = 12 };

    CVendorSqlSearch(int resourceId, QWidget* parent);

    void OpenTables() override;
    std::string MirrorTableName() override;
    std::string SelectClause() override;
    std::string WindowTitle() override { return "AP Vendors"; }
    std::string BaseWhere() override;
    void AddFilters() override;
    void FilterCreated(CQOR_Input* input, int side, int field) override;
    void AddColumns() override;
    bool AllowConfigFilter(int side, int field) override;
    bool AllowConfigColumn(int side, int field) override;
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& secondValue) override;
    void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) override;
    // The leading space matters, as the clause is appended to a statement; BaseWhere starts its
    // text the same way.
    std::string OrderBy() override { return " ORDER BY `Name 1`"; }
    void ResetFilter(int side, int field, QWidget* input) override;
    void AddMenuItems(int firstCommand) override;
    void MenuChosen(int item) override;
};
