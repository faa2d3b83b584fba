/*
 * Builds the settings window of a deposit run and writes the user's changes back. The constructor
 * fills the widgets from the run's settings and keeps, beside each connection input, the text it
 * was given; OnSave compares against that text and puts only changed connection values into the
 * run's settings file. The member list is rebuilt from the ticks and written on each save.
 * Internal accounts alone may change the connection, which OnTypeChanged shows by enabling inputs
 * and OnSave checks again. The payables links and the test mode switch act at once, so Cancel does
 * not undo them.
 */
#include "depositsettingsdlg.h"

#include "banktransfer.h"
#include "consolidateaccountsdlg.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"
#include "setupinf.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <openssl/crypto.h>

#include <sys/stat.h>

#include <cstring>

// OnTest and OnSave compare the whole input with this text, so it has to stay shorter than
// kPasswordLength or setMaxLength would cut it and the match would fail.
const char* const CDepositSettingsDlg::kPasswordPlaceholder = "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f";

namespace {

// Longer than the other inputs: bank servers take passwords past 20 characters, and the stored
// value is the encrypted text, whatever its length.
constexpr int kPasswordLength = 64;

// True for whatever stat can reach, a folder included; any stat error counts as absent.
bool fileExists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

// An empty folder leaves the bare name, relative to the current folder. Both "/a" and "/a/" with
// "b" give "/a/b".
std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// Keeps a reference to the run, which therefore has to outlive the window. Child widgets are owned
// by their Qt parent.
CDepositSettingsDlg::CDepositSettingsDlg(CDepositRun& run, QWidget* parent) : QDialog(parent), m_run(run) {
    setWindowTitle("Settings");
    resize(820, 560);
    CDepositSettings& s = run.settings;

    auto* storesBox = new QGroupBox("Stores", this);
    storesBox->setGeometry(10, 10, 300, 490);
    m_stores = new QTreeWidget(this);
    m_stores->setObjectName("stores");
    m_stores->setHeaderLabels({"Enable", "Store"});
    m_stores->setRootIsDecorated(false);
    m_stores->setGeometry(20, 35, 280, 455);
    // One flag per client, with the client number as the position: "0101" offers clients 1 and 3.
    // Position 0 is never looked at, and kStoreListLength ends the scan at client 499.
    const std::string heads = setupinf_readValue(run.payables() ? "AP" : "PAY", "HEADOFFICEADP");
    for (int i = 1; i < kStoreListLength && i < static_cast<int>(heads.size()); ++i) {
        if (heads[static_cast<size_t>(i)] != '1')
            continue;
        const std::string text = store_clientText(i);
        const std::string file = run.payables() ? inFolder(g_session.apPath, "apname." + text)
                                                : inFolder(g_session.payPath, "payname." + text);
        if (!fileExists(file))
            continue;
        // A throwaway settings object looks up the store name, so the run's own store lists stay
        // untouched. Adding the client as configured is what makes configured[0] the entry to
        // read.
        CDepositSettings probe;
        probe.mode = run.mode;
        probe.storeTable_add(i, true);
        auto* item = new QTreeWidgetItem(m_stores);
        item->setText(1, QString::fromStdString(text + " - " + probe.configured[0].name));
        // OnSave takes the client number from here rather than parsing the visible text.
        item->setData(0, Qt::UserRole, i);
        item->setCheckState(0, s.IsConfigured(i) ? Qt::Checked : Qt::Unchecked);
    }

    auto* group = new QGroupBox("Submission Settings", this);
    group->setGeometry(320, 10, 490, 490);
    m_rows = 0;
    const bool ap = run.payables();
    // With a bank setting 12 starting with "S", deposits and withdrawals have separate number
    // files and both numbers are shown, as in "12 / 7".
    std::string count = s.writer.NextFileCreationNumber(s.depositNumberFile.c_str(), false);
    if (!s.writer.Setting(12).empty() && s.writer.Setting(12)[0] == 'S')
        count += " / " + s.writer.NextFileCreationNumber(s.withdrawalNumberFile.c_str(), false);
    const std::pair<const char*, std::string> rows[] = {
        {"File Format", s.writer.Setting(1)},
        {"PDS Client Number", s.writer.Setting(2)},
        {"PAP Client Number", s.writer.Setting(17)},
        {"Client Name", s.writer.Setting(3)},
        {"Processing Center", s.writer.Setting(4)},
        {"Transaction Code", ap ? std::string("700") : s.writer.Setting(5)},
        {"Returns Ins ID", s.writer.Setting(8)},
        {"Returns Account", s.writer.Setting(9)},
        {"Settlement Ins ID", s.writer.Setting(10)},
        {"Settlement Account", s.writer.Setting(11)},
        {"Submission Mode", s.testFlag ? "TEST" : "Production"},
        {"File Creation Count", count}};
    for (const auto& [label, value] : rows)
        AddSubmissionRow(label, value);
    // In payroll mode these two rows are not made and both link pointers stay null.
    if (ap) {
        // Stored at once by their own boxes, whatever "Save" does later.
        m_consolidationLink = AddSubmissionRow("Payee Consolidation", "");
        m_consolidationLink->setObjectName("consolidation");
        m_localLink = AddSubmissionRow("Local Deposit Account", "");
        m_localLink->setObjectName("localAccount");
        for (QLabel* link : {m_consolidationLink, m_localLink}) {
            link->setTextFormat(Qt::RichText);
            link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        }
        connect(m_consolidationLink, &QLabel::linkActivated, this, [this] { OnConsolidation(); });
        connect(m_localLink, &QLabel::linkActivated, this, [this] { OnLocalAccount(); });
        UpdateLinks();
    }
    // The connection inputs start below however many rows were added: 12 rows give 35 + 264 + 6 =
    // 305.
    const int top = 35 + m_rows * 22 + 6;
    auto* typeLabel = new QLabel("Connection Type", this);
    typeLabel->setGeometry(335, top, 150, 22);
    m_type = new QComboBox(this);
    m_type->setObjectName("connectionType");
    m_type->addItem("Manual", "M");
    m_type->addItem("FTP-SSL", "S");
    m_typeShown = s.Get("ConType");
    // Only a stored type starting with "S" selects FTP-SSL; an empty or other value shows as
    // Manual. OnSave reads m_typeShown the same way.
    m_type->setCurrentIndex(!m_typeShown.empty() && m_typeShown[0] == 'S' ? 1 : 0);
    m_type->setGeometry(495, top, 200, 22);
    struct Input {
        const char* label;
        const char* key;
        int length;
        const char* defaultValue;
    };
    // The keys serve as settings keys, object names and the names input() searches for. They are
    // string literals, so the pointers kept in m_fields stay valid after this array is gone.
    const Input inputs[] = {{"Host", "ConHost", 40, ""},         {"Port", "ConPort", 5, ""},
                            {"Username", "ConUser", 20, ""},     {"Password", "ConPass", kPasswordLength, ""},
                            {"Upload Path", "ConPathUL", 40, "/"}, {"Download Path", "ConPathDL", 40, "/"}};
    int y = top + 26;
    for (const Input& in : inputs) {
        auto* label = new QLabel(in.label, this);
        label->setGeometry(335, y, 150, 22);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(in.key);
        edit->setMaxLength(in.length);
        edit->setGeometry(495, y, 300, 22);
        std::string shown = s.Get(in.key, in.defaultValue);
        if (std::strcmp(in.key, "ConPass") == 0) {
            edit->setEchoMode(QLineEdit::Password);
            // The stored password never comes back into the window.
            shown = shown.empty() ? "" : kPasswordPlaceholder;
        }
        edit->setText(QString::fromStdString(shown));
        // The text as shown, default or placeholder included, is the baseline OnSave uses to
        // detect a change.
        m_fields.push_back({in.key, edit, shown});
        y += 26;
    }
    m_test = new QPushButton("Test", this);
    m_test->setObjectName("test");
    m_test->setGeometry(695, y, 100, 24);
    m_testMode = new QPushButton("QOR TestMode", this);
    m_testMode->setObjectName("testMode");
    m_testMode->setGeometry(10, 515, 120, 26);
    m_testMode->setVisible(session_isInternalAccount());
    m_save = new QPushButton("Save", this);
    m_save->setGeometry(600, 515, 100, 26);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(710, 515, 100, 26);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(m_test, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(m_testMode, &QPushButton::clicked, this, &CDepositSettingsDlg::OnTestMode);
    connect(m_save, &QPushButton::clicked, this, &CDepositSettingsDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The type was selected before its signal was connected, so the first enabling is done by
    // hand, once the inputs and the test button exist.
    OnTypeChanged();
}

// Places the pair at the next free row, 22 pixels apart, and records the value for
// SubmissionValue. The returned value label lets the caller turn it into a link.
QLabel* CDepositSettingsDlg::AddSubmissionRow(const std::string& label, const std::string& value) {
    auto* l = new QLabel(QString::fromStdString(label), this);
    l->setGeometry(335, 35 + m_rows * 22, 150, 22);
    auto* v = new QLabel(QString::fromStdString(value), this);
    v->setGeometry(495, 35 + m_rows * 22, 300, 22);
    m_submission.emplace_back(label, value);
    ++m_rows;
    return v;
}

// The recorded value stays plain text while the label gets it wrapped in an anchor, without which
// linkActivated would not fire. The value goes into the markup unescaped, so it should hold no
// HTML characters. An unknown label changes no recorded value.
void CDepositSettingsDlg::SetSubmissionValue(const std::string& label, const std::string& value, QLabel* shown) {
    for (auto& [l, v] : m_submission)
        if (l == label)
            v = value;
    if (shown)
        shown->setText(QString::fromStdString("<a href=\"#\">" + value + "</a>"));
}

// Any consolidation type other than 'A' or 'L' reads as "Disabled", the default 'N' included.
void CDepositSettingsDlg::UpdateLinks() {
    const CDepositSettings& s = m_run.settings;
    SetSubmissionValue("Payee Consolidation",
                       s.consolidateType == 'A'   ? "All"
                       : s.consolidateType == 'L' ? "Limited"
                                                  : "Disabled",
                       m_consolidationLink);
    SetSubmissionValue("Local Deposit Account", s.localConfigured ? "Configured" : "Not configured", m_localLink);
}

void CDepositSettingsDlg::OnConsolidation() {
    if (!m_run.payables())
        return;
    CConsolidateAccountsDlg dialog(m_run.settings, this);
    dialog.exec();
    // Refreshed however the box was closed, since it works directly on the run's settings.
    UpdateLinks();
}

void CDepositSettingsDlg::OnLocalAccount() {
    if (!m_run.payables())
        return;
    // The box edits a copy, blank unless a complete account is configured; the settings change
    // only when the box is confirmed.
    BankAccountLine account = m_run.settings.localConfigured ? m_run.settings.localAccount : BankAccountLine{};
    if (bankAccount_ask("Local Account that will NOT be deposited into", account))
        m_run.settings.localAccount_store(account);
    UpdateLinks();
}

// An unknown label gives the same empty text as a row without a value.
std::string CDepositSettingsDlg::SubmissionValue(const std::string& label) const {
    for (const auto& [l, v] : m_submission)
        if (l == label)
            return v;
    return "";
}

// Null for an unknown key. OnTest uses the result unchecked, so its keys must match those in the
// constructor's table.
QLineEdit* CDepositSettingsDlg::input(const char* key) const {
    for (const Field& f : m_fields)
        if (std::strcmp(f.key, key) == 0)
            return f.edit;
    return nullptr;
}

void CDepositSettingsDlg::OnTypeChanged() {
    const bool ftp = m_type->currentData().toString() == "S";
    // Connection values belong to the installation's internal accounts; others read them.
    const bool editable = session_isInternalAccount();
    for (const Field& f : m_fields)
        f.edit->setEnabled(ftp && editable);
    m_type->setEnabled(editable);
    // Depends on the type alone, so an account that may not edit the connection can still test it.
    m_test->setEnabled(ftp);
}

// Tries the connection with the values in the window, saved or not; an untouched password and the
// CA file come from the settings.
bool CDepositSettingsDlg::OnTest() {
    _messagewindow_settext("Please wait...");
    m_test->setEnabled(false);
    CBankTransfer transfer;
    transfer.host = input("ConHost")->text().toStdString();
    transfer.port = input("ConPort")->text().toStdString();
    transfer.userName = input("ConUser")->text().toStdString();
    std::string password = input("ConPass")->text().toStdString();
    bool ok = true;
    // The stored password is decrypted only while the placeholder still stands; a typed one is
    // used as it is.
    if (password == kPasswordPlaceholder && !secret_reveal(m_run.settings.Get("ConPass"), password)) {
        m_testText = kUnreadablePassword;
        msg_box(m_testText, "Bank Connection Error");
        ok = false;
    }
    if (ok) {
        transfer.password = password;
        // Wiped only after the transfer has been given the password. OPENSSL_cleanse is not
        // optimised away as a plain memset could be.
        OPENSSL_cleanse(password.data(), password.size());
        transfer.caFile = m_run.settings.Get("ConCAFile");
        if (m_type->currentData().toString() == "S")
            transfer.schemeKind = CBankTransfer::SchemeFtps;
        transfer.SetReceiveMode(CBankTransfer::ReceiveLines);
        // Listing the root is the whole trial; the upload and download paths are not tried.
        ok = transfer.List("/");
        if (ok) {
            m_testText = "Connection succeeded";
            _messagewindow_showTimed(3, "%s", m_testText.c_str());
        } else {
            m_testText = "Could not connect to Bank\nError:" + std::to_string(transfer.ResultCode()) + " (" +
                         transfer.ResultName() + ")";
            _messagewindow_settext("");
            msg_box(m_testText, "Bank Connection Error");
        }
    }
    if (!ok)
        _messagewindow_settext("");
    m_test->setEnabled(true);
    return ok;
}

void CDepositSettingsDlg::OnTestMode() {
    if (!session_isInternalAccount())
        return;
    // Switches the run at once; nothing is written to the settings file here.
    m_run.testMode = !m_run.testMode;
    msg_box(std::string("QOR Test mode: ") + (m_run.testMode ? "Enabled" : "Disabled"), "QOR");
}

void CDepositSettingsDlg::OnSave() {
    CSettingsStore& store = m_run.settingsFile;
    std::vector<int> ticked;
    for (int i = 0; i < m_stores->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_stores->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked.push_back(item->data(0, Qt::UserRole).toInt());
    }
    // Members not offered by this head office's list stay as they are.
    for (const ConfiguredStore& c : m_run.settings.configured) {
        // Compared with all listed stores, ticked or not, so an unticked one is really dropped.
        // With 2 and 5 configured, 2 and 3 listed and only 3 ticked, the result is 3 and 5.
        bool offered = false;
        for (int i = 0; i < m_stores->topLevelItemCount(); ++i)
            offered = offered || m_stores->topLevelItem(i)->data(0, Qt::UserRole).toInt() == c.client;
        if (!offered)
            ticked.push_back(c.client);
    }
    store.PutText(m_run.settings.storeListKey(), CDepositSettings::StoreListText(ticked).c_str());
    const std::string type = m_type->currentData().toString().toStdString();
    // The stored type is reduced to "M" or "S" first, so an empty one left at Manual is not
    // written.
    if (session_isInternalAccount() && type != (m_typeShown.empty() || m_typeShown[0] != 'S' ? "M" : "S"))
        store.PutText("ConType", type.c_str());
    for (const Field& f : m_fields) {
        if (!session_isInternalAccount())
            break;
        std::string value = f.edit->text().toStdString();
        if (std::strcmp(f.key, "ConPass") == 0) {
            const std::string stored = m_run.settings.Get("ConPass");
            // rfind from position 0 is a prefix test: a non-empty value without the mark is still
            // plain text.
            const bool legacy = !stored.empty() && stored.rfind("enc1:", 0) != 0;
            if (value == kPasswordPlaceholder) {
                if (!legacy)
                    continue;
                // An older plain value is kept, now protected.
                value = stored;
            } else if (value == f.shown) {
                // Reached when no password was stored and the input was left empty.
                continue;
            }
            std::string protectedValue;
            // An emptied input skips the encryption and stores an empty text, which removes the
            // password. If encryption fails, the window stays open.
            if (!value.empty() && !secret_protect(value, protectedValue)) {
                OPENSSL_cleanse(value.data(), value.size());
                msg_box("The bank password could not be stored", "Settings");
                return;
            }
            OPENSSL_cleanse(value.data(), value.size());
            store.PutText("ConPass", protectedValue.c_str());
            // Must not fall through: the general write below would replace the encrypted text
            // under the same key with the wiped value.
            continue;
        }
        // A default such as "/" that was merely shown is not written.
        if (value != f.shown)
            store.PutText(f.key, value.c_str());
    }
    accept();
}
