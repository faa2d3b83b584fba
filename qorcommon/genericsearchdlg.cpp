/*
 * Builds the search dialog and runs it for the three exported searches. Each export goes to
 * genericsearch_run, which opens the kind's files, runs the dialog modally and copies the chosen
 * number into a static buffer. OnSearch collects the inputs, asks the server through
 * CGenericSearch and fills the list; OnSelect takes the number from the hidden first column and
 * closes the dialog. Rows are read from the local files during OnSearch, so those files must stay
 * open as long as the dialog lives.
 */
#include "genericsearchdlg.h"

#include "ansitext.h"
#include "checklistcombo.h"
#include "datapath.h"
#include "exportframe.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "otherfiles.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "syswait.h"
#include "text.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRowSpacing = 23;
constexpr int kLeft = 25;
constexpr int kTop = 25;
constexpr int kCaptionWidth = 120;
constexpr int kInputOffset = 125;
constexpr int kInputWidth = 200;
constexpr const char* kZeroQuantity = "Zero Quantity";
constexpr const char* kInactive = "Inactive";

} // namespace

// inputs_ is filled in the order of the definition's fields, so one index fits both. The start
// text is cut to 15 characters, the same limit OnSelect puts on the result.
CGenericSearchDlg::CGenericSearchDlg(int kind, const std::string& start, QWidget* owner)
    : QDialog(owner), search_(kind), start_(start.substr(0, 15)) {
    setObjectName("CGenericSearchDlg");
    setWindowTitle("Search");
    resize(750, 530);
    const GenericSearchDefinition& d = search_.definition();
    QFont inputFont("Tahoma");
    inputFont.setPixelSize(14);

    const int fieldCount = static_cast<int>(d.fields.size());
    fieldsFrame_ = new QGroupBox(this);
    fieldsFrame_->setObjectName("5045");
    // Three fields take 3 * 23 = 69 pixels: the search button then stands at 25 + 69 + 6 = 100,
    // and the results frame starts at 25 + 69 + 45 = 139 and is 530 - 139 - 45 = 346 high.
    const int fieldsHeight = fieldCount * kRowSpacing;
    fieldsFrame_->setGeometry(kLeft - 12, kTop - 15, kInputOffset + kInputWidth + 24, fieldsHeight + 55);
    fieldsFrame_->lower();
    for (int i = 0; i < fieldCount; ++i) {
        const GenericSearchField& f = d.fields[static_cast<std::size_t>(i)];
        const int y = kTop + i * kRowSpacing;
        auto* caption = new QLabel(ui_fromAnsi(f.title), this);
        caption->setGeometry(kLeft, y, kCaptionWidth, 20);
        auto* input = new CQOR_Input(this);
        input->CreateInput(f.type, f.width, 0, this, 6000 + i, &inputFont, 0, nullptr);
        input->setObjectName(QString("search%1").arg(i));
        input->setGeometry(kLeft + kInputOffset, y, kInputWidth, 22);
        inputs_.push_back(input);
    }
    searchButton_ = new QPushButton("&Search", this);
    searchButton_->setObjectName("5046");
    searchButton_->setAutoDefault(false);
    searchButton_->setGeometry(kLeft + kInputOffset + kInputWidth - 100, kTop + fieldsHeight + 6, 100, 22);
    connect(searchButton_, &QPushButton::clicked, this, &CGenericSearchDlg::OnSearch);

    const int resultsTop = kTop + fieldsHeight + 45;
    resultsFrame_ = new QGroupBox("Results", this);
    resultsFrame_->setObjectName("5047");
    resultsFrame_->setGeometry(5, resultsTop, 740, 530 - resultsTop - 45);
    list_ = new CReportCtrl(resultsFrame_);
    list_->setObjectName("5048");
    list_->ModifyStyle(0, LVS_SINGLESEL);
    list_->SetGridLines(true);
    QFont listFont("Courier New");
    listFont.setPixelSize(11);
    list_->setFont(listFont);
    const int listBottom = resultsFrame_->height() - 34;
    list_->setGeometry(8, 20, resultsFrame_->width() - 16, listBottom - 20);
    // Column 0 carries each row's number for OnSelect and is hidden, so the visible columns start
    // at 1.
    CReportColumnDef hidden;
    hidden.title = "Hidden";
    hidden.width = 0;
    list_->AddColumn(hidden);
    for (const GenericSearchColumn& c : d.columns) {
        if (c.width <= 0)
            continue;
        CReportColumnDef def;
        def.title = c.title;
        def.type = c.type;
        def.width = c.listWidth;
        list_->AddColumn(def);
    }
    list_->setColumnHidden(0, true);
    // The short delay lets the list finish handling the double click before OnSelect closes the
    // dialog; another double click in that time only restarts the timer.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { selectTimer_->start(120); });
    options_ = new CCheckListCombo(resultsFrame_);
    options_->setObjectName("5049");
    options_->setGeometry(resultsFrame_->width() - 208, listBottom + 6, 200, 20);
    // The options appear once the first search is over; a changed tick is read at the next
    // OnSearch.
    options_->hide();
    selectTimer_ = new QTimer(this);
    selectTimer_->setSingleShot(true);
    connect(selectTimer_, &QTimer::timeout, this, &CGenericSearchDlg::OnSelect);

    selectButton_ = new QPushButton("Select", this);
    selectButton_->setObjectName("5050");
    selectButton_->setAutoDefault(false);
    selectButton_->setGeometry(750 / 2 - 125, 530 - 36, 120, 26);
    connect(selectButton_, &QPushButton::clicked, this, &CGenericSearchDlg::OnSelect);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);
    cancel->setGeometry(750 / 2 + 5, 530 - 36, 120, 26);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The combo's caption stays "Show..." whatever is ticked.
    options_->fixedText = 1;
    options_->emptyText = "Show...";
    if (kind == GenericSearchItems) {
        // The preference keeps hideZero, the reverse of the tick: a stored 0, or a text that is no
        // number, ticks the option.
        const int zeroes = std::atoi(prefs_getValue("ITEM_SEARCH_ZEROES"));
        options_->AddItem(kZeroQuantity, "", 0, zeroes == 0 ? 1 : 0, 0);
    }
    options_->AddItem(kInactive, "", 0, 0, 0);
    if (!inputs_.empty())
        inputs_[0]->setFocus();
    const int numberField = search_.numberSearchField();
    if (!start_.empty() && numberField >= 0)
        inputs_[static_cast<std::size_t>(numberField)]->SetValue(start_);
}

void CGenericSearchDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!start_.empty() && !started_) {
        // The flag keeps a later show from searching again. The search is queued rather than
        // called, so that showing the dialog is finished before OnSearch blocks on the server.
        started_ = true;
        QTimer::singleShot(0, this, &CGenericSearchDlg::OnSearch);
    }
}

int CGenericSearchDlg::optionIndex(const char* text) const {
    return options_->findText(text);
}

void CGenericSearchDlg::OnSearch() {
    selectButton_->setEnabled(false);
    const bool items = search_.kind() == GenericSearchItems;
    int hideZero = 0;
    if (items) {
        hideZero = options_->IsChecked(optionIndex(kZeroQuantity)) ? 0 : 1;
        // The choice is saved at each item search, so cancelling the dialog afterwards does not
        // lose it.
        prefs_setValue("ITEM_SEARCH_ZEROES", std::to_string(hideZero).c_str());
    }
    const bool hideInactive = !options_->IsChecked(optionIndex(kInactive));
    list_->DeleteRows(RPT_ALL);
    // Repainting is off while rows are added; both branches below must turn it on again, or the
    // list would stay unpainted.
    list_->setUpdatesEnabled(false);
    showMessage("Searching... Please Wait");
    std::vector<std::string> texts;
    for (CQOR_Input* input : inputs_)
        texts.push_back(input->IsEmpty(0) ? std::string() : input->GetValueStr());
    std::vector<long> addresses;
    const CGenericSearch::Outcome outcome = search_.ask(texts, hideZero, addresses);
    // After the error box the method goes on; what follows looks at addresses alone, not at the
    // outcome.
    if (outcome == CGenericSearch::ServerError) {
        showMessage("");
        msg_box("Searching Error - Contact System Administrator");
    }
    options_->show();
    if (!addresses.empty()) {
        list_->setEnabled(true);
        selectButton_->setEnabled(true);
        for (long address : addresses) {
            GenericSearchRow row;
            if (!search_.listRecord(address, hideInactive, row))
                continue;
            // The number goes into hidden column 0, which is why the cells are shifted by one:
            // cell 0 lands in column 1.
            const int r = list_->InsertRow(-1, row.number.c_str());
            for (std::size_t c = 0; c < row.cells.size(); ++c)
                list_->SetCellText(r, static_cast<int>(c) + 1, row.cells[c].c_str());
        }
        list_->FitColumnsToClient(1, 0);
        list_->setUpdatesEnabled(true);
    } else {
        list_->setUpdatesEnabled(true);
        list_->setEnabled(false);
        showMessage("* No items to display *");
        // Holds the message for a second, as the showMessage call below replaces it at once.
        sys_waitSeconds(1);
    }
    showMessage("");
    ++searches_;
}

void CGenericSearchDlg::showMessage(const char* text) {
    messageTexts_.push_back(text);
    _messagewindow_settext(text);
}

void CGenericSearchDlg::OnSelect() {
    // A single row needs no selection. With several rows and none selected, the dialog stays open
    // after the message.
    int row = list_->GetRowCount() == 1 ? 0 : list_->FindNextRow(RPT_SELECTED, -1);
    if (row < 0) {
        msg_box("Please select one");
        list_->setFocus();
        return;
    }
    result_ = std::string(text_skipLeadingZeros(list_->GetItemText(row, 0).c_str())).substr(0, 15);
    // accept() does nothing in this class, so done() has to close the dialog with the accepted
    // result.
    done(QDialog::Accepted);
}

const char* genericsearch_run(int kind, const char* start) {
    // Owned by the three search exports: the chosen number until the next of them.
    static char result[16];
    result[0] = '\0';
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    if (!common_haveApplication())
        return result;
    // Remembered so that CLISAM at the end runs only when this call's start returned 0.
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    const CommonModuleRow* module = common_moduleRow(kind);
    MKN_SETUP(module->path.c_str(), module->client.c_str());
    std::vector<OtherFileId> files;
    if (kind == GenericSearchCustomers)
        files = {OtherArMast, OtherArExtra};
    else if (kind == GenericSearchVendors)
        files = {OtherApVendor};
    else
        files = {OtherInvMast, OtherInvExtra};
    for (OtherFileId f : files)
        otherFile_open(f);
    std::string chosen;
    {
        // The inner block destroys the dialog before the files it reads are closed.
        CGenericSearchDlg dialog(kind, start ? start : "", QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.result();
    }
    for (OtherFileId f : files)
        otherFile_close(f);
    if (started)
        CLISAM();
    // The 15 characters OnSelect allows and the closing zero just fill the 16 bytes.
    text_copyBounded(result, chosen.c_str(), sizeof result);
    return result;
}

extern "C" {

// A null start counts as empty here and in the two exports below: the dialog then opens without a
// first search.
const char* ar_customerSearch(const char* start) {
    return genericsearch_run(GenericSearchCustomers, start);
}

const char* ap_vendorSearch(const char* start) {
    return genericsearch_run(GenericSearchVendors, start);
}

const char* inv_itemSearch(const char* start) {
    return genericsearch_run(GenericSearchItems, start);
}

} // extern "C"
