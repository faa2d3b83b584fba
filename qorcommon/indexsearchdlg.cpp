/*
 * Shows the modal search dialog and offers the C functions through which other modules set it up
 * and run it. Callers first initialise a type, which fills the shared state, then may set options
 * and presets, and finally show the dialog and receive the chosen key as text. The order matters,
 * because initialising replaces the definition and with it any presets. The dialog builds its
 * inputs and list from that state, hands the typed texts to CIndexSearch, and turns the returned
 * rows into list lines that carry their record address in a hidden column.
 */
#include "indexsearchdlg.h"

#include "ansitext.h"
#include "exportframe.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CIndexSearchDlg::CIndexSearchDlg(QWidget* owner)
    : QDialog(owner), state_(indexsearch_state()), search_(indexsearch_state()) {
    setObjectName("CIndexSearchDlg");
    common_sessionSetUp(SetUpControlFile | SetUpTheme);
    timer_ = new QTimer(this);
    // One single-shot timer serves both the search on opening and the type-ahead delay. Starting
    // it again replaces a pending run, so searches do not pile up.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CIndexSearchDlg::runSearch);
    resize(800, 570);
    // Without a defined type the constructor stops before the list exists. runSearch tests the
    // same flag before it touches the list.
    if (!state_.defined) {
        msg_box("Search type not set");
        return;
    }
    const SearchTypeDef& d = state_.def;
    int& options = state_.options;
    // SearchNoButton may be added below for this dialog alone; working on a copy keeps it out of
    // the shared options.
    int localOptions = options;
    const bool hidden = options & SearchFieldsHidden;
    QFont font("Tahoma");
    font.setPixelSize(13);
    int widest = 0;
    bool presetShown = false;
    bool allTypeAhead = !d.fields.empty();
    int y = 35;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const SearchFieldDef& f = d.fields[i];
        auto* input = new CQOR_Input(this);
        input->CreateInput(f.type, f.width, 0x40, this, 6000 + static_cast<int>(i), &font, 0, nullptr);
        input->setObjectName(QString("search%1").arg(i));
        // Allows 15 pixels per character with a minimum of 20, so a width of 5 gives 75 and a
        // width of 1 gives 20.
        const int width = std::max(20, 15 * f.width);
        // Hidden inputs are still created, because runSearch takes its texts, presets included,
        // from the input controls.
        if (hidden) {
            input->setGeometry(120, y, 1, 1);
            input->hide();
        } else {
            input->setGeometry(120, y, width, 28);
            auto* caption = new QLabel(ui_fromAnsi(f.title), this);
            caption->setGeometry(20, y, 95, 28);
        }
        widest = std::max(widest, width);
        const std::string preset = indexsearch_shownPreset(f.preset);
        if (!preset.empty()) {
            // The preset is set before the change callback is attached below, so filling it in
            // does not start a type-ahead search.
            input->SetValue(preset);
            presetShown = true;
            if (options & SearchDisablePreset)
                input->setEnabled(false);
        } else if (options & SearchDisableEmpty) {
            input->setEnabled(false);
        }
        if (f.matchColumn == -1)
            input->SetChangeCallback([this](CQOR_Input* changed) { typeAheadChanged(changed); });
        else
            allTypeAhead = false;
        inputs_.push_back(input);
        y += 30;
    }
    // The button is dropped when there is nothing to fill in or when each field searches while the
    // user types. One field that is not type-ahead is enough to keep it.
    if (d.fields.empty() || allTypeAhead)
        localOptions |= SearchNoButton;

    list_ = new CReportCtrl(this);
    list_->setObjectName("5003");
    // Column 0 holds the record address and is hidden further down. The type's own columns
    // therefore start at 1, and takeSelection reads column 0 to learn which record was chosen.
    CReportColumnDef drn;
    drn.title = "DRN";
    drn.width = 0;
    list_->AddColumn(drn);
    int columnsWidth = 0;
    for (const SearchColumnDef& c : d.columns) {
        CReportColumnDef def;
        def.title = c.title;
        def.type = c.type;
        def.width = c.width;
        list_->AddColumn(def);
        columnsWidth += 11 * c.width;
    }
    list_->EnableHeaderSort(true);
    list_->SetRowHeight(23);
    list_setExplorerStyle(list_);
    list_->setColumnHidden(0, true);

    const QString title = "Search " + ui_fromAnsi(d.title);
    setWindowTitle(title);
    const int inputsHeight = static_cast<int>(d.fields.size()) * 32;
    frame_ = new QGroupBox(title, this);
    frame_->setObjectName("5005");
    // One field needs 32 + 55 = 87 pixels with the button, and 52 without it.
    const int frameHeight = inputsHeight + 55 - ((localOptions & SearchNoButton) ? 35 : 0);
    frame_->setGeometry(1, 20, widest + 135, frameHeight);
    frame_->lower();
    searchButton_ = new QPushButton("&Search", this);
    searchButton_->setObjectName("search");
    searchButton_->setAutoDefault(false);
    searchButton_->setGeometry(1 + (widest + 135 - 90) / 2, 20 + frameHeight - 35, 90, 30);
    searchButton_->setVisible(!(localOptions & SearchNoButton));
    connect(searchButton_, &QPushButton::clicked, this, &CIndexSearchDlg::runSearch);

    // The list takes the larger of the two needs. For GL accounts the input side asks for 300 +
    // 140 = 440 and the columns for 11 * 31 + 30 = 371, so it becomes 440 wide.
    const int listWidth = std::max(widest + 140, columnsWidth + 30);
    const int listTop = (localOptions & SearchListOnTop) ? 28 : 20 + frameHeight + 1;
    list_->setGeometry(0, listTop, listWidth, 450);
    list_->FitColumnsToClient(1, 0);
    auto* caption = new QLabel("*  Double-Click Line To Select  *", this);
    caption->setObjectName("5007");
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, listTop + 452, listWidth, 20);
    resize(listWidth, listTop + 450 + (hidden ? 50 : 100));
    // The list stays disabled until a search has delivered rows.
    list_->setEnabled(false);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { takeSelection(); });
    connect(list_, &CReportCtrl::notifyParent, this, [this](int message, long long, long long) {
        if (message == RPT_ENTER)
            takeSelection();
    });
    if (!inputs_.empty() && !hidden)
        inputs_[0]->setFocus();
    // The last type-ahead text of an earlier dialog starts nothing here.
    lastTypeAhead_.clear();
    // Hidden fields start the search even without a preset. Going through the timer lets the
    // constructor finish first, as the search runs only once the event loop handles the timeout.
    if (((options & SearchOnOpenWithPreset) && (presetShown || hidden)) || (options & SearchOnOpen))
        timer_->start(100);
}

// A notification with unchanged text is ignored. Each real change restarts the 300 ms wait, so the
// search runs after a pause in typing and not once per letter.
void CIndexSearchDlg::typeAheadChanged(CQOR_Input* input) {
    const std::string text = input->GetValueStr();
    if (text == lastTypeAhead_)
        return;
    lastTypeAhead_ = text;
    timer_->start(300);
}

void CIndexSearchDlg::runSearch() {
    // Cancels a pending timer run, so that pressing the button just after typing does not search
    // twice.
    timer_->stop();
    if (!state_.defined)
        return;
    std::vector<std::string> texts;
    for (CQOR_Input* input : inputs_)
        texts.push_back(input->IsEmpty(0) ? std::string() : input->GetValueStr());
    list_->DeleteRows(RPT_ALL);
    list_->setUpdatesEnabled(false);
    // Decides only whether the wait message appears. Whether the collected addresses are really
    // reused is settled inside search.
    const bool refining = !search_.collected().empty() && !state_.def.fields.empty() &&
                          state_.def.fields[0].matchColumn == -1;
    if (!refining)
        _messagewindow_settext("Searching... Please Wait");
    std::vector<SearchRow> rows;
    const CIndexSearch::Outcome outcome = search_.search(texts, rows);
    if (!refining)
        _messagewindow_settext("");
    if (outcome == CIndexSearch::NothingFilled) {
        // Updates were switched off above, so this early return has to switch them on again or the
        // list would stop repainting.
        list_->setUpdatesEnabled(true);
        msg_box("Please fill out a search field");
        return;
    }
    for (const SearchRow& r : rows) {
        const int row = list_->InsertRow(-1, std::to_string(r.address).c_str());
        for (size_t c = 0; c < r.cells.size(); ++c) {
            if (r.marked && c == 0)
                list_->SetItemTextRaw(row, 1, "");
            else
                list_->SetCellText(row, static_cast<int>(c) + 1, r.cells[c].c_str());
        }
        // The upper bound is inclusive because the address column comes before the cells: two
        // cells mean columns 0 to 2.
        if (r.marked)
            for (int c = 0; c <= static_cast<int>(r.cells.size()); ++c)
                list_->SetCellBackColor(row, c, kSearchMarkedColour, false);
    }
    if (!rows.empty()) {
        list_->setEnabled(true);
        list_->FitColumnsToClient(1, 0);
    }
    list_->setUpdatesEnabled(true);
}

// Takes the first selected row and does nothing if none is selected. The dialog is accepted even
// when resultFor returns an empty text.
void CIndexSearchDlg::takeSelection() {
    const int row = list_->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        return;
    const long address = std::strtol(list_->GetItemText(row, 0).c_str(), nullptr, 10);
    result_ = search_.resultFor(address);
    accept();
}

extern "C" {

// Null texts become empty, and longer ones are cut to 11 characters, or 255 for the path. Returns
// the type, or 0 when it is out of range, in which case the earlier definition is cleared too.
// Options set before are not touched.
int qorsearch_Initialize(int type, const char* product, const char* client, const char* dataPath) {
    IndexSearchState& s = indexsearch_state();
    s.type = type;
    s.product = std::string(product ? product : "").substr(0, 11);
    s.client = std::string(client ? client : "").substr(0, 11);
    s.dataPath = std::string(dataPath ? dataPath : "").substr(0, 255);
    if (type < 1 || type > kSearchTypeMax) {
        s.defined = false;
        s.def = SearchTypeDef{};
        char text[80];
        std::snprintf(text, sizeof text, "Search type not set correctly (T:%d M:%d)", type, kSearchTypeMax);
        msg_box(text);
        return 0;
    }
    s.def = indexsearch_typeDef(type);
    s.defined = true;
    return type;
}

// Returns the stored word with its implied bits, which can differ from the argument: 0x002 comes
// back as 0x0FA.
int qorsearch_SetOptions(int options) {
    indexsearch_state().options = indexsearch_impliedOptions(options);
    return indexsearch_state().options;
}

// Returns the length plus one, so that an accepted empty text gives 1 and stays distinct from the
// 0 of a failure; "SMITH" gives 6. A null text clears the preset. Fields count from 0.
int qorsearch_SetDefaultSearchString(int field, const char* text) {
    IndexSearchState& s = indexsearch_state();
    const int count = static_cast<int>(s.def.fields.size());
    if (field < 0 || field >= count) {
        char message[120];
        std::snprintf(message, sizeof message, "Error: Invalid Search Field Number\nAttempted:%d, Max:%d", field,
                      count - 1);
        msg_box(message);
        return 0;
    }
    const std::string value = text ? text : "";
    if (value.size() > 80) {
        msg_box("Default search string too long");
        return 0;
    }
    s.def.fields[static_cast<size_t>(field)].preset = value;
    return static_cast<int>(value.size()) + 1;
}

// The title must match exactly, including case. Null or an unknown title gives -1.
int qorsearch_FindSearchFieldByName(const char* title) {
    const IndexSearchState& s = indexsearch_state();
    for (size_t i = 0; i < s.def.fields.size(); ++i)
        if (title && s.def.fields[i].title == title)
            return static_cast<int>(i);
    return -1;
}

// The returned pointer refers to the shared state's own text, so callers should copy it before the
// next call changes it. A cancelled dialog gives an empty text.
const char* qorsearch_Showsearch() {
    IndexSearchState& s = indexsearch_state();
    s.result.clear();
    if (!common_haveApplication())
        return s.result.c_str();
    // Remembers whether this call started the ISAM session; only then is it closed below, so a
    // session that was already running is left open.
    const bool started = INTISAM(12, 12, 4) == 0;
    {
        // The inner block destroys the dialog, and with it the search's table and open files,
        // before CLISAM ends the session.
        CIndexSearchDlg dialog(QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            s.result = dialog.result().substr(0, 42);
    }
    if (started)
        CLISAM();
    return s.result.c_str();
}

} // extern "C"
