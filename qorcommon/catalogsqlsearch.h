#pragma once
// The suppliers' product catalog as an SQL search on the mirror alone: its items
// ("INV_CatalogItems_<client>") and their SKUs ("INV_CatalogSKUs_<client>"), without data files.

#include "sqlsearchdlg.h"

class CCatalogSqlSearch : public CSqlSearchDlg {
public:
    // Columns of a catalog result row.
    enum : int {
        ColId = 0, ColVendor = 1, ColItem = 2, ColSku = 3, ColItemSku = 4, ColManufacturer = 5, ColStyle = 6,
        ColSize = 7, ColColour = 8, ColSkus = 9
    };
    // The installation's preferred catalog vendor (the setting "Inventory/CatalogVendor").
    static std::string preferredVendor();

    CCatalogSqlSearch(int resourceId, QWidget* parent);

    std::string MirrorTableName() override;
    std::string SelectClause() override { return CatalogStatement(""); }
    std::string WindowTitle() override { return "INV Catalog"; }
    void AfterInit() override;
    void BeforeSearch() override;
    void FilterCreated(CQOR_Input* input, int side, int field) override;
    void AddFilters() override;
    void AddColumns() override;
    void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) override;
    int TopBarFilterCount() override { return 8; }
    std::string BaseWhere() override { return ""; }
    std::string OrderBy() override { return ""; }
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& secondValue) override;
    std::string NoResultsText() override { return "<br> <b>* No results *</b>"; }
    int MessageColumn() override { return 6; }

    // The catalog statement for one item's SKUs, or (empty id) for the search.
    std::string CatalogStatement(const std::string& itemId);
    // The chosen row's product (its SKU, else its item id) with its vendor into vendor (at most
    // 8 characters and the terminator); empty without a chosen row.
    std::string GetChosenIds(char* vendor);

    // A cell of a listed row's result.
    std::string RowCell(int row, int column) const;
};
