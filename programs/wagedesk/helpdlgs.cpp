/*
 * Three small dialogs around the maker's contact data. The links and the mail button read their
 * addresses through desklinks when a dialog is built, and opening goes through desk_openUrl, which
 * turns down an empty link. The About box opens the contact box on top of itself.
 */
#include "helpdlgs.h"

#include "desklinks.h"
#include "updateanswer.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A const at namespace scope would be private to this source file; the extern declarations in the
// header are what let the main window use these texts too.
const char* const kMakerName = "Tessaly Data";
const char* const kMakerNotice = "Copyright 1996-2026 Tessaly Data. All rights reserved.";
const char* const kMakerAddress = "Tessaly Data\nPayroll Software\n100 Main Street\nToronto, Ontario";
const char* const kMakerTelephone = "Telephone: 416-555-0100\nFax: 416-555-0101";

CSupportDlg::CSupportDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Support");
    setWindowTitle("Support");
    auto* layout = new QVBoxLayout(this);
    question = new QPlainTextEdit(this);
    question->setObjectName("question");
    question->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(question);
    auto* row = new QHBoxLayout;
    emailButton = new QPushButton("&Email", this);
    emailButton->setObjectName("email");
    // Tested once while the dialog is built; without a support address the question can be typed
    // but not sent.
    emailButton->setEnabled(!desk_supportMail().empty());
    auto* close = new QPushButton("C&lose", this);
    close->setObjectName("close");
    row->addWidget(emailButton);
    row->addWidget(close);
    layout->addLayout(row);
    connect(emailButton, &QPushButton::clicked, this, &CSupportDlg::OnEmail);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}

void CSupportDlg::OnEmail() {
    // The dialog closes only when the link was opened. After a failure it stays, and the typed
    // question is still there.
    if (desk_openUrl(desk_supportMailUrl(question->toPlainText().toStdString())))
        accept();
}

namespace {

// Gives a label the looks of a link and nothing more; its clicks are caught by the event filter
// that the caller installs.
QLabel* linkLabel(const QString& text, const QString& tip, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setToolTip(tip);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("About");
    setWindowTitle("About wagedesk");
    auto* layout = new QVBoxLayout(this);
    version = new QLabel(QString("Payroll System -- Version %1").arg(kProgramVersion), this);
    version->setObjectName("version");
    layout->addWidget(version);
    layout->addWidget(new QLabel(kMakerName, this));
    layout->addWidget(new QLabel(kMakerNotice, this));
    layout->addWidget(new QLabel(kMakerTelephone, this));
    const std::string site = desk_webSite();
    const std::string mail = desk_supportMail();
    webLink = linkLabel(site.empty() ? QString() : QString::fromStdString(site), "Click to visit our Web Page", this);
    webLink->setObjectName("webLink");
    mailLink = linkLabel(mail.empty() ? QString() : QString::fromStdString(mail), "Click to email Information Desk",
                         this);
    mailLink->setObjectName("mailLink");
    // QLabel has no clicked signal, so the dialog watches the mouse events of both labels itself.
    webLink->installEventFilter(this);
    mailLink->installEventFilter(this);
    layout->addWidget(webLink);
    layout->addWidget(mailLink);
    auto* row = new QHBoxLayout;
    contactButton = new QPushButton("&Contact", this);
    contactButton->setObjectName("contact");
    auto* ok = new QPushButton("OK", this);
    // Enter presses OK, not Contact, although Contact comes first in the row.
    ok->setDefault(true);
    row->addWidget(contactButton);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(contactButton, &QPushButton::clicked, this, [this] {
        // The contact box lives on the stack: exec returns when it is closed, and the About box is
        // still open behind it.
        CContactDlg contact(this);
        contact.exec();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release of the left button; other buttons do nothing.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // With no address set the label is empty and the URL too, so a click that still lands on
        // it opens nothing.
        if (watched == webLink)
            desk_openUrl(desk_webUrl());
        else if (watched == mailLink)
            desk_openUrl(desk_aboutMailUrl());
    }
    // The event is passed on after the link was opened, so the label still gets its normal
    // handling.
    return QDialog::eventFilter(watched, event);
}

CContactDlg::CContactDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Contact");
    setWindowTitle("Contact Information");
    auto* layout = new QVBoxLayout(this);
    // The texts carry their own line feeds, which QLabel shows as separate lines; the blank line
    // parts address from telephone.
    layout->addWidget(new QLabel(QString(kMakerAddress) + "\n\n" + kMakerTelephone, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
