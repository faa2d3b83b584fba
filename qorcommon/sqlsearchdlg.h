#pragma once
// The base of the library's record searches over the suite's other modules. A provider names
// the tables and data files, the filters, the columns and the wording of conditions through the
// hooks; the base owns the window, the filters, the statement, the two routes and the list.
//
// The mirror route runs the statement on the SQL mirror when its table is in step with the data
// file; the server route hands it to the application server, which runs it over the data files.
// Either gives record addresses, and the rows shown are read live from the data files.

#include "ctreedb.h"
#include "hostconnection.h"
#include "mysqlaccess.h"
#include "qordialog.h"
#include "sqlsearchquery.h"

#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQOR_ComboBox;
class CQOR_ComboDateRange;
class CQOR_Input;
class CReportCtrl;
class CSqlResultList;
class QLabel;
class QMenu;
class QPushButton;

// True when the client number (QORARCL, QORAPCL, QORINVCL) is two digits, as a table name
// needs; false after saying so.
bool sqlsearch_clientAccepted(const std::string& client);

class CSqlSearchDlg : public CQOR_Dialog {
    Q_OBJECT
public:
    // Sides of a field.
    enum : int { SideMain = 0, SideSecond = 1, SideComputed = -1, SideMirror = -2 };
    static constexpr int kMaxFilters = 25;
    static constexpr int kOnDemandRecords = 500;
    static constexpr int kFirstShownRecords = 51;

    CSqlSearchDlg(int resourceId, QWidget* parent);
    ~CSqlSearchDlg() override;

    // The window's start: the mirror test, the server check, the filters and columns. False
    // when the window is cancelled (the server is missing or too old).
    virtual bool OnInitDialog();
    int exec() override;

    // Searching.
    void RunSearch(int showProgress, int insertPosition);
    void ResetFilters(int keepRows, int refocus);
    void SearchWithStatement(const char* statement, int showProgress, int insertPosition);
    SqlStatement BuildQuery();

    // Filters.
    int AddFilter(int side, int field, const char* caption, int type, int length, const char* column);
    int FindFilter(int side, int field) const;
    QWidget* GetFilterWindow(int side, int field) const;
    // A filter with a choice list takes the text as the code of its choice.
    void SetFilterText(int side, int field, const char* text);
    // Chooses the list's item of the code; none when no item has it.
    static void SelectCode(CQOR_ComboBox* combo, const std::string& code);
    void SetFilterPreset(int side, int field, int preset);
    std::string GetFilterText(int side, int field) const;
    void ReadSearchConfig();
    // A column reference of a condition (see sqlsearch_column).
    std::string ColumnRef(int side, const std::string& name) const;
    // For a provider's FilterCondition: a value of its own (the typed text changed, a pattern)
    // as the route places it, bound on the mirror and a literal on the server.
    std::string BindValue(const std::string& value);
    // A filter's choice list runs the search as Enter in a filter does.
    void SearchOnChoice() { OnComboChanged(); }

    // Columns and rows.
    int AddColumn(int side, int field, const char* caption, int type, int width);
    int FindColumn(int side, int field) const;
    void MarkColumn(int side, int field);
    void BuildFiltersAndColumns();
    std::string GetCellText(int identifier, int row, int column);
    void ShowRow(int key, int row);
    void ShowRowOfItem(int row);
    void AppendRows(int firstRecord, int rowPosition);
    void FillRows(bool onDemand);
    void ShowMessageRow(bool noResults);
    void ToggleFilterPanel();
    void LayoutControls();
    void SetButtonIcon(QPushButton* button, const char* iconFile, bool iconOnly);
    void SetupDetailsList();

    // The 31 hooks, in their order.
    virtual void OpenTables() {}
    virtual std::string MirrorTableName() { return ""; }
    virtual std::string SelectClause() { return ""; }
    virtual std::string WindowTitle() { return "Searching"; }
    virtual void AfterInit() {}
    virtual void BeforeSearch() {}
    virtual void AfterQuery() {}
    virtual void AfterSearch() {}
    virtual void AdjustFilterFormat(int side, int field, int& length, int& flags);
    virtual void FilterCreated(CQOR_Input* input, int side, int field);
    virtual void AddFilters() {}
    virtual void AddColumns() {}
    virtual void AfterColumns() {}
    virtual bool AllowConfigFilter(int side, int field);
    virtual bool AllowConfigColumn(int side, int field);
    virtual bool RejectRecord(int stage);
    virtual void FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column);
    virtual void BeforeRow(int row, bool existing);
    virtual void AfterRow(int row, bool existing);
    virtual int TopBarFilterCount() { return 4; }
    virtual std::string BaseWhere() { return ""; }
    // value and secondValue are the SQL expressions of the filter's values (a bound value or a
    // literal, as the route wants); a provider's condition places them as they are.
    virtual std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                        const std::string& value, const std::string& secondValue);
    virtual std::string OrderBy() { return " ORDER BY `Name 1`"; }
    virtual void AfterReset(int keepRows);
    virtual void ResetFilter(int side, int field, QWidget* input);
    virtual void AddMenuItems(int firstCommand);
    virtual void MenuChosen(int item);
    virtual std::string NoResultsText() { return "<br> <b>* No results found, modify criteria and try again *<b>"; }
    virtual int MessageColumn() { return moduleKind == SqlSearchInventory ? 1 : 2; }
    virtual std::string GetChosenKey();
    virtual long FindSecondRecord(int indexNumber, CQOR_CtreeDB* mainTable);

    // Control ids; 0 means absent.
    int ListId = 5105;
    int DetailsListId = 0;
    int SearchId = 5106;
    int ResetId = 0;
    int FilterId = 5107;
    int MenuId = 5108;
    int PopupFirst = 25000;
    int PopupLast = 25010;

    // Search definition.
    int moduleKind = SqlSearchInventory;
    // The client number of the module searched (QORARCL, QORAPCL or QORINVCL).
    const std::string& ModuleClient() const;
    int mainFile = -1, secondFile = -1, thirdFile = -1;
    int mainIndex = -1, secondIndex = -1, thirdIndex = -1, extraIndex = -1;
    std::unique_ptr<CQOR_CtreeDB> mainTable, secondTable, thirdTable;
    const FieldTable* mainFields = nullptr;
    const FieldTable* secondFields = nullptr;
    int keyField = 1;
    std::string statement;
    std::vector<std::string> statementParams;
    int rowLimit = 800;
    SqlSearchConfig searchConfig;

    // Flags.
    int mirror = 0;
    int smallFile = 0;
    int largeFile = 0;
    int lookupMode = 0;
    int filterPanelShown = 0;
    int busy = 0;
    int searchOnChange = 1;
    int statementGiven = 0;
    int filtersFromConfig = 1;
    int columnsFromConfig = 1;
    int wideSpacer = 0;
    int buttonStyle = 8;
    int margins[4] = {0, 0, 0, 0};
    // Set by a provider's FilterCondition: no later filter adds a condition.
    int singleCondition = 0;

    // Result state.
    struct RecordEntry {
        long address = 0;
        long secondAddress = 0;
        int resultRow = 0;
    };
    std::vector<RecordEntry> records;
    ServerSqlRows serverRows;
    CMySqlAccess access;
    // Record reads of the main file since the window opened, for the on-demand list's promise.
    long recordReads = 0;

    CReportCtrl* list() const { return m_list; }
    CSqlResultList* detailsList() const { return m_details; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* filterButton() const { return m_filterButton; }
    QPushButton* menuButton() const { return m_menuButton; }
    QMenu* optionsMenu() const { return m_menu; }
    // For AddMenuItems: appends an item under the next command id (-1 past the range).
    int AddMenuItem(const char* text);
    // The options menu's command: "<Reset>" is the first id.
    void OnMenuCommand(int command);
    void ShowOptionsMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Filter {
        QWidget* window = nullptr;
        CQOR_Input* input = nullptr;
        CQOR_ComboDateRange* range = nullptr;
        QLabel* caption = nullptr;
        int side = 0;
        int field = 0;
        int width = 0;
    };
    struct OwnField {
        int field;
        FieldDef def;
    };

    const FieldDef* FieldEntry(int side, int field) const;
    const FieldTable* TableOf(int side) const;
    CQOR_CtreeDB* TableObject(int side) const;
    bool ReadMainRecord(long address);
    void OnFilterEnter(CQOR_Input* input);
    void OnComboChanged();
    void OnRangeChanged();
    void FocusFirstRow();
    void FocusFilters();
    std::string OnDemandText(int row, int column);
    void DropDeadRows();
    void CreateControls();

    CReportCtrl* m_list = nullptr;
    CSqlResultList* m_details = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_filterButton = nullptr;
    QPushButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QFont m_font;
    std::vector<Filter> m_filters;
    std::vector<OwnField> m_ownFields;
    // The values of the statement BuildQuery is making; null outside it.
    SqlValueList* m_values = nullptr;
    std::vector<long long> m_columnIds;
    bool m_onDemand = false;
    int m_loadedRow = -1;
    bool m_loadedValid = false;
    std::vector<int> m_deadRows;
    bool m_dropQueued = false;
};
