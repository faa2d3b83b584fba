/*
 * Shows the close configurations of the five modules as columns of a grid and opens a module's
 * setup dialog on a double click. Start has to run before exec: it loads the modules' folders and
 * clients into g_closeout, opens the GL account master and fills the grid. Fill reads the stored
 * configurations into g_closeout.config and builds the cells from there, so an accepted edit
 * appears after one more Fill. OnClose undoes what Start opened and is what ends the dialog.
 */
#include "closeconfigdlg.h"

#include "closecnf.h"
#include "closeoutstate.h"
#include "closesetup.h"
#include "datapath.h"
#include "glengine.h"
#include "glmast.h"
#include "isam.h"
#include "moduleclosesetupdlg.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr ColorRef kSectionRow = rgbColor(214, 224, 245);

// The account master of the GL client for the retained-earnings check of the GL's configuration.
CQOR_CtreeDB& master() {
    // Built on the first call and kept until the program ends, so Start and OnClose work on the
    // same table.
    static CQOR_CtreeDB table;
    return table;
}

} // namespace

CCloseConfigDlg::CCloseConfigDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("configuration137");
    setWindowTitle("Configuration");
    setFont(QFont("Arial", 11));
    auto* layout = new QVBoxLayout(this);
    grid_ = new CReportCtrl(this);
    grid_->setObjectName("grid1054");
    grid_->SetGridLines(true);
    layout->addWidget(grid_);
    auto* note = new QLabel("* Double Click to Edit *", this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    close_ = new QPushButton("Close", this);
    close_->setObjectName("close");
    layout->addWidget(close_, 0, Qt::AlignRight);
    const std::vector<std::string>& titles = closesetup_columnTitles();
    // Column 0 is narrower and holds no module; the module numbers serve directly as the indexes
    // of the columns after it.
    for (int c = 0; c < static_cast<int>(titles.size()); ++c)
        grid_->InsertColumn(c, titles[static_cast<size_t>(c)].c_str(), 0, c == 0 ? 110 : 150, c);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) { OnEditColumn(at.column()); });
    connect(close_, &QPushButton::clicked, this, &CCloseConfigDlg::OnClose);
    resize(900, 500);
}

bool CCloseConfigDlg::Start() {
    session_start("INV", this, 1);
    INTISAM(12, 12, 4);
    // The reset has to come before closeout_loadModuleTables, or it would wipe the folders and
    // clients used below.
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    const std::string& folder = g_closeout.folder[MODULE_GL];
    const std::string& client = g_closeout.client[MODULE_GL];
    MKN_SETUP(folder.c_str(), client.c_str());
    CQOR_CtreeDB& t = master();
    t.SetFile(CLOSE_GLMAST_FILE, "glmast");
    t.SetFieldTable(&kGlMasterRecord);
    t.AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
    // A failed open does not stop the dialog; the flag only tells OnClose whether there is a table
    // to close.
    masterOpen_ = t.OpenFiles((folder + "/").c_str(), client.c_str());
    Fill();
    return true;
}

void CCloseConfigDlg::Fill() {
    closecnf_readAll(false);
    const std::vector<std::string>& rows = closesetup_rowTitles();
    // Fill runs again after each accepted edit, so the old rows go first; otherwise the new ones
    // would be added to them.
    while (grid_->GetRowCount() > 0)
        grid_->DeleteRow(0, false);
    for (int r = 0; r < kCloseGridRows; ++r) {
        grid_->InsertRow(r, rows[static_cast<size_t>(r)].c_str());
        if (r == 0 || r == 6)
            grid_->SetCellBackColor(r, -1, kSectionRow, false);
    }
    for (int m = MODULE_GL; m <= MODULE_PAY; ++m) {
        const std::vector<std::string> cells = closesetup_column(g_closeout.config[static_cast<size_t>(m)]);
        for (int r = 0; r < kCloseGridRows; ++r)
            grid_->SetCellText(r, m, cells[static_cast<size_t>(r)].c_str());
    }
}

void CCloseConfigDlg::OnEditColumn(int column) {
    // A double click in column 0 has no module behind it and is ignored.
    if (column < MODULE_GL || column > MODULE_PAY)
        return;
    CModuleCloseSetupDlg setup(column, this);
    setup.Start();
    if (setup.exec() == QDialog::Accepted)
        Fill();
    else
        closecnf_readAll(false);
}

void CCloseConfigDlg::OnClose() {
    // The table is closed before CLISAM, and the cleared flag keeps a second call from closing it
    // again.
    if (masterOpen_)
        master().CloseFiles();
    masterOpen_ = false;
    CLISAM();
    QDialog::done(QDialog::Accepted);
}
