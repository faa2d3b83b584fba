/*
 * Lists the clients set up for automatic closing and lets the user switch closing on or off and
 * set an address for each. Start() must run after construction: it reads the configuration, scans
 * the clients and fills the list. From then on a row's position is its index in rows_, which is
 * how a selection leads to a client. Changes are made through the autoclose functions and saved
 * when the dialog closes.
 */
#include "autocloseconfigdlg.h"

#include "autoclose.h"
#include "datetext.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

namespace {

// The order must match the header labels, the widths and the texts in showRow(), which all go by
// position.
enum Column { COL_CLIENT, COL_AUTO, COL_YEAR_END, COL_PERIOD, COL_NOTE, COL_EMAIL };

} // namespace

CAutoCloseConfigDlg::CAutoCloseConfigDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("autoCloseConfig");
    setWindowTitle("Auto CloseOut Configuration");
    setFont(QFont("Arial", 11));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("list1055");
    list_->setRootIsDecorated(false);
    list_->setFont(QFont("Courier New", 11));
    list_->setHeaderLabels({"Client", "Auto Close", "Year End", "GL Period", "Note", "EMail Address"});
    const QFontMetrics metrics(list_->font());
    // Widths are in characters of the list's fixed-pitch font: 10 characters become ten average
    // widths plus 8 pixels of margin.
    const int widths[] = {30, 10, 12, 10, 30, 30};
    for (int c = 0; c < 6; ++c)
        list_->setColumnWidth(c, metrics.averageCharWidth() * widths[c] + 8);
    list_->headerItem()->setTextAlignment(COL_AUTO, Qt::AlignHCenter);
    list_->headerItem()->setTextAlignment(COL_PERIOD, Qt::AlignHCenter);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    enable_ = new QPushButton("Enable CloseOut", this);
    enable_->setObjectName("enable1056");
    email_ = new QPushButton("Set EMail", this);
    email_->setObjectName("email1057");
    close_ = new QPushButton("Close", this);
    close_->setObjectName("close2");
    for (QPushButton* b : {enable_, email_, close_}) {
        // Keeps Enter from pressing one of these buttons, as a dialog would otherwise do with its
        // push buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Position 2 is behind the first two buttons, so the space pushes Close to the right edge.
    buttons->insertStretch(2);
    enable_->setEnabled(false);
    email_->setEnabled(false);
    layout->addLayout(buttons);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CAutoCloseConfigDlg::rowChosen);
    connect(enable_, &QPushButton::clicked, this, &CAutoCloseConfigDlg::toggle);
    connect(email_, &QPushButton::clicked, this, &CAutoCloseConfigDlg::setEmail);
    connect(close_, &QPushButton::clicked, this, &CAutoCloseConfigDlg::reject);
    resize(metrics.averageCharWidth() * 130, 420);
}

// Signs on first, then reads the configuration, then scans, since the rows are built from both the
// session's path and the settings. A missing file or an empty result is only reported; the dialog
// opens regardless.
bool CAutoCloseConfigDlg::Start() {
    session_start("INV", this, 0x11);
    setWindowTitle(QString::fromStdString(session_windowTitle("INV", "Auto CloseOut Configuration")));
    const std::time_t now = date_now();
    std::tm today{};
    localtime_r(&now, &today);
    // tm_mon counts from 0, so January becomes 1 here. The month is taken once and used for every
    // row shown later.
    todayMonth_ = today.tm_mon + 1;
    if (!autoclose_read(""))
        msg_box("qorClose.config file not found");
    _messagewindow_settext("Scanning Clients...");
    rows_ = autoclose_scanClients(g_session.invPath);
    _messagewindow_settext("");
    fill();
    if (rows_.empty())
        msg_box("No clients have Auto Periodseal enabled", "qorsetup");
    return true;
}

void CAutoCloseConfigDlg::fill() {
    list_->clear();
    // One item is added per entry and in the same order, before showRow() looks it up by that
    // index.
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto* item = new QTreeWidgetItem(list_);
        item->setTextAlignment(COL_AUTO, Qt::AlignHCenter);
        item->setTextAlignment(COL_PERIOD, Qt::AlignHCenter);
        showRow(static_cast<int>(i));
    }
}

void CAutoCloseConfigDlg::showRow(int index) {
    QTreeWidgetItem* item = list_->topLevelItem(index);
    if (!item)
        return;
    // The texts are worked out anew from the row's entry, so a single row can be brought up to
    // date after a change without another scan.
    const AutoCloseCells c = autoclose_cells(rows_[static_cast<size_t>(index)], todayMonth_);
    const std::string texts[] = {c.client, c.autoClose, c.yearEnd, c.period, c.note, c.email};
    for (int col = 0; col < 6; ++col)
        item->setText(col, QString::fromStdString(texts[col]));
    // Any other colour gives an empty brush, which also removes a green or yellow left from
    // before.
    const QBrush brush = c.colour == AUTOCLOSE_GREEN    ? QBrush(QColor(0, 255, 0))
                         : c.colour == AUTOCLOSE_YELLOW ? QBrush(QColor(255, 255, 0))
                                                        : QBrush();
    item->setBackground(COL_YEAR_END, brush);
    item->setBackground(COL_PERIOD, brush);
}

// The current item can remain after its selection is taken away, so both are checked. -1 tells the
// callers that no row is chosen.
int CAutoCloseConfigDlg::chosenRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item && item->isSelected() ? list_->indexOfTopLevelItem(item) : -1;
}

void CAutoCloseConfigDlg::rowChosen() {
    const int row = chosenRow();
    if (row < 0) {
        enable_->setEnabled(false);
        email_->setEnabled(false);
        return;
    }
    // The button's text depends on the client's present state, so it is asked for at each
    // selection. The address button may stay disabled even with a row chosen.
    const AutoCloseButtons b = autoclose_buttonsFor(rows_[static_cast<size_t>(row)].client);
    enable_->setText(QString::fromStdString(b.enableText));
    enable_->setEnabled(true);
    email_->setEnabled(b.emailEnabled);
}

void CAutoCloseConfigDlg::toggle() {
    const int row = chosenRow();
    if (row < 0)
        return;
    // Only a toggle that went through marks the configuration as changed and redraws the row.
    if (autoclose_toggle(rows_[static_cast<size_t>(row)].client)) {
        changed_ = true;
        showRow(row);
    }
    // The selection itself has not moved, so no signal would update the buttons; this call does
    // it.
    rowChosen();
}

void CAutoCloseConfigDlg::setEmail() {
    const int row = chosenRow();
    if (row < 0)
        return;
    // False leaves the row and the changed mark as they were, for example when no new address
    // results.
    if (autoclose_askEmail(rows_[static_cast<size_t>(row)].client)) {
        changed_ = true;
        showRow(row);
    }
    rowChosen();
}

// The Close button, Escape and the window's own close all end up here, so this is the one place
// that saves. Without a change nothing is written.
void CAutoCloseConfigDlg::reject() {
    if (changed_ && autoclose_write(""))
        changed_ = false;
    QDialog::reject();
}
