/*
 * Enters charges in one of two forms: a full form for a single charge, or a quick grid of
 * procedure and diagnosis codes. The exported functions open a CChargeSession, run the dialog on
 * it and close it. The session must be open before the dialog is built, since the full form takes
 * its doctors, default doctor and charge record from it. While the user types, changed codes are
 * looked up and their descriptions shown. Saving goes through accept, which leaves the dialog open
 * when the session refuses the data.
 */
#include "enterchargesdlg.h"

#include "balloon.h"
#include "chargesession.h"
#include "combobox.h"
#include "exportframe.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "text.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstring>

namespace {

// The rows of each entry type's inputs (0: hidden).
struct RowOf {
    // The field's CHG_ number, which is also its index in inputs_, labels_ and descriptions_.
    int field;
    // Counted from 1 at kRowPixels each: row 3 lies at 20 + 25 * 2 = 70.
    int row;
};
// Fields missing from a type's table stay hidden, and the first entry gets the focus. Types other
// than item and remark use the procedure rows, including the "MSP" type of a stored charge.
const std::vector<RowOf>& rowsFor(int type) {
    static const std::vector<RowOf> procedure = {
        {CHG_PROCEDURE, 3}, {CHG_DESCRIPTION, 4},      {CHG_PRICE, 5},         {CHG_DIAGNOSTIC_CODE, 7},
        {CHG_DOCTOR, 8},    {CHG_REFERRING_DOCTOR, 9}, {CHG_PRODUCT_CODE, 10}, {CHG_NOTE, 12}};
    static const std::vector<RowOf> item = {{CHG_ITEM, 3},  {CHG_DESCRIPTION, 4},  {CHG_QUANTITY, 6},
                                            {CHG_PRICE, 7}, {CHG_PRODUCT_CODE, 8}, {CHG_DOCTOR, 9}};
    static const std::vector<RowOf> remark = {{CHG_DESCRIPTION, 3}};
    return type == ChargeItem ? item : type == ChargeRemark ? remark : procedure;
}

// Left edge of the inputs; their labels start 120 pixels further left.
constexpr int kLeft = 190;
constexpr int kRowPixels = 25;

// The index search of a receivables reference file for an input.
CQOR_Input::Callback searchOf(int kind) {
    // The kind is captured by value because the callback runs long after this function has
    // returned. The module row is fetched at each search, not when the form is built.
    return [kind](CQOR_Input* input) {
        const CommonModuleRow& ar = common_moduleRowOrInv(2);
        qorsearch_Initialize(kind, "ar", ar.client.c_str(), ar.path.c_str());
        const char* chosen = qorsearch_Showsearch();
        // A search that ends without a choice leaves the input as it was.
        if (chosen && *chosen)
            input->SetValue(chosen);
    };
}

QFont courier12() {
    QFont f("Courier");
    // If Courier is not installed, the hint makes Qt look for another fixed-width font.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(12);
    return f;
}

} // namespace

// Builds one of the two forms; the charge address matters only to the full one, where 0 means a
// new charge.
CEnterChargesDlg::CEnterChargesDlg(QWidget* owner, CChargeSession& session, long chargeAddress, bool quick)
    : QDialog(owner), session_(session), quick_(quick) {
    setObjectName("CEnterChargesDlg");
    setWindowTitle("Optometry - Enter Charges");
    setFont(QFont("Tahoma", 10));
    auto* group = new QGroupBox(this);
    group->setObjectName("5072");
    // The group box is just a frame behind the form. The inputs are its siblings, not its
    // children, so disabling it does not disable them.
    group->setEnabled(false);
    group->lower();
    save_ = new QPushButton("&Save", this);
    save_->setObjectName("1");
    cancel_ = new QPushButton("Ca&ncel", this);
    cancel_->setObjectName("2");
    for (QPushButton* b : {save_, cancel_}) {
        b->setAutoDefault(false);
        b->resize(130, 27);
    }
    connect(save_, &QPushButton::clicked, this, &CEnterChargesDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    if (quick_)
        buildQuick();
    else
        buildFull(chargeAddress);
    // Placed only now because the build functions set the dialog's size. At 650 by 500 the buttons
    // start at x 190 and 330, y 458; being 130 wide, they have a gap of 10 between them.
    group->setGeometry(8, 8, width() - 16, height() - 60);
    save_->move(width() / 2 - 135, height() - 42);
    cancel_->move(width() / 2 + 5, height() - 42);
}

// Field numbers start at 1, and a number out of range gives null. The doctor has no input here,
// because a combo box takes its place.
CQOR_Input* CEnterChargesDlg::input(int field) const {
    return field >= 1 && field <= kFields ? inputs_[field] : nullptr;
}

QLabel* CEnterChargesDlg::description(int field) const {
    return field >= 1 && field <= kFields ? descriptions_[field] : nullptr;
}

// Column 0 is the procedure and column 1 the diagnosis; rows count from 0. Out of range gives
// null.
CQOR_Input* CEnterChargesDlg::quickInput(int row, int column) const {
    return row >= 0 && row < kQuickRows && (column == 0 || column == 1) ? quickInputs_[row][column] : nullptr;
}

QLabel* CEnterChargesDlg::quickDescription(int row, int column) const {
    return row >= 0 && row < kQuickRows && (column == 0 || column == 1) ? quickDescriptions_[row][column]
                                                                        : nullptr;
}

// Creates controls for all fields, not just those the entry type shows, so that accept can also
// write back the hidden values of a stored charge. layOutFull then decides what is visible.
void CEnterChargesDlg::buildFull(long chargeAddress) {
    entryType_ = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    entryType_->setObjectName("5069");
    entryType_->AddItem("2", "Procedure");
    entryType_->AddItem("0", "Item");
    entryType_->AddItem("1", "Remark");
    entryType_->setGeometry(kLeft, 20, 200, 26);
    auto* typeLabel = new QLabel("Entry Type", this);
    typeLabel->setGeometry(kLeft - 120, 23, 115, 20);
    const FieldDef* fields = kInvChargeRecord.fields;
    for (int n = 1; n <= kFields; ++n) {
        labels_[n] = new QLabel(fields[n].name, this);
        descriptions_[n] = new QLabel(this);
        descriptions_[n]->setObjectName(QString("description%1").arg(n));
        if (n == CHG_DOCTOR) {
            doctor_ = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
            doctor_->setObjectName("doctor");
            doctor_->setFont(courier12());
            for (const auto& [id, text] : session_.Doctors())
                doctor_->AddItem(id, text);
            // No CQOR_Input is made for the doctor, so code that goes through inputs_ has to
            // handle this field separately.
            continue;
        }
        const char type = static_cast<char>(fields[n].type);
        auto* in = new CQOR_Input(this);
        // Control numbers follow the field number, so field 3 becomes 5103. Type 'G' fields get
        // the calendar.
        in->CreateInput(type, fields[n].length, type == 'G' ? CQOR_Input::FlagCalendar : 0, this, 5100 + n,
                        nullptr, 0, nullptr);
        in->setObjectName(QString("field%1").arg(n));
        if (n == CHG_PROCEDURE)
            in->SetSearchCallback(searchOf(11));
        else if (n == CHG_DIAGNOSTIC_CODE)
            in->SetSearchCallback(searchOf(12));
        else if (n == CHG_REFERRING_DOCTOR)
            in->SetSearchCallback(searchOf(13));
        if (n == CHG_NOTE) {
            in->SetMaxLength(220);
            in->SetMultiLine(1);
        }
        in->SetChangeCallback([this, n](CQOR_Input*) { onFieldChanged(n); });
        inputs_[n] = in;
    }
    // The record belongs to the session, so it is emptied before a new charge is entered.
    session_.charge().ClearFields();
    // The caller's doctor is the default; loadCharge replaces it when the stored charge names one.
    if (doctor_)
        doctor_->SetValue(session_.caller().doctor);
    if (chargeAddress != 0) {
        isNew_ = false;
        // The address has to be set before the read, which uses it to find the charge.
        session_.charge().SetRecordAddress(chargeAddress);
        session_.charge().ReadRecord(1);
        loadCharge();
        // Offered for stored charges only, so that a charge of this type has an entry to show. New
        // charges never see it.
        entryType_->AddItem("3", "MSP");
        type_ = session_.charge().GetFieldInt(CHG_ENTRY_TYPE);
    }
    entryType_->SetValueInt(type_);
    // New charges are procedures; an existing one keeps its type.
    entryType_->setEnabled(false);
    resize(650, 500);
    layOutFull();
}

void CEnterChargesDlg::loadCharge() {
    // The stored charge shows as it is: no look-up replaces its description or price.
    loading_ = true;
    for (int n = 1; n <= kFields; ++n)
        if (inputs_[n])
            inputs_[n]->SetValue(session_.charge().GetField(n));
    // A stored charge without a doctor keeps the caller's doctor that buildFull has set.
    if (doctor_ && !session_.charge().IsFieldEmpty(CHG_DOCTOR))
        doctor_->SetValue(session_.charge().GetField(CHG_DOCTOR));
    // Must be cleared again, or later typing would no longer trigger the look-ups.
    loading_ = false;
}

// Hides all fields first and then places and shows those of type_, so nothing from another type's
// layout remains.
void CEnterChargesDlg::layOutFull() {
    for (int n = 1; n <= kFields; ++n) {
        QWidget* w = n == CHG_DOCTOR ? static_cast<QWidget*>(doctor_) : inputs_[n];
        if (w)
            w->hide();
        labels_[n]->hide();
        descriptions_[n]->hide();
    }
    QWidget* focus = nullptr;
    for (const RowOf& r : rowsFor(type_)) {
        const int y = 20 + kRowPixels * (r.row - 1);
        QWidget* w = r.field == CHG_DOCTOR ? static_cast<QWidget*>(doctor_) : inputs_[r.field];
        if (!w)
            continue;
        // Ten pixels per character, held between 60 and 300: a length of 3 gives 60, 8 gives 80
        // and 40 gives 300. The doctor's list has a fixed width.
        int width = r.field == CHG_DOCTOR
                        ? 300
                        : std::min(300, std::max(60, 10 * kInvChargeRecord.fields[r.field].length));
        int height = 20;
        if (r.field == CHG_NOTE) {
            width = 300;
            height = 100;
        }
        w->setGeometry(kLeft, y, width, height);
        w->show();
        labels_[r.field]->setGeometry(kLeft - 120, y, 115, 20);
        labels_[r.field]->show();
        // The description starts 8 pixels right of its input, so it moves with the input's width.
        descriptions_[r.field]->setGeometry(kLeft + width + 8, y, 300, 20);
        descriptions_[r.field]->show();
        if (!focus)
            focus = w;
    }
    if (focus)
        focus->setFocus();
}

// Looks up a changed code and shows what belongs to it. Does nothing while loadCharge fills the
// form, so stored descriptions and prices survive.
void CEnterChargesDlg::onFieldChanged(int field) {
    CQOR_Input* in = inputs_[field];
    if (!in || loading_)
        return;
    const std::string value = in->GetValueStr();
    if (field == CHG_PROCEDURE) {
        // The find has to come first, because otherFile_field then reads from the record it found.
        // An unknown procedure leaves description, price and product code as they are. These three
        // fields have no branch of their own here, so setting them starts no further look-up.
        if (charge_findProcedure(value)) {
            inputs_[CHG_DESCRIPTION]->SetValue(otherFile_field(OtherArProcedure, 2));
            inputs_[CHG_PRICE]->SetValue(otherFile_field(OtherArProcedure, 5));
            inputs_[CHG_PRODUCT_CODE]->SetValue(otherFile_field(OtherArProcedure, 7));
        }
    } else if (field == CHG_DIAGNOSTIC_CODE) {
        // Unlike with a procedure, an unknown code clears the text, so no description of an
        // earlier code remains beside it.
        descriptions_[field]->setText(charge_findDiagnosis(value) ? otherFile_field(OtherArDiagnose, 2) : "");
    } else if (field == CHG_REFERRING_DOCTOR) {
        QString text;
        if (charge_findReferringDoctor(value))
            text =
                QString("%1, %2").arg(otherFile_field(OtherArRefDoc, 4), otherFile_field(OtherArRefDoc, 3));
        descriptions_[field]->setText(text);
    }
}

// Builds kQuickRows rows, each with a procedure on the left and a diagnosis on the right.
void CEnterChargesDlg::buildQuick() {
    auto* procedureTitle = new QLabel("Procedure", this);
    auto* diagnosticTitle = new QLabel("Diagnostic", this);
    QFont bold("Tahoma", 13);
    bold.setBold(true);
    procedureTitle->setFont(bold);
    diagnosticTitle->setFont(bold);
    procedureTitle->setGeometry(20, 20, 150, 22);
    diagnosticTitle->setGeometry(330, 20, 150, 22);
    const FieldDef* fields = kInvChargeRecord.fields;
    const int columnFields[2] = {CHG_PROCEDURE, CHG_DIAGNOSTIC_CODE};
    for (int row = 0; row < kQuickRows; ++row) {
        for (int column = 0; column < 2; ++column) {
            const int f = columnFields[column];
            auto* in = new CQOR_Input(this);
            // Numbers run along the rows: row 0 has 5200 and 5201, row 1 has 5202 and 5203.
            in->CreateInput(static_cast<char>(fields[f].type), fields[f].length, 0, this,
                            5200 + row * 2 + column, nullptr, 0, nullptr);
            in->setObjectName(QString("quick%1_%2").arg(row).arg(column));
            in->SetSearchCallback(searchOf(column == 0 ? 11 : 12));
            in->SetChangeCallback([this, row, column](CQOR_Input*) { onQuickChanged(row, column); });
            // The columns start at 20 and 330, under their titles. Row 2 lies at 50 + 2 * 30 =
            // 110.
            const int x = 20 + column * 310, y = 50 + row * 30;
            in->setGeometry(x, y, 100, 22);
            auto* text = new QLabel(this);
            text->setGeometry(x + 106, y, 190, 22);
            quickInputs_[row][column] = in;
            quickDescriptions_[row][column] = text;
        }
    }
    resize(640, 260);
    quickInputs_[0][0]->setFocus();
}

// The column decides which file is searched. The text starts empty, so an unknown code clears the
// old description.
void CEnterChargesDlg::onQuickChanged(int row, int column) {
    const std::string value = quickInputs_[row][column]->GetValueStr();
    QString text;
    if (column == 0 && charge_findProcedure(value))
        text = otherFile_field(OtherArProcedure, 2);
    else if (column == 1 && charge_findDiagnosis(value))
        text = otherFile_field(OtherArDiagnose, 2);
    quickDescriptions_[row][column]->setText(text);
}

// Handles Save for both forms. When a check or the save fails, it returns without calling
// QDialog::accept, so the user's entries stay on the screen.
void CEnterChargesDlg::accept() {
    if (quick_) {
        std::vector<QuickChargeRow> rows;
        // Blank rows are passed on too. This keeps the positions in the list equal to the grid
        // rows, so problem.row finds the right input for the balloon.
        for (int row = 0; row < kQuickRows; ++row)
            rows.push_back({quickInputs_[row][0]->GetValueStr(), quickInputs_[row][1]->GetValueStr()});
        const QuickChargeProblem problem = session_.CheckQuick(rows);
        // A negative row means there is no problem. The whole grid is checked before SaveQuick is
        // called, so a bad row stops the good ones as well.
        if (problem.row >= 0) {
            balloon_showForControl("Invalid", problem.message, quickInputs_[problem.row][problem.column],
                                   BalloonError);
            return;
        }
        session_.SaveQuick(rows);
        QDialog::accept();
        return;
    }
    CInvCharge& charge = session_.charge();
    // Hidden inputs are written too, so values the entry type does not show are passed on with the
    // rest.
    for (int n = 1; n <= kFields; ++n)
        if (inputs_[n])
            charge.SetField(n, inputs_[n]->GetValueStr().c_str());
    // The doctor comes from the combo box, which the loop above does not cover.
    if (doctor_)
        charge.SetField(CHG_DOCTOR, doctor_->GetValue());
    std::vector<std::string> messages;
    if (!session_.SaveCharge(type_, isNew_, &messages)) {
        for (const std::string& m : messages)
            msg_box(m);
        return;
    }
    QDialog::accept();
}

// Edits the charge at chargeAddress, or a new one when it is 0. Returns -1 when the session cannot
// be opened, otherwise the address the charge record holds afterwards. That is not proof of a
// save, since the result of the dialog is not looked at.
extern "C" int opEditCharge(const char* patient, const char* doctor, char sourceLetter, const char* sourceId,
                            int chargeAddress, const char* date) {
    CChargeSession session;
    ChargeCaller caller;
    caller.patient = patient ? patient : "";
    caller.doctor = doctor ? doctor : "";
    caller.sourceLetter = sourceLetter;
    caller.sourceId = sourceId ? sourceId : "";
    caller.date = date ? date : "";
    if (!session.Open(caller))
        return -1;
    if (common_haveApplication()) {
        // The block ends the dialog's life before the session it works on is closed.
        CEnterChargesDlg dialog(QApplication::activeWindow(), session, chargeAddress, false);
        dialog.exec();
    }
    // Read before Close, while the session still holds the charge.
    const long address = session.charge().GetRecordAddress();
    session.Close();
    return static_cast<int>(address);
}

// Runs the quick grid for new charges. Returns -1 when the session cannot be opened and otherwise
// 1, whether the user saved or cancelled. Null texts are taken as empty.
extern "C" int opQuickAddCharge(const char* patient, const char* doctor, char sourceLetter,
                                const char* sourceId, const char* diagnosticCode, const char* date) {
    CChargeSession session;
    ChargeCaller caller;
    caller.patient = patient ? patient : "";
    caller.doctor = doctor ? doctor : "";
    caller.sourceLetter = sourceLetter;
    caller.sourceId = sourceId ? sourceId : "";
    caller.diagnosticCode = diagnosticCode ? diagnosticCode : "";
    caller.date = date ? date : "";
    if (!session.Open(caller))
        return -1;
    if (common_haveApplication()) {
        CEnterChargesDlg dialog(QApplication::activeWindow(), session, 0, true);
        dialog.exec();
    }
    session.Close();
    return 1;
}
