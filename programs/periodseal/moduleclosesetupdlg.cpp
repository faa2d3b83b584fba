/*
 * Edits how one module's month end and year end are backed up, and saves the result as its close
 * configuration. Start fixes the module, reads the stored configuration and fills the inputs; from
 * then on the two style combos decide which client and path inputs are open. Save gathers the
 * inputs, checks them, hands them to closesetup_keep with the module's entry in g_closeout.config
 * and writes them out, and a failure at one of these steps leaves the dialog open. Start has to
 * run before Save, because the constructor builds the inputs but reads no configuration.
 */
#include "moduleclosesetupdlg.h"

#include "closecnf.h"
#include "closeoutstate.h"
#include "glengine.h"
#include "glmast.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

// Cuts blanks at the end only: "AB  " gives "AB", while " AB" keeps its leading blank. A text of
// blanks alone becomes empty.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Through the configuration list's open account master.
int retainedCheck(const std::string& account) {
    // The key starts as seven blanks and a terminator, so a short account is padded on the right:
    // "4000" is looked up as "4000" and three blanks. An account longer than seven characters is
    // cut to seven.
    char key[8] = "       ";
    std::memcpy(key, account.data(), std::min<size_t>(account.size(), 7));
    if (EQLKEY(CLOSE_GLIDX_KEY, key) == 0)
        return 0;
    // The callback's answer separates three cases: 0 when the key is not found, 1 for an account
    // that can be posted to, 2 for one that exists but cannot.
    return glmast_isPostableAccount(CLOSE_GLMAST_FILE, CLOSE_GLIDX_KEY, key) ? 1 : 2;
}

// The style letter travels as the item's data, so styleOf and chooseStyle do not depend on the
// shown text. Index 1 presets Backup Client.
QComboBox* styleCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItem("Local Client", "L");
    c->addItem("Backup Client", "B");
    c->addItem("Custom", "C");
    c->setCurrentIndex(1);
    return c;
}

// A combo with no current item has no data; that counts as 'B', the same as the preset.
char styleOf(QComboBox* c) {
    const QByteArray letter = c->currentData().toString().toLatin1();
    return letter.isEmpty() ? 'B' : letter.at(0);
}

// A style of 0, nothing stored, selects 'B'. For a letter that is not in the list findData gives
// -1, and index 2, Custom, is selected instead.
void chooseStyle(QComboBox* c, char style) {
    const int index = c->findData(QString(QChar(style ? style : 'B')));
    c->setCurrentIndex(index >= 0 ? index : 2);
}

CQOR_Input* input(QWidget* parent, const char* name, int length) {
    auto* e = new CQOR_Input(parent);
    e->setObjectName(name);
    e->SetFormat('@', length, 0);
    return e;
}

} // namespace

CModuleCloseSetupDlg::CModuleCloseSetupDlg(int module, QWidget* parent) : QDialog(parent), moduleNumber_(module) {
    setObjectName("moduleConfiguration131");
    setWindowTitle("Configuration");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    module_ = new QComboBox(this);
    module_->setObjectName("module1038");
    top->addRow("Module", module_);
    layout->addLayout(top);
    auto* month = new QGroupBox("Month End", this);
    auto* mf = new QFormLayout(month);
    meStyle_ = styleCombo(month, "meStyle1031");
    meClient_ = input(month, "meClient1032", 3);
    mePath_ = input(month, "mePath1033", 80);
    scripts_[0] = input(month, "mePre1041", 80);
    scripts_[1] = input(month, "mePost1042", 80);
    mf->addRow("Backup Style", meStyle_);
    mf->addRow("Backup Client", meClient_);
    mf->addRow("Backup Path", mePath_);
    mf->addRow("Pre-Script", scripts_[0]);
    mf->addRow("Post-Script", scripts_[1]);
    layout->addWidget(month);
    auto* year = new QGroupBox("Year End", this);
    year->setObjectName("yearEnd1040");
    auto* yf = new QFormLayout(year);
    yeStyle_ = styleCombo(year, "yeStyle1034");
    yeClient_ = input(year, "yeClient1035", 3);
    increment_ = new QCheckBox("Increment", year);
    increment_->setObjectName("increment1037");
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(yeClient_);
    clientRow->addWidget(increment_);
    yePath_ = input(year, "yePath1036", 80);
    scripts_[2] = input(year, "yePre1043", 80);
    scripts_[3] = input(year, "yePost1044", 80);
    yf->addRow("Backup Style", yeStyle_);
    yf->addRow("Backup Client", clientRow);
    yf->addRow("Backup Path", yePath_);
    yf->addRow("Pre-Script", scripts_[2]);
    yf->addRow("Post-Script", scripts_[3]);
    note_ = new QLabel("* %Y in path will substitute current GL Year *", year);
    note_->setObjectName("note1047");
    yf->addRow(note_);
    layout->addWidget(year);
    auto* retainedRow = new QHBoxLayout;
    retainedLabel_ = new QLabel("Retained Earnings", this);
    retained_ = new CQOR_Input(this);
    retained_->setObjectName("retained1026");
    retained_->SetFormat('E', 7, 0);
    retainedRow->addStretch();
    retainedRow->addWidget(retainedLabel_);
    retainedRow->addWidget(retained_);
    retainedRow->addStretch();
    layout->addLayout(retainedRow);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("Save", this);
    save->setObjectName("save1039");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so ShowModule can
    // select the stored styles and then call these handlers itself at the right moment.
    connect(meStyle_, qOverload<int>(&QComboBox::activated), this, [this] { OnMonthStyle(); });
    connect(yeStyle_, qOverload<int>(&QComboBox::activated), this, [this] { OnYearStyle(); });
    connect(save, &QPushButton::clicked, this, &CModuleCloseSetupDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &CModuleCloseSetupDlg::reject);
}

void CModuleCloseSetupDlg::Start() {
    for (int m = MODULE_GL; m <= MODULE_PAY; ++m)
        module_->addItem(closeout_moduleName(m), m);
    // The combo lists the modules from MODULE_GL to MODULE_PAY but is locked on the one given to
    // the constructor, so it only shows which module is being configured.
    module_->setCurrentIndex(module_->findData(moduleNumber_));
    module_->setEnabled(false);
    bool scripts = false;
    CHostConnection host;
    if (host.RequestServerInfo() == 0) {
        const ServerInfo& info = host.serverInfo();
        // The script inputs need a server that answers, has a script path and reports a version
        // above 2.095. The version text is compared as a decimal number: "2.10" passes, "2.09"
        // does not.
        scripts = info.ScriptPath[0] && std::atof(info.ServerVersion) > 2.095;
    }
    // Server support alone does not open the scripts; the session must also be on an internal
    // account or the internal test server. Otherwise the stored scripts are shown but cannot be
    // edited.
    const bool editable = scripts && (session_isInternalAccount() || session_onInternalTestServer());
    for (CQOR_Input* s : scripts_)
        s->setEnabled(editable);
    // Comes before ShowModule, which fills the inputs from g_closeout.config.
    closecnf_readAll(false);
    ShowModule();
}

// Replaces whatever stands in the client and path with the values for the chosen style, so text
// typed under the previous style is lost.
void CModuleCloseSetupDlg::OnMonthStyle() {
    const CloseStyleInputs in =
        closesetup_styleChange(styleOf(meStyle_), false, g_closeout.client[static_cast<size_t>(moduleNumber_)]);
    meClient_->SetValue(in.client);
    mePath_->SetValue(in.path);
    meClient_->setEnabled(in.clientEnabled);
    mePath_->setEnabled(in.pathEnabled);
}

void CModuleCloseSetupDlg::OnYearStyle() {
    const CloseStyleInputs in =
        closesetup_styleChange(styleOf(yeStyle_), true, g_closeout.client[static_cast<size_t>(moduleNumber_)]);
    yeClient_->SetValue(in.client);
    yePath_->SetValue(in.path);
    yeClient_->setEnabled(in.clientEnabled);
    yePath_->setEnabled(in.pathEnabled);
    // Values reads the tick even from a disabled box, so it is cleared on each style change and
    // cannot carry over into a style that has no increment.
    increment_->setChecked(false);
    increment_->setEnabled(in.incrementEnabled);
    note_->setVisible(in.noteShown);
}

void CModuleCloseSetupDlg::ShowModule() {
    const bool gl = moduleNumber_ == MODULE_GL;
    retained_->setVisible(gl);
    retainedLabel_->setVisible(gl);
    const CloseConfig& c = g_closeout.config[static_cast<size_t>(moduleNumber_)];
    chooseStyle(meStyle_, c.meStyle);
    chooseStyle(yeStyle_, c.yeStyle);
    // The handlers overwrite client, path and increment, so they must run before the stored values
    // are put in below; called afterwards they would wipe them out.
    OnMonthStyle();
    OnYearStyle();
    // With no stored style the combo shows 'B' and the values the handler has just set are left in
    // place.
    if (c.meStyle) {
        meClient_->SetValue(c.meClient);
        mePath_->SetValue(c.mePath);
    }
    if (c.yeStyle) {
        yeClient_->SetValue(c.yeClient);
        yePath_->SetValue(c.yePath);
    }
    // Must keep the order of scripts_: month pre, month post, year pre, year post. Values reads
    // the same four slots back by number.
    const std::string* texts[] = {&c.scriptMePre, &c.scriptMePost, &c.scriptYePre, &c.scriptYePost};
    for (int n = 0; n < 4; ++n)
        scripts_[n]->SetValue(*texts[n]);
    increment_->setChecked(c.yeIncrement != 0);
    if (gl)
        retained_->SetValue(c.glRetained);
}

// Trailing blanks are cut, so an input holding blanks alone counts as empty. The retained account
// is read for each module, though its input is shown for the GL only.
CloseSetupValues CModuleCloseSetupDlg::Values() {
    CloseSetupValues v;
    v.meStyle = styleOf(meStyle_);
    v.yeStyle = styleOf(yeStyle_);
    v.meClient = trimmed(meClient_->GetValueStr());
    v.mePath = trimmed(mePath_->GetValueStr());
    v.yeClient = trimmed(yeClient_->GetValueStr());
    v.yePath = trimmed(yePath_->GetValueStr());
    v.scriptMePre = trimmed(scripts_[0]->GetValueStr());
    v.scriptMePost = trimmed(scripts_[1]->GetValueStr());
    v.scriptYePre = trimmed(scripts_[2]->GetValueStr());
    v.scriptYePost = trimmed(scripts_[3]->GetValueStr());
    v.yeIncrement = increment_->isChecked();
    v.retained = trimmed(retained_->GetValueStr());
    return v;
}

bool CModuleCloseSetupDlg::ValidateAndKeep() {
    const CloseSetupValues v = Values();
    // The required inputs of each style, as the inputs report them.
    struct Need {
        char style;
        CQOR_Input* client;
        CQOR_Input* path;
    } needs[] = {{v.meStyle, meClient_, mePath_}, {v.yeStyle, yeClient_, yePath_}};
    // Local and Custom need a client, and Custom needs a path too; Backup is asked for neither.
    // The month end is checked before the year end, and the first failure stops the save.
    for (const Need& n : needs) {
        if ((n.style == 'C' || n.style == 'L') && !n.client->CheckRequired("Backup Client", 1, 1))
            return false;
        if (n.style == 'C' && !n.path->CheckRequired("Backup Path", 1, 1))
            return false;
    }
    if (moduleNumber_ == MODULE_GL && !retained_->CheckRequired("Retained Earnings Account", 1, 1))
        return false;
    // retainedCheck is passed in as the account lookup. A text that comes back is the reason for
    // refusal; it is shown and the dialog stays open.
    const std::string problem =
        closesetup_keep(moduleNumber_, v, g_closeout.config[static_cast<size_t>(moduleNumber_)], retainedCheck);
    if (!problem.empty()) {
        msg_box(problem, "Account");
        return false;
    }
    return true;
}

void CModuleCloseSetupDlg::OnSave() {
    if (!ValidateAndKeep())
        return;
    if (!closecnf_writeAll())
        return;
    // accept() is overridden to do nothing, so the dialog is closed through done(), which still
    // gives the caller Accepted.
    QDialog::done(QDialog::Accepted);
}
