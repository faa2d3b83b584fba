/*
 * Lets the user pick the salesperson for a sale and hands the number back through a small C
 * interface. The exported functions share one static state: the folder, client and options must be
 * stored before the list is shown, and the answer is left in that state's buffer. In the dialog, a
 * change of selection sets the chosen number and the expected password, and OK tests both before
 * it fills the result.
 */
#include "salespersondlg.h"

#include "ansitext.h"
#include "combobox.h"
#include "datapath.h"
#include "exportframe.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "salespersonlist.h"
#include "text.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// Owned by the salesperson exports: the inventory folder and client, the options word and the
// result buffer the callers read.
struct SalespersonState {
    std::string folder;
    std::string client;
    int options = 0;
    // Holds "All" or a number of up to two characters. Callers get a pointer to this buffer, so
    // the next _qorsalesperson_showlist overwrites what they hold.
    char result[8] = {};
};

SalespersonState& state() {
    static SalespersonState s;
    return s;
}

constexpr const char* kAll = "<All>";

} // namespace

CSalespersonDlg::CSalespersonDlg(QWidget* owner, const std::string& folder, const std::string& client,
                                 int options)
    : QDialog(owner), options_(options), list_(new CSalespersonList) {
    setObjectName("CSalespersonDlg");
    setWindowTitle("Salesperson");
    setFont(QFont("Tahoma", 10));
    combo_ = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    combo_->setObjectName("5017");
    QFont courier("Courier");
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(11);
    combo_->setFont(courier);
    password_ = new CQOR_Input(this);
    password_->CreateInput('@', 20, 0, this, 5016, nullptr, 0, nullptr);
    password_->setObjectName("5016");
    password_->SetPassword(1);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    connect(ok, &QPushButton::clicked, this, &CSalespersonDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Salesperson", this), 0, 0);
    layout->addWidget(combo_, 0, 1);
    layout->addWidget(new QLabel("Password", this), 1, 0);
    layout->addWidget(password_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    list_->Load(folder, client, !(options_ & SalespersonOfferAll));
    combo_->ClearItems(1);
    if (options_ & SalespersonOfferAll)
        combo_->AddItem(kAll, kAll);
    for (const SalespersonEntry& e : list_->entries()) {
        char text[80];
        // The number is padded or cut to two characters, so "7" and "Ann" give "7  - Ann". With a
        // name of 60 the text is 65 characters, which fits the buffer.
        std::snprintf(text, sizeof text, "%-2.2s - %s", e.number.c_str(), e.name.c_str());
        combo_->AddItem(e.number, text);
    }
    combo_->setCurrentIndex(options_ & SalespersonOfferAll ? 0 : -1);
    password_->setEnabled(false);
    // Connected only after the combo is filled and its row set, so filling does not run
    // onSelection. The preselected "<All>" therefore needs the explicit call below.
    connect(combo_, &QComboBox::currentIndexChanged, this, &CSalespersonDlg::onSelection);
    if (options_ & SalespersonOfferAll)
        onSelection();
    combo_->setFocus();
}

// The list is no QObject child, so it is deleted by hand; its destructor wipes the loaded
// passwords.
CSalespersonDlg::~CSalespersonDlg() {
    text_wipe(expected_);
    password_->clear();
    delete list_;
}

// Starts from nothing chosen, so an index of -1 leaves chosen_ empty and accept refuses it. With
// "<All>" in row 0 the entries sit one row lower: row 3 is entry 2. This relies on the combo
// keeping the order in which the entries were added.
void CSalespersonDlg::onSelection() {
    password_->setEnabled(false);
    text_wipe(expected_);
    chosen_.clear();
    int index = combo_->currentIndex();
    if (index < 0)
        return;
    if (options_ & SalespersonOfferAll) {
        if (index == 0) {
            chosen_ = "All";
            return;
        }
        --index;
    }
    const SalespersonEntry& e = list_->entries()[static_cast<size_t>(index)];
    chosen_ = e.number.substr(0, 2);
    expected_ = e.password;
    // The enabled state of the input is also what accept reads to decide whether a password is
    // required.
    if (!expected_.empty() && !(options_ & SalespersonNoPassword)) {
        password_->setEnabled(true);
        password_->setFocus();
    }
}

// The comparison comes first so that both plain copies are wiped on every way out. A refusal
// returns without closing the dialog, and result_ is set only on success.
void CSalespersonDlg::accept() {
    std::string typed = salesperson_comparable(ui_toAnsi(password_->text()));
    std::string expected = salesperson_comparable(expected_);
    const bool differ = typed != expected;
    text_wipe(typed);
    text_wipe(expected);
    if (chosen_.empty()) {
        msg_box("Please Select a Salesperson", "Salesperson", MsgOk);
        return;
    }
    if (password_->isEnabled() && differ) {
        msg_box("Password is Incorrect", "Password", MsgOk);
        password_->setFocus();
        return;
    }
    result_ = chosen_;
    QDialog::accept();
}

extern "C" void _qorsalesperson_initialize(const char* dataPath, const char* client) {
    SalespersonState& s = state();
    s.folder = dataPath ? dataPath : "";
    s.client = client ? client : "";
    common_currentClient() = s.client;
    // The library's other inventory services use the same folder and client.
    if (CommonModuleRow* inv = common_moduleRow(4)) {
        inv->path = s.folder;
        inv->client = s.client;
    }
}

extern "C" int _qorsalesperson_setoptions(int options) {
    state().options = options;
    return options;
}

// The result is emptied first, so a cancel, a missing folder or no application all return "".
extern "C" const char* _qorsalesperson_showlist() {
    SalespersonState& s = state();
    s.result[0] = '\0';
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    if (s.folder.empty()) {
        msg_box("qorsalesperson not initialized");
    } else {
        MKN_SETUP(s.folder.c_str(), s.client.c_str());
        if (common_haveApplication()) {
            CSalespersonDlg dialog(QApplication::activeWindow(), s.folder, s.client, s.options);
            if (dialog.exec() == QDialog::Accepted)
                std::snprintf(s.result, sizeof s.result, "%s", dialog.result().c_str());
        }
    }
    // The kit is closed only if this call started it, and after the dialog is gone.
    if (started)
        CLISAM();
    return s.result;
}
