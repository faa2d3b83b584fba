/*
 * Lets a developer choose the profile, user, client numbers and monitor for a debugging start.
 * _debugEnv_setup fills the caller's record from the saved file, opens the dialog on that same
 * record and saves it again after Continue. Within the dialog, load copies the record into the
 * controls, and onContinue copies them back, writes the profile's control file and sets the
 * monitor variables. The password is zeroed on the way from and to the file, so a typed one
 * reaches the caller only in memory.
 */
#include "debugenvdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "input.h"
#include "privatefile.h"
#include "profiles.h"
#include "text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both paths are relative, so they depend on the directory the program was started in.
const char kEnvFile[] = "tmpdata/debug.env";
const char kControlFile[] = "tmpdata/qorinfo.debug";

// A field filled to its last byte has no terminating zero; the length limit stops the read at the
// end of the array.
template <std::size_t N> std::string field(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}
// Longer text is cut to N - 1 characters, so the field always ends with a zero.
template <std::size_t N> void setField(char (&f)[N], const std::string& value) {
    std::snprintf(f, N, "%s", value.c_str());
}

} // namespace

std::vector<DeveloperPreset> debugenv_presets() {
    std::vector<DeveloperPreset> presets;
    QSettings settings("TessalyData", "Payroll");
    // Gives 0 when no presets are stored, and the result is then an empty list.
    const int n = settings.beginReadArray("DeveloperPresets");
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        presets.push_back({settings.value("pattern").toString().toStdString(),
                           settings.value("user").toString().toStdString(),
                           settings.value("userId").toString().toStdString(),
                           settings.value("unixBasePath").toString().toStdString()});
    }
    settings.endArray();
    return presets;
}

// Presets are laid over each other in order, so a later match wins. An empty pattern fits every
// profile, and an empty value leaves the field alone: if a general preset sets user "dev" and a
// matching one sets only user ID "12", the result holds both.
void debugenv_applyPresets(const std::vector<DeveloperPreset>& presets, const std::string& profileName,
                           DebugEnvFields* fields) {
    for (const DeveloperPreset& p : presets) {
        if (!p.pattern.empty() && text_findPattern(p.pattern.c_str(), profileName.c_str(), 1) == 0)
            continue;
        if (!p.user.empty())
            fields->user = p.user;
        if (!p.userId.empty())
            fields->userId = p.userId;
        if (!p.unixBasePath.empty())
            fields->unixBasePath = p.unixBasePath;
    }
}

// The file is read into a local record first, so on failure the caller's record keeps what it
// held.
bool debugenv_readFile(DebugEnvironmentRecord* record) {
    // Only the user's own file: one planted by another user would choose the profile and user.
    const int fd = private_openOwn(kEnvFile);
    if (fd < 0)
        return false;
    struct stat st;
    DebugEnvironmentRecord r;
    // The open descriptor is examined, not the path, so the file checked is the file read. The
    // size must equal the record's exactly, which refuses a file written with a layout of another
    // size.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(sizeof r) &&
              ::read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    ::close(fd);
    if (!ok)
        return false;
    // A file of an older release may still hold a password: it is neither shown nor kept.
    std::memset(r.password, 0, sizeof r.password);
    *record = r;
    return true;
}

bool debugenv_writeFile(const DebugEnvironmentRecord& record) {
    // The password is cleared in a copy, because the caller still needs the typed one in its own
    // record.
    DebugEnvironmentRecord r = record;
    std::memset(r.password, 0, sizeof r.password);
    private_makeSharedTemp();
    return private_writeFile(kEnvFile, std::string(reinterpret_cast<const char*>(&r), sizeof r), 0600);
}

void debugenv_putMonitor(const QRect& workArea) {
    // Replaces values already in the environment. A work area starting at left 1920, top 0 gives
    // QORSCR_LEFT 1930 and QORSCR_TOP 0.
    setenv("QORSCR_TOP", std::to_string(workArea.top()).c_str(), 1);
    setenv("QORSCR_LEFT", std::to_string(workArea.left() + 10).c_str(), 1);
}

// The record is kept by pointer and changed in place, so it must outlive the dialog.
CDebugEnvDlg::CDebugEnvDlg(QWidget* owner, DebugEnvironmentRecord* record) : QDialog(owner), record_(record) {
    setObjectName("CDebugEnvDlg");
    setWindowTitle("QOR Debugging Environment");
    auto makeInput = [this](const char* name, char type, int length) {
        auto* input = new CQOR_Input(this);
        input->setObjectName(name);
        input->SetFormat(type, length, 0);
        return input;
    };
    user_ = makeInput("5057", '@', 20);
    userId_ = makeInput("5059", 'B', 5);
    password_ = makeInput("5058", '@', 20);
    password_->setEchoMode(QLineEdit::Password);
    const char* clientNames[5] = {"5061", "5062", "5063", "5064", "5065"};
    for (int i = 0; i < 5; ++i)
        clients_[i] = makeInput(clientNames[i], '@', 3);
    lineCode_ = makeInput("5066", '@', 4);
    unixBasePath_ = makeInput("5067", '@', 80);
    profiles_ = new QComboBox(this);
    profiles_->setObjectName("5060");
    monitors_ = new QComboBox(this);
    monitors_->setObjectName("5070");
    auto* sameAsInv = new QPushButton("==INV", this);
    sameAsInv->setObjectName("5068");
    auto* go = new QPushButton("Continue", this);
    go->setObjectName("1");
    go->setDefault(true);

    auto* grid = new QGridLayout(this);
    int row = 0;
    auto addRow = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row++, 1, 1, 5);
    };
    addRow("Profile", profiles_);
    addRow("Username", user_);
    addRow("UserID", userId_);
    addRow("Password", password_);
    grid->addWidget(new QLabel("Client Numbers", this), row++, 0);
    const char* moduleNames[5] = {"GL", "AR", "AP", "INV", "PAY"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(moduleNames[i], this), row, i + 1);
        grid->addWidget(clients_[i], row + 1, i + 1);
    }
    grid->addWidget(sameAsInv, row + 1, 0);
    // The client block takes two grid rows, module names above and edits below.
    row += 2;
    addRow("Line Number", lineCode_);
    addRow("Unix Base Path", unixBasePath_);
    addRow("Monitor", monitors_);
    grid->addWidget(go, row, 5);

    // The activated signal comes only from a choice by the user, so selecting the saved profile in
    // load does not lay presets over the saved values.
    connect(profiles_, &QComboBox::activated, this, &CDebugEnvDlg::chooseProfile);
    connect(sameAsInv, &QPushButton::clicked, this, &CDebugEnvDlg::copyInvClient);
    connect(go, &QPushButton::clicked, this, &CDebugEnvDlg::onContinue);
    load();
}

// The control number is the object name given in the constructor; a number that belongs to no
// CQOR_Input, such as the profile list's 5060, gives null.
CQOR_Input* CDebugEnvDlg::input(int control) const {
    return findChild<CQOR_Input*>(QString::number(control));
}

void CDebugEnvDlg::load() {
    profile_readProfiles("qorprofiles.ctl");
    profile_readGlobal("qorglobal.ctl");
    // Slots count from 1 and list items from 0, so each item carries its slot as data;
    // record_->profile holds the item index, not the slot.
    for (int slot = 1; slot <= profile_count(); ++slot)
        profiles_->addItem(ui_fromAnsi(field(profile_slot(slot).name)), slot);
    // A saved index outside the list selects nothing, and Continue then does nothing until a
    // profile is chosen.
    profiles_->setCurrentIndex(record_->profile >= 0 && record_->profile < profiles_->count() ? record_->profile
                                                                                              : -1);
    const DebugEnvironmentRecord& r = *record_;
    user_->SetValue(field(r.user));
    // User ID 0 is shown as an empty edit, which store turns back into 0.
    userId_->SetValue(r.userId ? std::to_string(r.userId) : std::string());
    password_->SetValue(field(r.password));
    const std::string clients[5] = {field(r.glClient), field(r.arClient), field(r.apClient), field(r.invClient),
                                    field(r.payClient)};
    for (int i = 0; i < 5; ++i)
        clients_[i]->SetValue(clients[i]);
    lineCode_->SetValue(field(r.lineCode));
    unixBasePath_->SetValue(field(r.unixBasePath));
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        monitors_->addItem(QString::number(i + 1));
    // Falls back to the first monitor when the saved one is no longer connected.
    monitors_->setCurrentIndex(r.monitor >= 0 && r.monitor < monitors_->count() ? r.monitor : 0);
}

void CDebugEnvDlg::store() {
    DebugEnvironmentRecord& r = *record_;
    setField(r.user, user_->GetValueStr());
    r.userId = std::atoi(userId_->GetValueStr().c_str());
    setField(r.password, password_->GetValueStr());
    char* clients[5] = {r.glClient, r.arClient, r.apClient, r.invClient, r.payClient};
    // The pointers no longer carry the array size setField needs, so the limit is written out:
    // four characters and the zero.
    for (int i = 0; i < 5; ++i)
        std::snprintf(clients[i], 5, "%s", clients_[i]->GetValueStr().c_str());
    setField(r.lineCode, lineCode_->GetValueStr());
    setField(r.unixBasePath, unixBasePath_->GetValueStr());
}

void CDebugEnvDlg::chooseProfile(int item) {
    if (item < 0)
        return;
    // Starts from what the edits hold now, so typed text survives where no preset has a value.
    DebugEnvFields fields{user_->GetValueStr(), userId_->GetValueStr(), unixBasePath_->GetValueStr()};
    debugenv_applyPresets(debugenv_presets(), ui_toAnsi(profiles_->itemText(item)), &fields);
    user_->SetValue(fields.user);
    userId_->SetValue(fields.userId);
    unixBasePath_->SetValue(fields.unixBasePath);
}

void CDebugEnvDlg::copyInvClient() {
    const std::string inv = clients_[3]->GetValueStr();
    // Index 3 is the INV client; the other four are GL, AR, AP and PAY.
    for (int i : {0, 1, 2, 4})
        clients_[i]->SetValue(inv);
}

// Apart from the load from file, the record changes only here, so closing the window another way
// leaves it as it was opened.
void CDebugEnvDlg::onContinue() {
    const int item = profiles_->currentIndex();
    if (item < 0)
        return;
    private_makeSharedTemp();
    profile_writeControlFile(profiles_->itemData(item).toInt(), kControlFile);
    record_->profile = item;
    setField(record_->controlFile, kControlFile);
    store();
    record_->monitor = monitors_->currentIndex();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The screens are asked for again, and one may have gone since load filled the list; the
    // variables are then left as they were.
    if (record_->monitor >= 0 && record_->monitor < screens.size())
        debugenv_putMonitor(screens[record_->monitor]->availableGeometry());
    accept();
}

extern "C" {

void _debugEnv_setup(DebugEnvironmentRecord* record) {
    if (!record)
        return;
    // The result is not needed: without a usable file the dialog starts from the values the caller
    // put in the record.
    debugenv_readFile(record);
    // Without an application no window can open, so the saved values serve as they are.
    if (!common_haveApplication())
        return;
    CDebugEnvDlg dialog(QApplication::activeWindow(), record);
    if (dialog.exec() == QDialog::Accepted)
        // Not writable: the choice serves this start and is not kept.
        debugenv_writeFile(*record);
}

} // extern "C"
