/*
 * Turns a dialog's filters into one SQL statement and shows the hits as list rows. OnInitDialog
 * picks the route, mirror tables or the server's own SQL, and then builds filters and columns with
 * the help of hooks that a derived dialog overrides. RunSearch sends the statement and keeps one
 * entry per hit in records; the row functions then load each hit's record into the table objects,
 * from which GetCellText takes the cells. A row's entry is found by its row number, so code that
 * inserts or removes one must do the same to the other. busy holds back searches while the filters
 * are being reset.
 */
#include "sqlsearchdlg.h"

#include "combodaterange.h"
#include "datapath.h"
#include "datetext.h"
#include "filetext.h"
#include "input.h"
#include "isam.h"
#include "messagewindowdlg.h"
#include "mirrortables.h"
#include "msgseam.h"
#include "numtext.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sqlresultlist.h"
#include "taskstatusbar.h"
#include "text.h"
#include "typeformat.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Compared as one decimal number, not part by part: 2.11 passes, 2.1 does not.
constexpr double kMinServerVersion = 2.105;
// Used for the filters' object names: the first filter is "filter6000", the second "filter6001".
constexpr int kFilterControlBase = 6000;
constexpr int kPanelWidth = 250;
constexpr int kRowHeight = 33;
constexpr ColorRef kMessageGrey = rgbColor(112, 112, 112);
constexpr ColorRef kShadedWindowColour = static_cast<ColorRef>(-2);
constexpr const char* kTypeCriteria = "<br> <b>* Type or select criteria to search *</b>";

// The library's one command connection of the process, as the server route uses it.
CHostConnection& commandConnection() {
    static CHostConnection connection;
    return connection;
}

// Column identifiers: 0 the message or spacer column, 1..100 the main file's fields, above 100
// the second file's, -1..-100 mirror result columns, below -100 the provider's own.
long long columnIdentifier(int side, int field) {
    // Field 7 becomes 7 for the main file, 107 for the second, -7 for a mirror column and -107 for
    // a computed one. A computed field already above 100 keeps its number, so 107 gives -107 too.
    // Field 0 gives 0 on each side.
    switch (side) {
    case CSqlSearchDlg::SideMain:
        return field;
    case CSqlSearchDlg::SideSecond:
        return field == 0 ? 0 : 100 + field;
    case CSqlSearchDlg::SideMirror:
        return -field;
    default:
        return field == 0 ? 0 : -(field > 100 ? field : 100 + field);
    }
}

// Reverses columnIdentifier with two differences: 0 comes back as the main side whatever side it
// was made for, and a computed field comes back above 100. A column added as computed field 7
// therefore reaches FormatCell as field 107.
void decodeIdentifier(long long id, int& side, int& field) {
    if (id >= 0 && id <= 100) {
        side = CSqlSearchDlg::SideMain;
        field = static_cast<int>(id);
    } else if (id > 100) {
        side = CSqlSearchDlg::SideSecond;
        field = static_cast<int>(id - 100);
    } else if (id >= -100) {
        side = CSqlSearchDlg::SideMirror;
        field = static_cast<int>(-id);
    } else {
        side = CSqlSearchDlg::SideComputed;
        field = static_cast<int>(-id);
    }
}

// A filter's input: the window is told when Down is pressed in a top-bar filter.
class FilterKeys : public QObject {
public:
    explicit FilterKeys(std::function<void()> down, QObject* parent) : QObject(parent), down_(std::move(down)) {}
    // Returning true swallows the key, so the input itself does not act on Down as well; other
    // events take their normal way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
            down_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> down_;
};

} // namespace

CSqlSearchDlg::CSqlSearchDlg(int resourceId, QWidget* parent) : CQOR_Dialog(resourceId, parent) {
    m_font = QFont("Tahoma", 12);
}

CSqlSearchDlg::~CSqlSearchDlg() {
    access.Close();
}

// The return value of OnInitDialog has to be tested here: a reject() made before the event loop
// starts would not keep QDialog::exec from showing the window.
int CSqlSearchDlg::exec() {
    if (!OnInitDialog())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Runs once, from whichever of OnInitDialog and BuildFiltersAndColumns first finds m_list null. A
// control whose id is 0 is not made and its pointer stays null, which is why later code tests the
// buttons and m_details before using them.
void CSqlSearchDlg::CreateControls() {
    m_list = new CReportCtrl(this);
    m_list->setObjectName("sqlSearchList");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The providers' cells are markup: a bold number over its name, a struck-out price.
    m_list->setOwnerDrawnCells(1);
    if (DetailsListId) {
        m_details = new CSqlResultList(this);
        m_details->setObjectName("sqlSearchDetails");
    }
    auto button = [this](int id, const char* caption, const char* name) -> QPushButton* {
        if (!id)
            return nullptr;
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    m_search = button(SearchId, "&Search", "search");
    m_reset = button(ResetId, "Reset", "reset");
    m_filterButton = button(FilterId, "&Filter", "filter");
    m_menuButton = button(MenuId, "S", "menu");
    if (m_search)
        connect(m_search, &QPushButton::clicked, this, [this] {
            // On the maker's own systems Shift tries the other route.
            if (session_onInternalTestServer() && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
                mirror = !mirror;
            RunSearch(1, -1);
        });
    if (m_reset)
        connect(m_reset, &QPushButton::clicked, this, [this] { ResetFilters(0, 1); });
    if (m_filterButton)
        connect(m_filterButton, &QPushButton::clicked, this, [this] { ToggleFilterPanel(); });
    if (m_menuButton)
        connect(m_menuButton, &QPushButton::clicked, this, [this] { ShowOptionsMenu(); });
    // Stays empty until ShowOptionsMenu fills it anew at each opening.
    m_menu = new QMenu(this);
}

// The order matters: the route must be known before filters and columns are built, because the
// configured filters are added only with the mirror, and the tables are opened before the hooks
// that build on them. False means the dialog must not open; reject() has then been called as well.
bool CSqlSearchDlg::OnInitDialog() {
    // The module's client number from the environment names the mirror tables.
    if (!sqlsearch_clientAccepted(ModuleClient())) {
        reject();
        return false;
    }
    setFont(m_font);
    if (!m_list)
        CreateControls();
    // A negative mainFile means a search without a main file: the size marks and the route then
    // stay as the derived dialog set them.
    if (mainFile >= 0) {
        const long active = DATENT(mainFile);
        // Between the two limits neither mark is set: 500 and 50000 records give 0 and 0, 499 is
        // small and 50001 large.
        smallFile = active < 500 ? 1 : 0;
        largeFile = active > 50000 ? 1 : 0;
        // Messages are off during the check only, since a mirror table that does not pass is no
        // error here: the search then takes the server route.
        access.showMessages = 0;
        mirror = access.CheckMirrorTable(MirrorTableName().c_str(), mainFile, 5, 0) ? 1 : 0;
        access.showMessages = 1;
        access.Close();
    }
    setWindowTitle(QString::fromStdString(WindowTitle()));
    m_list->EnableHeaderSort(false);
    m_list->SetRowHeight(kRowHeight);
    list_setExplorerStyle(m_list);
    m_list->SetAlternateRowColor(true, kShadedWindowColour);
    // Picture 0 is the blank one that FillRows gives its placeholder rows, so it has to stay
    // first; picture 1 exists in inventory searches only.
    QList<QIcon> images{res_loadIcon("blank.ico", 32)};
    if (moduleKind == SqlSearchInventory)
        images.push_back(res_loadIcon("alternate-blk.ico", 32));
    m_list->SetImageList(images);
    if (m_details)
        SetupDetailsList();
    // The low four bits of buttonStyle ask for a picture without caption, one bit per button: 5,
    // for example, does so for search and filter. LayoutControls reads the same bits for the
    // widths, and the higher ones for the places.
    SetButtonIcon(m_search, "magnifying-glass.ico", buttonStyle & 1);
    SetButtonIcon(m_reset, "reset.ico", buttonStyle & 2);
    SetButtonIcon(m_filterButton, "filterList.ico", buttonStyle & 4);
    SetButtonIcon(m_menuButton, "arrowDownBlk.ico", buttonStyle & 8);

    // The server's version is checked on both routes, also when the mirror will answer the
    // searches.
    CHostConnection& server = commandConnection();
    server.RequestServerInfo();
    if (num_parse(server.serverInfo().ServerVersion) < kMinServerVersion) {
        msg_box("QOR Server Version too old, Contact Tessaly Data", "Server");
        reject();
        return false;
    }
    // Without a main table, rows are filled from the query's result cells alone, and the row key
    // is the result row instead of a record address.
    if (mainFile >= 0 && mainFields) {
        mainTable = std::make_unique<CQOR_CtreeDB>();
        mainTable->SetFile(mainFile, "");
        mainTable->SetFieldTable(mainFields);
    }
    OpenTables();
    BuildFiltersAndColumns();
    AfterInit();
    if (!mirror) {
        // The configured filters and the menu's choices need the mirror.
        if (m_filterButton)
            m_filterButton->hide();
        if (m_menuButton)
            m_menuButton->hide();
    }
    ShowMessageRow(false);
    LayoutControls();
    FocusFilters();
    return true;
}

// With two or more filters the second one gets the focus, with a single filter that one; without
// filters the focus stays where it is.
void CSqlSearchDlg::FocusFilters() {
    if (m_filters.size() == 1)
        m_filters[0].window->setFocus();
    else if (m_filters.size() >= 2)
        m_filters[1].window->setFocus();
}

// Hooks with the base's behaviour.

void CSqlSearchDlg::AdjustFilterFormat(int, int, int&, int&) {}
// Called once the input has its format but before its callbacks are set. An override may give the
// input a choice list; LayoutControls then shows the list in the input's place.
void CSqlSearchDlg::FilterCreated(CQOR_Input*, int, int) {}
// Asked for each configured filter that the dialog does not already have; false leaves it out.
bool CSqlSearchDlg::AllowConfigFilter(int, int) {
    return true;
}
bool CSqlSearchDlg::AllowConfigColumn(int, int) {
    return true;
}
// Called with 0 once the main record is loaded, and with 1 once the second file's record has been
// looked up. FillRows makes the second call on the server route only. True drops the hit from the
// list.
bool CSqlSearchDlg::RejectRecord(int) {
    return false;
}
// Gets the cell's text as prepared so far and may replace it. The table is null for mirror and
// computed columns; a computed column's text arrives empty, so it has to be made here.
void CSqlSearchDlg::FormatCell(std::string&, CQOR_CtreeDB*, int, int, int, int) {}
// The flag is true when an existing row is being written again and false when the row was just
// inserted; AfterRow gets the same flag.
void CSqlSearchDlg::BeforeRow(int, bool) {}
void CSqlSearchDlg::AfterRow(int, bool) {}
// An empty result lets BuildQuery write its usual condition. The last two arguments are what the
// value list returned for the filter's value and, with a date range, its end.
std::string CSqlSearchDlg::FilterCondition(int, int, const FieldDef&, QWidget*, const std::string&,
                                           const std::string&) {
    return "";
}
void CSqlSearchDlg::AfterReset(int) {}
void CSqlSearchDlg::ResetFilter(int, int, QWidget*) {}
void CSqlSearchDlg::AddMenuItems(int) {}
// Gets 1 for the first entry that AddMenuItems added, 2 for the second; the filters have just been
// reset, and a search follows.
void CSqlSearchDlg::MenuChosen(int) {}

// The selected row's number is the index into records. The result is empty when nothing is
// selected, when only the message row stands in the list (records is empty then) and when the
// record can no longer be read. With a main table the key comes from a fresh read of the record,
// not from the shown text.
std::string CSqlSearchDlg::GetChosenKey() {
    // Owned here: the key handed back, valid until the next call.
    static std::string key;
    key.clear();
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0 || row >= static_cast<int>(records.size()))
        return key;
    if (!mainTable) {
        key = access.GetCell(records[static_cast<size_t>(row)].resultRow, keyField);
        return key;
    }
    if (ReadMainRecord(records[static_cast<size_t>(row)].address))
        key = mainTable->GetField(keyField);
    return key;
}

// Takes the key from the record loaded in the given table, so the main record must have been read
// before. 0 means there is no partner record.
long CSqlSearchDlg::FindSecondRecord(int indexNumber, CQOR_CtreeDB* table) {
    if (!secondTable || !table)
        return 0;
    return secondTable->FindKey(indexNumber, table->GetField(keyField));
}

// Fields and filters.

const FieldTable* CSqlSearchDlg::TableOf(int side) const {
    // Mirror and computed columns have no field table; their definitions stand in m_ownFields,
    // where FieldEntry looks them up.
    return side == SideMain ? mainFields : side == SideSecond ? secondFields : nullptr;
}

CQOR_CtreeDB* CSqlSearchDlg::TableObject(int side) const {
    return side == SideMain ? mainTable.get() : side == SideSecond ? secondTable.get() : nullptr;
}

// Field numbers of the two files start at 1, so fieldCount itself is still valid. For the other
// sides the number alone decides, and the first own field with that number is taken whether it was
// added for the mirror or as computed.
const FieldDef* CSqlSearchDlg::FieldEntry(int side, int field) const {
    if (side == SideMain || side == SideSecond) {
        const FieldTable* table = TableOf(side);
        if (!table || field < 1 || field > table->fieldCount)
            return nullptr;
        return &table->fields[field];
    }
    for (const OwnField& own : m_ownFields)
        if (own.field == field)
            return &own.def;
    return nullptr;
}

std::string CSqlSearchDlg::ColumnRef(int side, const std::string& name) const {
    return sqlsearch_column(side, name, mirror != 0);
}

// Returns the filter's index, or -1 when kMaxFilters is reached or the field is unknown. The
// arguments type, length and column count only for mirror and computed filters, which have no
// field table entry and get their own here before the lookup. The order of the calls matters: the
// first TopBarFilterCount() filters stand in the top bar, later ones in the panel.
int CSqlSearchDlg::AddFilter(int side, int field, const char* caption, int type, int length, const char* column) {
    if (static_cast<int>(m_filters.size()) >= kMaxFilters)
        return -1;
    if (side == SideMirror || side == SideComputed) {
        OwnField own{field, {}};
        own.def.length = length;
        own.def.type = type;
        text_copyBounded(own.def.name, column ? column : "", sizeof own.def.name);
        m_ownFields.push_back(own);
    }
    const FieldDef* entry = FieldEntry(side, field);
    if (!entry)
        return -1;
    int width = entry->length;
    int flags = entry->type == 'G' ? 0x1004 : 0x1000;
    // The hook may change both values. Only the low byte of flags reaches SetFormat further down,
    // so the 0x1000 set above does not: 0x1002 arrives as 2.
    AdjustFilterFormat(side, field, width, flags);
    const std::string label = caption && *caption ? caption : entry->name;
    Filter filter;
    filter.side = side;
    filter.field = field;
    const int index = static_cast<int>(m_filters.size());
    if (entry->type == 'G') {
        auto* range = new CQOR_ComboDateRange("", this);
        range->setObjectName(QString("filter%1").arg(kFilterControlBase + index));
        range->setFont(m_font);
        // The ranges are filled before the change callback is set, so filling them cannot start a
        // search.
        range->FillRanges("");
        // Both routes compare dates in the mirror's form: the server's SQL runs over views with
        // the mirror's columns.
        range->outputForm = DateRangeDates::FormIso;
        range->SetSelChangeCallback([this](CQOR_ComboBox*) { OnRangeChanged(); });
        filter.window = filter.range = range;
    } else {
        char letter = static_cast<char>(entry->type);
        int style = flags;
        // Type A is entered as '@' with style bit 2 set; GetCellText still goes by the field's own
        // type and drops the leading zeros.
        if (letter == 'A') {
            letter = '@';
            style |= 2;
        }
        auto* input = new CQOR_Input(this);
        input->setObjectName(QString("filter%1").arg(kFilterControlBase + index));
        input->setFont(m_font);
        input->SetFormat(letter, width, style & 0xFF);
        FilterCreated(input, side, field);
        input->SetEnterCallback(
            [this](CQOR_Input* in) {
                OnFilterEnter(in);
                return 1;
            },
            0);
        // Down leads from the top bar into the list; filters in the panel keep the key. The input
        // is the event filter's parent and deletes it with itself.
        if (index < TopBarFilterCount())
            input->installEventFilter(new FilterKeys([this] { FocusFirstRow(); }, input));
        filter.window = filter.input = input;
    }
    filter.caption = new QLabel(QString::fromStdString(label), this);
    filter.caption->adjustSize();
    // Nine pixels a character and 10 more, but at least 80: a length of 10 gives 100, a length of
    // 5 gives 55 and so 80. Only the top bar uses this width; the panel's filters all have the
    // same.
    filter.width = std::max(80, static_cast<int>(width * 9) + 10);
    m_filters.push_back(filter);
    return index;
}

int CSqlSearchDlg::FindFilter(int side, int field) const {
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (m_filters[i].side == side && m_filters[i].field == field)
            return static_cast<int>(i);
    return -1;
}

QWidget* CSqlSearchDlg::GetFilterWindow(int side, int field) const {
    const int i = FindFilter(side, field);
    return i < 0 ? nullptr : m_filters[static_cast<size_t>(i)].window;
}

// Codes that are not among the entries are handed to the combo's SetValue.
void CSqlSearchDlg::SelectCode(CQOR_ComboBox* combo, const std::string& code) {
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemCode(i) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->SetValue(code);
}

// An input with a filled choice list must be set through the list, because that is the control the
// user sees. Date ranges have no input and are left alone here; SetFilterPreset sets those.
void CSqlSearchDlg::SetFilterText(int side, int field, const char* text) {
    const int i = FindFilter(side, field);
    if (i < 0 || !m_filters[static_cast<size_t>(i)].input)
        return;
    CQOR_Input* input = m_filters[static_cast<size_t>(i)].input;
    if (input->GetComboBox() && input->GetComboBox()->count() > 0)
        SelectCode(input->GetComboBox(), text ? text : "");
    else
        input->SetValue(text ? text : "");
}

// The preset goes in as its number's text, the form in which BuildQuery reads it back; "0" counts
// there as no range chosen.
void CSqlSearchDlg::SetFilterPreset(int side, int field, int preset) {
    const int i = FindFilter(side, field);
    if (i >= 0 && m_filters[static_cast<size_t>(i)].range)
        m_filters[static_cast<size_t>(i)].range->SetValue(std::to_string(preset));
}

std::string CSqlSearchDlg::GetFilterText(int side, int field) const {
    const int i = FindFilter(side, field);
    if (i < 0 || !m_filters[static_cast<size_t>(i)].input)
        return "";
    return m_filters[static_cast<size_t>(i)].input->GetValueStr();
}

// The number becomes part of the mirror tables' names and the ending of the configuration file's
// name, so any other text stops the dialog before either name is built.
bool sqlsearch_clientAccepted(const std::string& client) {
    if (mirror_isClientNumber(client))
        return true;
    msg_box("The client number \"" + client + "\" is not two digits, the search cannot start", "Search");
    return false;
}

// Module kinds other than receivables and payables use the inventory client; ReadSearchConfig
// falls back in the same way for the file and folder.
const std::string& CSqlSearchDlg::ModuleClient() const {
    return moduleKind == SqlSearchReceivables ? g_session.arClient
           : moduleKind == SqlSearchPayables  ? g_session.apClient
                                              : g_session.invClient;
}

// Payables with client 01, for example, reads "vendfinder.01" in the payables folder.
// BuildFiltersAndColumns calls this after AddFilters, so that the type lookup below also knows the
// own fields added there.
void CSqlSearchDlg::ReadSearchConfig() {
    const char* stem = moduleKind == SqlSearchReceivables ? "custfinder"
                       : moduleKind == SqlSearchPayables  ? "vendfinder"
                                                          : "stockfinder";
    const std::string& folder = moduleKind == SqlSearchReceivables ? g_session.arPath
                                : moduleKind == SqlSearchPayables  ? g_session.apPath
                                                                   : g_session.invPath;
    const std::string& client = ModuleClient();
    std::string text;
    searchConfig = {};
    // An unreadable file is no error: searchConfig has just been emptied, so the dialog shows what
    // its own code adds.
    if (!file_readAll((folder + "/" + stem + "." + client).c_str(), text))
        return;
    searchConfig = sqlsearch_parseConfig(
        text, moduleKind,
        [](int side, int field, const void* self) -> int {
            const FieldDef* entry = static_cast<const CSqlSearchDlg*>(self)->FieldEntry(side, field);
            return entry ? entry->type : '@';
        },
        this);
}

// The statement.

std::string CSqlSearchDlg::BindValue(const std::string& value) {
    // While BuildQuery runs, the value goes into the statement's value list; at other times it
    // comes back as a finished SQL literal. Conditions written in hooks should take their values
    // through here.
    return m_values ? m_values->Add(value) : sqlsearch_literal(value);
}

// Starts from BaseWhere and adds one condition, joined by AND, for each filter that is filled in.
// The values are collected in a list beside the text, and Resolve puts the two together at the
// end.
SqlStatement CSqlSearchDlg::BuildQuery() {
    SqlValueList values(mirror != 0);
    m_values = &values;
    std::string where = BaseWhere();
    // Cleared after BaseWhere, so only a FilterCondition call in the loop below can set it with
    // effect.
    singleCondition = 0;
    for (const Filter& f : m_filters) {
        std::string value, second;
        if (f.range) {
            const std::string code = f.range->GetValue();
            if (code.empty() || code == "0")
                continue;
            char start[24] = {}, end[24] = {};
            f.range->GetRange(start, end);
            value = start;
            second = end;
        } else {
            if (!f.input || f.input->IsEmpty(0))
                continue;
            value = f.input->GetValueStr();
        }
        // The last place where a filter may be skipped: after it the WHERE or AND is already
        // written, and leaving out the condition would break the statement.
        const FieldDef* entry = FieldEntry(f.side, f.field);
        if (!entry)
            continue;
        value = sqlsearch_filterValue(value, entry->type);
        where += where.empty() ? " WHERE " : " AND ";
        std::string condition = FilterCondition(f.side, f.field, *entry, f.window, values.Add(value),
                                                values.Add(second));
        // The usual condition: a date range includes both its ends, a field of length 1 must match
        // exactly, and other fields match the text anywhere, so that AB searches for %AB%.
        if (condition.empty()) {
            const std::string column = sqlsearch_column(f.side, entry->name, mirror != 0);
            if (f.range)
                condition = column + " BETWEEN " + values.Add(value) + " AND " + values.Add(second);
            else if (entry->length == 1)
                condition = column + " = " + values.Add(value);
            else
                condition = column + " LIKE " + values.Add("%" + value + "%");
        }
        where += condition;
        // The hook has declared its condition sufficient: later filters are left out, while the
        // conditions before it stay in the statement.
        if (singleCondition)
            break;
    }
    SqlStatement built;
    std::string text = SelectClause() + where + OrderBy();
    // A rowLimit of 200 ends the statement with " LIMIT 200;", and -1 adds nothing.
    if (rowLimit != -1)
        text += " LIMIT " + std::to_string(rowLimit) + ";";
    built.text = values.Resolve(text, built.params);
    // The value list is a local of this call, so BindValue must not reach it afterwards.
    m_values = nullptr;
    return built;
}

// Runs a ready statement in place of the filters' one. It carries no bound values, so those of an
// earlier search are dropped first. statementGiven holds for this one call; the next search builds
// its statement again. With an empty text RunSearch builds one from the filters after all.
void CSqlSearchDlg::SearchWithStatement(const char* text, int showProgress, int insertPosition) {
    statement = text ? text : "";
    statementParams.clear();
    statementGiven = 1;
    if (!mirror)
        statement = sqlsearch_removeAliases(statement);
    RunSearch(showProgress, insertPosition);
    statementGiven = 0;
}

// An insertPosition of -1 replaces the list; any other value keeps the rows and puts the new hits
// in at that row. Does nothing while the filters are being reset. Painting is off from the
// clearing to the end, except for the one repaint FillRows makes.
void CSqlSearchDlg::RunSearch(int showProgress, int insertPosition) {
    if (busy)
        return;
    if (session_onInternalTestServer())
        if (CTaskStatusBar* bar = statusbar_get())
            bar->SetPaneText((std::string("Using MySQL : ") + (mirror ? "Yes" : "No")).c_str(), 2, 0);
    const bool appending = insertPosition != -1;
    if (!appending) {
        m_list->DeleteRows(RPT_ALL);
        // The state of on-demand rows goes with the old rows: a row number now means another
        // record, so neither the loaded row nor the rows waiting for removal may survive. A
        // DropDeadRows still queued then finds nothing left to remove.
        m_list->setTextCallback({});
        m_onDemand = false;
        m_loadedRow = -1;
        m_deadRows.clear();
    }
    m_list->setUpdatesEnabled(false);
    const size_t before = appending ? records.size() : 0;
    if (!appending)
        records.clear();
    for (CQOR_CtreeDB* t : {mainTable.get(), secondTable.get()})
        if (t)
            t->ClearFields();
    if (showProgress)
        _messagewindow_settext("Searching...");
    // BeforeSearch belongs to statements built here; one handed to SearchWithStatement goes out
    // without it.
    if (!statementGiven || statement.empty()) {
        BeforeSearch();
        SqlStatement built = BuildQuery();
        statement = built.text;
        statementParams = built.params;
    }
    if (mirror) {
        // When appending, the access object keeps its earlier result rows and the new ones follow
        // them, so the resultRow of older entries still fits. Column 0 of a result must be the
        // record address, which SelectClause has to put first.
        const size_t stored = appending ? access.rows.size() : 0;
        if (access.QueryBound(statement.c_str(), statementParams, appending ? 1 : 0)) {
            for (size_t r = stored; r < access.rows.size(); ++r) {
                const long address = std::atol(access.GetCell(static_cast<int>(r), 0));
                records.push_back({address, 0, static_cast<int>(r)});
            }
        }
    } else {
        serverRows.clear();
        commandConnection().RunServerSql(serverRows, statement.c_str());
        for (size_t i = 1; i < serverRows.size(); ++i) {
            const std::string& line = serverRows[i];
            const long address = std::atol(line.substr(0, line.find(',')).c_str());
            if (address != 0)
                records.push_back({address, 0, static_cast<int>(i)});
        }
    }
    if (showProgress)
        _messagewindow_settext("Displaying...");
    // The hook sees records filled but no rows made from them yet, so what it changes there still
    // shows in the list.
    AfterQuery();
    for (CQOR_CtreeDB* t : {mainTable.get(), secondTable.get()})
        if (t)
            t->ClearFields();
    if (appending) {
        AppendRows(static_cast<int>(before), insertPosition);
    } else if (records.size() >= static_cast<size_t>(kOnDemandRecords) && mainTable) {
        // Rows after the first kFirstShownRecords are placeholders without stored text, so a
        // header sort would have nothing to compare. A search without main table is filled at once
        // whatever its size, because placeholders need a record to read.
        m_list->EnableHeaderSort(false);
        FillRows(true);
    } else {
        m_list->EnableHeaderSort(true);
        FillRows(false);
    }
    if (records.empty())
        ShowMessageRow(true);
    m_list->setUpdatesEnabled(true);
    m_list->viewport()->update();
    if (showProgress)
        _messagewindow_settext("");
    AfterSearch();
}

// busy stays set until the end because emptying a filter can call OnRangeChanged or
// OnComboChanged, which would otherwise start a search for each filter while the rest still hold
// old values. ResetFilter and AfterReset run under it too.
void CSqlSearchDlg::ResetFilters(int keepRows, int refocus) {
    busy = 1;
    if (!keepRows) {
        m_list->DeleteRows(RPT_ALL);
        records.clear();
    }
    for (const Filter& f : m_filters) {
        if (f.input)
            f.input->SetValue("");
        if (f.range)
            f.range->setCurrentIndex(-1);
        ResetFilter(f.side, f.field, f.window);
    }
    AfterReset(keepRows);
    if (refocus)
        FocusFilters();
    busy = 0;
}

// Enter starts a search only in dialogs that search on each change; in the others the user presses
// the search button. The two handlers below follow the same rule.
void CSqlSearchDlg::OnFilterEnter(CQOR_Input*) {
    if (searchOnChange && !busy)
        RunSearch(1, -1);
}

void CSqlSearchDlg::OnComboChanged() {
    if (searchOnChange && !busy)
        RunSearch(1, -1);
}

void CSqlSearchDlg::OnRangeChanged() {
    if (searchOnChange && !busy)
        RunSearch(1, -1);
}

// Reached with Down from a top-bar filter. The old selection is taken away first, so that row 0 is
// the selected one.
void CSqlSearchDlg::FocusFirstRow() {
    if (m_list->GetRowCount() == 0)
        return;
    m_list->SetRowsState(RPT_ALL, RPT_DESELECT);
    m_list->SetRowState(0, RPT_SELECT | RPT_FOCUS);
    m_list->setFocus();
}

// Columns and rows.

int CSqlSearchDlg::AddColumn(int side, int field, const char* caption, int type, int width) {
    // For a field of the two files, an empty caption, a type of -1 and a width of -1 are filled in
    // from the field table, and an unknown field gives -1 without a column. Mirror and computed
    // columns must bring their own values.
    std::string title = caption ? caption : "";
    if ((side == SideMain || side == SideSecond) && field != 0) {
        const FieldDef* entry = FieldEntry(side, field);
        if (!entry)
            return -1;
        if (title.empty())
            title = entry->name;
        if (type == -1)
            type = entry->type;
        // Dates get 8 characters whatever length the field is stored with.
        if (width == -1)
            width = entry->type == 'G' ? 8 : entry->length;
    }
    // A shown column is never narrower than its title.
    if (width > 0)
        width = std::max(width, static_cast<int>(title.size()) + 2);
    // A width of 5 under an eight-letter title has become 10 by now, while 0 has stayed 0. A type
    // or width still at -1 turns into '@' and 0.
    const int column = m_list->AddColumn({title, type == -1 ? '@' : type, std::max(width, 0), {}});
    if (column >= 0) {
        m_list->SetColumnData(column, columnIdentifier(side, field));
        if (static_cast<int>(m_columnIds.size()) <= column)
            m_columnIds.resize(static_cast<size_t>(column) + 1);
        // m_columnIds repeats the list's column data by column number; ShowRow, OnDemandText and
        // FindColumn work from it, so a column must be added through this method.
        m_columnIds[static_cast<size_t>(column)] = columnIdentifier(side, field);
    }
    return column;
}

// Identifier 0 is never found, because the message column and the spacer share it.
int CSqlSearchDlg::FindColumn(int side, int field) const {
    const long long id = columnIdentifier(side, field);
    for (size_t c = 0; c < m_columnIds.size(); ++c)
        if (m_columnIds[c] == id && id != 0)
            return static_cast<int>(c);
    return -1;
}

void CSqlSearchDlg::MarkColumn(int side, int field) {
    const int column = FindColumn(side, field);
    if (column < 0)
        return;
    m_list->setClickableColumns(1);
    m_list->setColumnFlags(column, 1);
}

// The dialog's own filters come first, which gives them the lowest indexes and so the top bar, and
// lets them win over configured ones for the same field. Columns run from the message column
// through the dialog's own and the configured ones to the spacer.
void CSqlSearchDlg::BuildFiltersAndColumns() {
    if (!m_list)
        CreateControls();
    AddFilters();
    if (filtersFromConfig || columnsFromConfig)
        ReadSearchConfig();
    if (mirror && filtersFromConfig) {
        for (const SqlSearchConfigEntry& e : searchConfig.filters) {
            // FindFilter is what keeps a field from getting a second filter, as AddFilter itself
            // does not look for one.
            if (e.field == 0 || e.field == 99 || e.field == 199 || FindFilter(e.side, e.field) >= 0 ||
                !AllowConfigFilter(e.side, e.field))
                continue;
            AddFilter(e.side, e.field, e.caption.c_str(), -1, -1, nullptr);
        }
    }
    AddColumn(SideMain, 0, "", '@', 0);
    AddColumns();
    if (columnsFromConfig) {
        for (const SqlSearchConfigEntry& e : searchConfig.columns) {
            // A configured width of 0 means the column is not wanted, so it is not even added as a
            // hidden one.
            if (e.width == 0 || !AllowConfigColumn(e.side, e.field))
                continue;
            AddColumn(e.side, e.field, e.caption.c_str(), e.type, e.width);
        }
    }
    AfterColumns();
    if (!lookupMode || wideSpacer) {
        const int spacer = AddColumn(SideMain, 0, " ", '@', 3);
        m_list->setClickableColumns(1);
        m_list->setColumnFlags(spacer, 7);
    }
}

// Loads the record for the cells. True without a main table, as there is nothing to read then;
// false for address 0 and for a record that is gone or not valid. The fields are cleared first, so
// a failed read leaves no values of the previous record behind.
bool CSqlSearchDlg::ReadMainRecord(long address) {
    if (!mainTable)
        return true;
    ++recordReads;
    mainTable->ClearFields();
    if (address == 0)
        return false;
    // A record gone since the search no longer reads.
    std::vector<char> probe(static_cast<size_t>(std::max(GETFIL(mainFile, 0), 1L)) + 1);
    if (READREC(mainFile, address, probe.data()) != 0)
        return false;
    // The raw read only answered whether the record is there; the table object now reads it again
    // into its fields.
    mainTable->SetRecordAddress(address);
    mainTable->ReadRecord(1);
    return mainTable->IsValidRecord(false);
}

// Mirror columns take their text from the query's result row, the files' columns from the record
// now loaded in the table object. The caller must therefore have loaded this row's records before
// asking. FormatCell has the last word on the text.
std::string CSqlSearchDlg::GetCellText(int identifier, int row, int column) {
    int side = 0, field = 0;
    decodeIdentifier(identifier, side, field);
    // Without records, row 0 is the message row, whose text ShowMessageRow writes itself.
    if (records.empty() && row == 0)
        return "";
    std::string text;
    if (side == SideComputed) {
        FormatCell(text, nullptr, side, field, row, column);
        return text;
    }
    if (side == SideMirror) {
        if (mirror && row >= 0 && row < static_cast<int>(records.size()))
            text = access.GetCell(records[static_cast<size_t>(row)].resultRow, field);
        FormatCell(text, nullptr, side, field, row, column);
        return text;
    }
    CQOR_CtreeDB* table = TableObject(side);
    if (side == SideMain && field == 0)
        return "";
    if (!table)
        return "";
    if (field == 0 || field > table->FieldCount())
        return num_printf("Bad field %d", field);
    text = table->GetField(field);
    const FieldDef* entry = FieldEntry(side, field);
    const int type = entry ? entry->type : '@';
    // The field's type decides the display: A loses its leading zeros, a B or C value of zero
    // leaves the cell empty while 0.01 stays, and G is turned into the shown date form.
    if (type == 'A')
        text = type_dropLeadingZeros(text);
    else if ((type == 'B' || type == 'C') && std::fabs(num_parse(text)) <= 0.00001)
        text.clear();
    else if (type == 'G')
        text = type_dateDisplay(text);
    FormatCell(text, table, side, field, row, column);
    return text;
}

// A negative row appends a new one and gives it the key; an existing row keeps its key and only
// its cells are written again. The records must be loaded already.
void CSqlSearchDlg::ShowRow(int key, int row) {
    const bool existing = row >= 0;
    if (!existing) {
        row = m_list->InsertRow(m_list->GetRowCount(), "");
        m_list->SetRowKey(row, key);
    }
    BeforeRow(row, existing);
    for (int c = 0; c < m_list->GetColumnCount(); ++c)
        m_list->SetCellText(row, c,
                            GetCellText(static_cast<int>(m_columnIds[static_cast<size_t>(c)]), row, c).c_str());
    AfterRow(row, existing);
}

// Loads the row's records and writes its cells again. The row number serves as index into records,
// so the row must already stand at its entry's place. If the main record is gone, the row stays
// and its fields show empty.
void CSqlSearchDlg::ShowRowOfItem(int row) {
    if (row < 0 || row >= static_cast<int>(records.size()))
        return;
    RecordEntry& entry = records[static_cast<size_t>(row)];
    ReadMainRecord(entry.address);
    if (secondTable) {
        entry.secondAddress = FindSecondRecord(secondIndex, mainTable.get());
        if (entry.secondAddress) {
            secondTable->SetRecordAddress(entry.secondAddress);
            secondTable->ReadRecord(1);
        }
    }
    ShowRow(m_list->GetRowKey(row), row);
}

void CSqlSearchDlg::AppendRows(int firstRecord, int rowPosition) {
    // The records stand in the rows' order: the new ones move to where their rows go.
    const size_t first = std::min(static_cast<size_t>(std::max(firstRecord, 0)), records.size());
    // A position behind the old entries is cut back to their end. With 10 old entries, 3 new ones
    // and position 4, the new ones move to 4 to 6 and the old 4 to 9 become 7 to 12.
    const size_t at = std::min(static_cast<size_t>(std::max(rowPosition, 0)), first);
    std::rotate(records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(first), records.end());
    const size_t added = records.size() - first;
    // Rows go in from the lowest up, so each new row has the number of its entry at the moment
    // ShowRowOfItem looks it up.
    for (size_t i = at; i < at + added; ++i) {
        const int row = m_list->InsertRow(static_cast<int>(i), "");
        const RecordEntry& e = records[i];
        m_list->SetRowKey(row, mainTable ? static_cast<int>(e.address) : e.resultRow);
        ShowRowOfItem(row);
    }
}

// Reads and shows each hit, or on demand only the first kFirstShownRecords, the rest becoming
// placeholders. i moves on only when an entry stays: erasing one brings the next to the same
// index, and the reference e must not be used after that.
void CSqlSearchDlg::FillRows(bool onDemand) {
    m_onDemand = onDemand;
    size_t i = 0;
    while (i < records.size()) {
        RecordEntry& e = records[i];
        if (onDemand && i >= static_cast<size_t>(kFirstShownRecords)) {
            // Passed once, at the first placeholder: the finished rows are painted before the rest
            // is inserted, so the user sees hits early. Then painting goes off again, as RunSearch
            // expects, and the callback is set before any cell can need it.
            if (i == static_cast<size_t>(kFirstShownRecords)) {
                m_list->setUpdatesEnabled(true);
                m_list->viewport()->repaint();
                m_list->setUpdatesEnabled(false);
                m_list->setTextCallback([this](int row, int column) { return OnDemandText(row, column); });
            }
            const int row = m_list->InsertRowWithImage(m_list->GetRowCount(), 0);
            // Every cell of a placeholder row is asked for when it is shown.
            if (row >= 0) {
                auto& cells = m_list->reportModel()->row(row).cells;
                for (auto& cell : cells)
                    cell.callbackText = true;
            }
            ++i;
            continue;
        }
        for (CQOR_CtreeDB* t : {mainTable.get(), secondTable.get()})
            if (t)
                t->ClearFields();
        // Rejected or unreadable hits lose their entry before a row is made, so rows and entries
        // stay level.
        if (mainTable && (!ReadMainRecord(e.address) || RejectRecord(0))) {
            records.erase(records.begin() + static_cast<long>(i));
            continue;
        }
        if (secondTable) {
            e.secondAddress = FindSecondRecord(secondIndex, mainTable.get());
            if (e.secondAddress) {
                secondTable->SetRecordAddress(e.secondAddress);
                secondTable->ReadRecord(1);
            }
        }
        // The second question is put on the server route only; with the mirror the row is shown
        // without it.
        if (mirror || !RejectRecord(1)) {
            ShowRow(mainTable ? static_cast<int>(e.address) : e.resultRow, -1);
            ++i;
        } else {
            records.erase(records.begin() + static_cast<long>(i));
        }
    }
}

// Asked by the list cell by cell. The record is read when the row changes, and m_loadedRow and
// m_loadedValid serve the row's other cells from that read. Whatever moves rows must set
// m_loadedRow back to -1, or a cell could show another row's record.
std::string CSqlSearchDlg::OnDemandText(int row, int column) {
    if (!mainTable || row < 0 || row >= static_cast<int>(records.size()) ||
        column >= static_cast<int>(m_columnIds.size()))
        return "";
    if (row != m_loadedRow) {
        m_loadedRow = row;
        RecordEntry& e = records[static_cast<size_t>(row)];
        m_loadedValid = ReadMainRecord(e.address) && !RejectRecord(0);
        if (!m_loadedValid) {
            // The row goes once the list has finished asking; the one below moves up.
            m_deadRows.push_back(row);
            if (!m_dropQueued) {
                m_dropQueued = true;
                QTimer::singleShot(0, this, [this] { DropDeadRows(); });
            }
        } else if (secondTable) {
            // The address found is kept in the entry, so showing the row again needs no second
            // index search; a row without partner is looked up anew.
            if (!e.secondAddress)
                e.secondAddress = FindSecondRecord(secondIndex, mainTable.get());
            if (e.secondAddress) {
                secondTable->SetRecordAddress(e.secondAddress);
                secondTable->ReadRecord(1);
            }
        }
    }
    if (!m_loadedValid)
        return "";
    return GetCellText(static_cast<int>(m_columnIds[static_cast<size_t>(column)]), row, column);
}

// Rows can be noted twice, when another row was loaded in between, so doubles go first. Removal
// runs from the highest number down: with rows 3 and 8, taking 3 first would turn 8 into 7. The
// loaded row is forgotten because the numbers have shifted.
void CSqlSearchDlg::DropDeadRows() {
    m_dropQueued = false;
    std::sort(m_deadRows.begin(), m_deadRows.end());
    m_deadRows.erase(std::unique(m_deadRows.begin(), m_deadRows.end()), m_deadRows.end());
    for (auto it = m_deadRows.rbegin(); it != m_deadRows.rend(); ++it) {
        const int row = *it;
        if (row >= static_cast<int>(records.size()))
            continue;
        records.erase(records.begin() + row);
        m_list->DeleteRow(row, false);
    }
    m_deadRows.clear();
    m_loadedRow = -1;
    if (records.empty())
        ShowMessageRow(true);
}

// Adds a row that has no entry in records. This works because it is called only while records is
// empty, and the row lookups check their number against the size of records.
void CSqlSearchDlg::ShowMessageRow(bool noResults) {
    const int row = m_list->InsertRow(m_list->GetRowCount(), "");
    m_list->SetRowKey(row, 0);
    const int column = MessageColumn();
    m_list->SetCellText(row, column, (noResults ? NoResultsText() : std::string(kTypeCriteria)).c_str());
    m_list->SetCellTextColor(row, column, kMessageGrey, false);
    // The message is wider than one column: it takes the row from its column on.
    if (m_list->GetColumnCount() - column > 1)
        m_list->setSpan(row, column, 1, m_list->GetColumnCount() - column);
}

void CSqlSearchDlg::SetupDetailsList() {
    m_details->setFont(m_font);
    // Room for the longest field name in bold ("Colour Number").
    m_details->AddColumn({"Key", '@', 17, {}});
    m_details->AddColumn({"Value", '@', 25, {}});
    m_details->keyValueMode = 1;
    m_details->autoColumns = 0;
}

void CSqlSearchDlg::SetButtonIcon(QPushButton* button, const char* iconFile, bool iconOnly) {
    if (!button || !iconFile || !*iconFile)
        return;
    const QIcon icon = res_loadIcon(iconFile, 16);
    button->setIcon(icon);
    // Without its picture the button keeps its caption.
    if (iconOnly && !icon.isNull()) {
        button->setText("");
        button->adjustSize();
    }
}

// The layout comes first because it makes the panel's filters visible; the focus then goes to the
// first filter after those of the top bar.
void CSqlSearchDlg::ToggleFilterPanel() {
    filterPanelShown = !filterPanelShown;
    LayoutControls();
    if (filterPanelShown) {
        const size_t first = static_cast<size_t>(std::max(0, TopBarFilterCount()));
        if (first < m_filters.size())
            m_filters[first].window->setFocus();
    }
}

// A resize can arrive before CreateControls has run, when there is nothing to place yet.
void CSqlSearchDlg::resizeEvent(QResizeEvent* event) {
    CQOR_Dialog::resizeEvent(event);
    if (m_list)
        LayoutControls();
}

// Places everything from the window's size, the style bits and the panel's state, so it can be run
// again after any change of these. The filters come first, since x then tells the buttons where
// the top row goes on.
void CSqlSearchDlg::LayoutControls() {
    const QRect client = rect();
    const QRect work = client.adjusted(margins[0], margins[1], -margins[2], -margins[3]);
    // The list starts 60 below the margin to leave room for the top row, 18 with the buttons in
    // the panel and 0 with bit 0x40. The 1 added to right() and bottom() is needed because QRect
    // names the last pixel inside: 799 for a width of 800.
    const int listTop = work.top() + ((buttonStyle & 0x40) ? 0 : (buttonStyle & 0x20) ? 18 : 60);
    int listBottom = work.bottom() + 1 - (lookupMode ? 0 : 23);
    int listRight = work.right() + 1 - (filterPanelShown ? kPanelWidth : 0);
    const int topCount = std::min<int>(TopBarFilterCount(), static_cast<int>(m_filters.size()));
    int x = client.left() + 25;
    const int y = client.top() + 28;
    for (int i = 0; i < static_cast<int>(m_filters.size()); ++i) {
        Filter& f = m_filters[static_cast<size_t>(i)];
        // An input that gave way to a choice list stays hidden behind it.
        QWidget* shown = f.window;
        if (f.input && f.input->GetComboBox()) {
            f.input->hide();
            shown = f.input->GetComboBox();
        }
        if (i < topCount) {
            shown->setGeometry(x, y, f.width, 24);
            shown->show();
            f.caption->move(x, y - 17);
            f.caption->show();
            // The first filter starts at 25; with a width of 100 the next starts at 126.
            x += f.width + 1;
        } else {
            // Panel filters stand 45 apart: with two filters in the top bar, the one with index 4
            // stands 90 below the panel's first.
            const int panelLeft = listRight + 10;
            const int top = listTop + ((buttonStyle & 0x40) ? 20 : 15) + (i - topCount) * 45;
            shown->setGeometry(panelLeft, top, kPanelWidth - 20, 24);
            f.caption->move(panelLeft, top - 17);
            shown->setVisible(filterPanelShown != 0);
            f.caption->setVisible(filterPanelShown != 0);
        }
    }
    if (topCount > 0)
        x -= 1; // the buttons stand 5 from the last filter, not 1 + 5
    const bool inPanel = buttonStyle & 0x20;
    // An icon-only button that kept a caption too long for an icon's width (its picture is
    // missing) keeps a caption's width.
    auto iconWide = [](const QPushButton* b) {
        return b->text().isEmpty() || b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + 8 <= 18;
    };
    // Each button placed moves x on by its width and a gap of 5; one that was not created leaves
    // no gap.
    auto place = [&](QPushButton* b, int width, int iconOnlyBit) {
        if (!b)
            return;
        const int w = (buttonStyle & iconOnlyBit) && iconWide(b) ? 18 : width;
        b->setGeometry(x + 5, y, w, 24);
        x += 5 + w;
    };
    if (!inPanel) {
        place(m_search, 80, 1);
        place(m_reset, 65, 2);
        // Bit 0x10 puts these two at the window's right edge, filled from the right: the menu
        // button outermost, the filter button left of it.
        if (buttonStyle & 0x10) {
            int right = client.right() + 1;
            for (QPushButton* b : {m_menuButton, m_filterButton}) {
                if (!b)
                    continue;
                const int w = (buttonStyle & (b == m_menuButton ? 8 : 4)) && iconWide(b) ? 18 : 65;
                right -= w + 5;
                b->setGeometry(right, y, w, 24);
            }
        } else {
            place(m_filterButton, 65, 4);
            place(m_menuButton, 65, 8);
        }
        // The window is never narrower than its top row: filters and buttons all show.
        int needed = x + 5 + margins[2];
        if (buttonStyle & 0x10)
            for (QPushButton* b : {m_menuButton, m_filterButton})
                if (b && !b->isHidden())
                    needed += b->width() + 5;
        // Raising the minimum can resize the window and so run this method again; the test ends
        // that, because the minimum then already suffices.
        if (minimumWidth() < needed)
            setMinimumWidth(needed);
    } else {
        // The buttons go below the panel's filters: three of them take 135, so the first button
        // stands 150 below the list's top and the next ones 30 further each.
        int below = listTop + 15 + std::max(0, static_cast<int>(m_filters.size()) - topCount) * 45;
        for (QPushButton* b : {m_search, m_reset, m_menuButton}) {
            if (!b)
                continue;
            b->setGeometry(listRight + 10, below, kPanelWidth - 20, 24);
            // The panel's buttons show with its filters: without it they stand outside the window.
            b->setVisible(filterPanelShown != 0);
            below += 30;
        }
        if (m_filterButton)
            m_filterButton->setGeometry(client.right() + 1 - 65, client.top(), 65, 18);
    }
    // Stands after the other placements because it replaces whatever place they gave the filter
    // button.
    if ((buttonStyle & 0x40) && m_filterButton)
        m_filterButton->setGeometry(listRight - 65, listBottom, 65, 18);
    if (m_details) {
        // List and details share the width: with listRight at 800 the details start at 401, and
        // the list ends 2 pixels before them.
        const int detailsLeft = listRight / 2 + 1;
        m_list->setGeometry(work.left(), listTop, detailsLeft - work.left() - 2, listBottom - listTop);
        m_details->setGeometry(detailsLeft, listTop, work.right() + 1 - 2 - detailsLeft, listBottom - listTop);
    } else {
        m_list->setGeometry(work.left(), listTop, listRight - work.left(), listBottom - listTop);
    }
}

// The options menu.

int CSqlSearchDlg::AddMenuItem(const char* text) {
    // The number comes from the count of entries so far. The reset entry is already there, so the
    // first one added gets PopupFirst + 1. Beyond PopupLast nothing is added and -1 is returned.
    const int command = PopupFirst + static_cast<int>(m_menu->actions().size());
    if (command > PopupLast)
        return -1;
    m_menu->addAction(QString::fromLocal8Bit(text ? text : ""))->setData(command);
    return command;
}

// Built anew at each opening, so AddMenuItems can offer what fits at that moment. The actions are
// connected after the hook has run, which takes in its entries too. popup() returns at once; the
// choice arrives later in OnMenuCommand.
void CSqlSearchDlg::ShowOptionsMenu() {
    m_menu->clear();
    QAction* reset = m_menu->addAction("<Reset>");
    reset->setData(PopupFirst);
    AddMenuItems(PopupFirst + 1);
    for (QAction* a : m_menu->actions())
        connect(a, &QAction::triggered, this, [this, a] { OnMenuCommand(a->data().toInt()); });
    m_menu->popup(QCursor::pos());
}

// The filters are reset before MenuChosen, or the reset would wipe out what the choice has just
// set. The reset entry ends there, with an empty list and no search.
void CSqlSearchDlg::OnMenuCommand(int command) {
    if (command < PopupFirst || command > PopupLast)
        return;
    ResetFilters(0, 1);
    if (command == PopupFirst)
        return;
    MenuChosen(command - PopupFirst);
    RunSearch(1, -1);
}
