/*
 * Builds four modal dialogs that gather choices and hold them until the caller reads them back.
 * Each constructor lays out its widgets and wires the buttons, and a handler checks the input
 * before it calls accept, so a refused entry shows a message and leaves the dialog open with its
 * text. The calculation dialog turns clicks on catalogue entries and keys into formula text and
 * puts that through three checks. The load dialog reads a folder once, when it is made, and its
 * Delete works on the files themselves.
 */
#include "setupdialogs.h"

#include "ansitext.h"
#include "boxformula.h"
#include "msgseam.h"
#include "numtext.h"
#include "reportdef.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes out every space, inside the text as well as at its ends, so "48 * K1.40" becomes
// "48*K1.40". Tabs and other white space stay.
std::string withoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Hands the OK button back through ok because the dialogs differ in what it does: one accepts at
// once, others check first. Cancel is already wired to reject. The caller must add the returned
// row to its layout, which then takes ownership of it.
QHBoxLayout* okCancel(QDialog* dialog, const QString& okText, QPushButton** ok) {
    auto* row = new QHBoxLayout;
    *ok = new QPushButton(okText, dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row->addWidget(*ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace

CSelectReportTypeDlg::CSelectReportTypeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Report Type"));
    auto* layout = new QVBoxLayout(this);
    const char* names[] = {"Monthly Summary", "Yearly Summary", "Employee Detail", "Year to Date"};
    // The button order is the contract with mode(), which looks up its letter by the same index. A
    // new type needs an entry in both arrays and a larger m_buttons.
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        layout->addWidget(m_buttons[i]);
    }
    // One button is checked from the start, so OK needs no test for a missing choice.
    m_buttons[0]->setChecked(true);
    QPushButton* ok = nullptr;
    layout->addLayout(okCancel(this, QStringLiteral("OK"), &ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Radio buttons under one parent exclude each other, so at most one matches: with button 2 checked
// the result is "E". The "0" after the loop covers the case of none checked.
std::string CSelectReportTypeDlg::mode() const {
    const char* modes[] = {"0", "Y", "E", "D"};
    for (int i = 0; i < 4; ++i)
        if (m_buttons[i]->isChecked())
            return modes[i];
    return "0";
}

// The type picks the catalogue whose entries are offered here and against which OnOK later checks
// the field numbers.
CEnterCalculationDlg::CEnterCalculationDlg(int type, QWidget* parent) : QDialog(parent), m_type(type) {
    setWindowTitle(QStringLiteral("Enter Calculation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Click One"), this));
    m_list = new QListWidget(this);
    // Field numbers run from 1 to reportcat_size(type) - 1. Undefined ones are left out, so after
    // the first gap a row no longer tells the field number.
    for (int n = 1; n < reportcat_size(type); ++n) {
        if (!reportcat_isDefined(type, n))
            continue;
        auto* item = new QListWidgetItem(ui_fromAnsi(reportcat_setupText(type, n)), m_list);
        // The number travels with the item, and OnEntryClicked reads it from here instead of
        // working it out from the row.
        item->setData(Qt::UserRole, n);
    }
    layout->addWidget(m_list);
    auto* keys = new QGridLayout;
    const char* labels[] = {"+", "-", "X", "/", "(", ")", "CE", "BS"};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(labels[i]), this);
        keys->addWidget(b, i / 4, i % 4);
        // A copy for the lambda, which runs long after this loop has ended. The key shown as X
        // enters "*", the sign used in the formula text.
        const std::string label = labels[i];
        connect(b, &QPushButton::clicked, this, [this, label] {
            if (label == "CE")
                OnClearEntry();
            else if (label == "BS")
                OnBackSpace();
            else
                Append(label == "X" ? "*" : label);
        });
    }
    layout->addLayout(keys);
    auto* form = new QFormLayout;
    auto* amountRow = new QHBoxLayout;
    m_amount = new QLineEdit(this);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    amountRow->addWidget(m_amount);
    amountRow->addWidget(add);
    form->addRow(QStringLiteral("Amount"), amountRow);
    m_title = new QLineEdit(this);
    m_title->setMaxLength(8);
    form->addRow(QStringLiteral("Field Title:"), m_title);
    m_calculation = new QLineEdit(this);
    // The limit holds for setText too, so text that Append would push past 50 characters is cut at
    // the end.
    m_calculation->setMaxLength(50);
    form->addRow(QStringLiteral("Calculation for new field"), m_calculation);
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    layout->addLayout(okCancel(this, QStringLiteral("OK"), &ok));
    connect(ok, &QPushButton::clicked, this, &CEnterCalculationDlg::OnOK);
    connect(add, &QPushButton::clicked, this, &CEnterCalculationDlg::OnAddAmount);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnEntryClicked(m_list->row(item)); });
}

// Adds the bare field number, 48 for example, with no operator before it. Two clicks in a row
// therefore join their digits, and the user has to enter a sign between them.
void CEnterCalculationDlg::OnEntryClicked(int row) {
    QListWidgetItem* item = m_list->item(row);
    if (!item)
        return;
    Append(std::to_string(item->data(Qt::UserRole).toInt()));
}

void CEnterCalculationDlg::Append(const std::string& text) {
    m_calculation->setText(m_calculation->text() + ui_fromAnsi(text));
}

void CEnterCalculationDlg::OnClearEntry() {
    m_calculation->clear();
}

// Removes one character, not one whole entry: "48*K1.40" becomes "48*K1.4". On an empty text chop
// does nothing.
void CEnterCalculationDlg::OnBackSpace() {
    QString text = m_calculation->text();
    text.chop(1);
    m_calculation->setText(text);
}

// Brings the amount to two decimals and adds it with a leading K, which keeps a constant apart
// from a field number. With "48*" in the calculation and 1.4 as the amount, the amount box then
// shows 1.40 and the calculation "48*K1.40".
void CEnterCalculationDlg::OnAddAmount() {
    std::string amount = num_formatPicture("#####.##", num_parse(ui_toAnsi(m_amount->text())));
    amount = withoutBlanks(amount);
    m_amount->setText(ui_fromAnsi(amount));
    Append("K" + amount);
    // Cleans the whole calculation, so blanks typed by hand earlier go as well.
    m_calculation->setText(ui_fromAnsi(withoutBlanks(calculationText())));
}

std::string CEnterCalculationDlg::calculationText() const {
    return ui_toAnsi(m_calculation->text());
}

std::string CEnterCalculationDlg::titleText() const {
    return ui_toAnsi(m_title->text());
}

// The checks run in order and the first failure supplies the message. formula_parse gets the
// highest field number of the type, which is one less than the catalogue size.
void CEnterCalculationDlg::OnOK() {
    std::string message;
    const std::string text = calculationText();
    Formula formula;
    if (formula_check(text.c_str(), &message) != 0 ||
        formula_parse(text.c_str(), reportcat_size(m_type) - 1, formula, &message) != 0) {
        msg_box(message, "Incorrect");
        return;
    }
    // Save's own scan as well (its field ranges and "Undefined" entries), so that a calculation
    // taken here is one Save can write.
    ReportCalculation scanned;
    // The scan result is dropped. Only the message counts here, and an empty one means that the
    // text was taken.
    message = ScanCalcToken(m_type, text, titleText(), &scanned);
    if (!message.empty()) {
        msg_box(message, "Incorrect");
        return;
    }
    accept();
}

CSaveCustomDlg::CSaveCustomDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Save Custom"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setMaxLength(30);
    form->addRow(QStringLiteral("Name of Report (Optional)"), m_name);
    m_file = new QLineEdit(this);
    m_file->setMaxLength(8);
    // Keeps a typed name to letters, digits and underscores, so no dot or folder separator can be
    // entered; the extension is not the user's to choose.
    m_file->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]{0,8}")), m_file));
    form->addRow(QStringLiteral("Report File Name"), m_file);
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    layout->addLayout(okCancel(this, QStringLiteral("OK"), &ok));
    connect(ok, &QPushButton::clicked, this, &CSaveCustomDlg::OnOK);
}

std::string CSaveCustomDlg::nameText() const {
    return ui_toAnsi(m_name->text());
}

std::string CSaveCustomDlg::fileText() const {
    return withoutBlanks(ui_toAnsi(m_file->text()));
}

// Only the file name is required. The report name may stay empty.
void CSaveCustomDlg::OnOK() {
    if (fileText().empty()) {
        msg_box("Please fill in a report file name", "Report File");
        return;
    }
    accept();
}

// The extension comes without its dot, "csm" for example, and is compared with upper and lower
// case kept apart.
CLoadReportFileDlg::CLoadReportFileDlg(const std::string& folder, const std::string& extension, QWidget* parent)
    : QDialog(parent), m_folder(folder) {
    setWindowTitle(QStringLiteral("Load File"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select report"), this));
    m_list = new QTableWidget(0, 2, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Report Name")});
    m_list->setColumnWidth(0, 75);
    m_list->setColumnWidth(1, 190);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    // With the error code a folder that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != "." + extension)
            continue;
        std::ifstream in(e.path());
        std::string first, second;
        std::getline(in, first);
        // The second line of a definition holds the report name. A file with fewer lines is still
        // listed, with that column empty.
        std::getline(in, second);
        files.emplace_back(e.path().filename().string(), second);
    }
    // Pairs sort by file name first, in byte order, so capitals come before small letters.
    std::sort(files.begin(), files.end());
    m_list->setRowCount(static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        m_list->setItem(static_cast<int>(i), 0, new QTableWidgetItem(ui_fromAnsi(files[i].first)));
        m_list->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ui_fromAnsi(files[i].second)));
    }
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(load);
    row->addWidget(remove);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(load, &QPushButton::clicked, this, &CLoadReportFileDlg::OnLoad);
    connect(remove, &QPushButton::clicked, this, &CLoadReportFileDlg::OnDelete);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLoadReportFileDlg::OnLoad() {
    const int row = m_list->currentRow();
    // Both tests are needed: a table can have a current row that is not selected, and a row must
    // not be loaded or deleted on that alone.
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        msg_box("Please select a report file to load", "No report selected");
        return;
    }
    // Just the file name, without the folder. The caller reads it through chosen() after the
    // dialog is accepted.
    m_chosen = ui_toAnsi(m_list->item(row, 0)->text());
    accept();
}

// Nothing is touched until the question is answered with OK. The dialog stays open afterwards, so
// several files can be deleted in turn.
void CLoadReportFileDlg::OnDelete() {
    const int row = m_list->currentRow();
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        msg_box("Please select a report file to delete", "No report selected");
        return;
    }
    if (msg_box("Delete selected report?", "Confirm", MsgOkCancel) != AnswerOk)
        return;
    std::error_code ec;
    fs::remove(fs::path(m_folder) / ui_toAnsi(m_list->item(row, 0)->text()), ec);
    m_list->removeRow(row);
}
