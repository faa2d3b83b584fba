#pragma once
// The inventory items as an SQL search: the item master (invmast) is the main file, its extra
// record (invextra) the second, the supersede, sale and alternate lines (invsmast) the third.

#include "otherfiles.h"
#include "sqlsearchdlg.h"

class CItemSqlSearch : public CSqlSearchDlg {
public:
    enum : int {
        kItemFile = 13, kItemIndex = 14, kExtraFile = 15, kExtraIndex = 16,
        kLinesFile = 43, kLinesIndex = 44, kLinesCustomerIndex = 45
    };
    // The caption of the flooring edition's colour filter and column.
    static constexpr const char* kFlooringCaption = "Colour";

    CItemSqlSearch(int resourceId, QWidget* parent);

    void OpenTables() override;
    std::string MirrorTableName() override;
    std::string SelectClause() override;
    std::string WindowTitle() override { return "Inventory Items"; }
    void AfterInit() override;
    void BeforeSearch() override;
    void AfterQuery() override;
    void AdjustFilterFormat(int side, int field, int& length, int& flags) override;
    void FilterCreated(CQOR_Input* input, int side, int field) override;
    void AddFilters() override;
    void AddColumns() override;
    void AfterColumns() override;
    bool AllowConfigFilter(int side, int field) override;
    bool AllowConfigColumn(int side, int field) override;
    bool RejectRecord(int stage) override;
    void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) override;
    void BeforeRow(int row, bool existing) override;
    void AfterRow(int row, bool existing) override;
    int TopBarFilterCount() override { return flooring() ? 5 : 4; }
    std::string BaseWhere() override;
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& secondValue) override;
    std::string OrderBy() override { return " ORDER BY `Description`"; }
    void ResetFilter(int side, int field, QWidget* input) override;
    void AddMenuItems(int firstCommand) override;
    void MenuChosen(int item) override;
    std::string NoResultsText() override;

    // The quantity cell shows roll goods in feet (2) when the configuration asks (field 199).
    int priceMode = 0;
    // The quantity filter's choice: 0 all, 1 on hand, 2 available.
    int zeroOption = 0;
    // The sale line of the row being shown.
    InvSaleLine saleLine;

private:
    bool flooring() const;
    // The item's master record by its part number (as stored); its address, 0 when none.
    long FindItem(const std::string& part);
    bool HasRecord(long address) const;
};
