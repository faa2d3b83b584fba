/*
 * Offers three ways on when no payroll client was found, and reports the answer as the dialog's
 * result code through done(). Create New and Exit only return their code. Use Existing first makes
 * the chosen folder and its first client current in the session, so the caller finds them set when
 * the dialog closes.
 */
#include "welcomedlg.h"

#include "deskhooks.h"
#include "deskpath.h"
#include "deskstate.h"
#include "msgseam.h"
#include "sessionenvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CWelcomeDlg::CWelcomeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Welcome");
    setWindowTitle("-- Welcome --");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel("No payroll client was found in the data folder.\n\n"
                            "Create a new client, or choose the folder where your payroll files are stored.",
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    createNew = new QPushButton("Create New", this);
    createNew->setObjectName("createNew");
    createNew->setDefault(true);
    useExisting = new QPushButton("Use Existing", this);
    useExisting->setObjectName("useExisting");
    exitButton = new QPushButton("Exit", this);
    exitButton->setObjectName("exit");
    row->addWidget(createNew);
    row->addWidget(useExisting);
    row->addWidget(exitButton);
    layout->addLayout(row);
    connect(createNew, &QPushButton::clicked, this, [this] { done(CreateNew); });
    connect(useExisting, &QPushButton::clicked, this, &CWelcomeDlg::OnUseExisting);
    connect(exitButton, &QPushButton::clicked, this, [this] { done(Exit); });
}

// Qt sends both Escape and the close box here, so the empty body keeps the dialog open. The
// buttons get past it because they call done() directly.
void CWelcomeDlg::reject() {
    // The close box is no answer: the dialog waits for one of its three buttons.
}

void CWelcomeDlg::OnUseExisting() {
    for (;;) {
        const auto chosen = desk_chooseFolder(this, "Choose folder where files are stored");
        // Cancelling the browser returns before anything is saved, so the data path and session
        // stay as they were.
        if (!chosen)
            return;
        const std::string folder = desk_withSeparator(*chosen);
        const std::string client = desk_firstClient(folder);
        if (client.empty()) {
            msg_box("No wagedesk files - Choose another folder", "No data files");
            continue;
        }
        // The path is saved as the user chose it, while the session and the client lookup use the
        // form from desk_withSeparator. All three updates come before done(), and only for a
        // folder that has a client.
        desk_saveDataPath(*chosen);
        g_session.payPath = folder;
        desk_setClient(folder, client);
        done(UseExisting);
        return;
    }
}
