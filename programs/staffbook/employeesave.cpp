// Save of the employees window with its checks and audit trail, the banking-change approval,
// Reactivate and the notes' save.
#include "employeesdlg.h"

#include "ansitext.h"
#include "bankname.h"
#include "codepage.h"
#include "combobox.h"
#include "dberror.h"
#include "datetext.h"
#include "deductiondefinition.h"
#include "employeeid.h"
#include "employeelistctrl.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "notesedit.h"
#include "numtext.h"
#include "paydepos.h"
#include "paymast.h"
#include "payratem.h"
#include "payytd.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sinnumber.h"
#include "text.h"
#include "tracker.h"

#include <QPushButton>
#include <QTextDocument>
#include <QTabWidget>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDepositKey = 9;
// The file number goes to the lock call and the key number to the key search; the two are not
// interchangeable.
constexpr int kYtdFile = 10, kYtdKey = 11;
constexpr int kRatesKey = PAYRATEM_KEY;
// Field numbers in the employee master, used both to find a control with source 0 and to index the
// master's slots.
constexpr int kSin = 6, kCostAccount = 20, kStartDate = 18, kChequeIssued = 98;
constexpr int kFirstName = 104, kLastName = 105, kInitial = 106;
constexpr int kSlotSize = 128;

// Drops trailing NULs as well as blanks, so padded record text and typed text compare equal.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Cuts or pads to the exact key length, because stored keys are blank-filled: "12" with length 5
// becomes "12" and three blanks.
std::string keyOf(const std::string& text, int length) {
    std::string k = text.substr(0, static_cast<size_t>(length));
    k.resize(static_cast<size_t>(length), ' ');
    return k;
}

// The bound is fixed at kSlotSize, so the target must be a full record slot and not a smaller
// buffer.
void setSlot(char* slot, const std::string& text) {
    text_copyBounded(slot, text.c_str(), kSlotSize);
}

// A question whose safe answer, No, is the default.
bool askDefaultNo(const std::string& text, const std::string& caption) {
    // Only button 0 counts as Yes; a result other than 0 is taken as No.
    return msg_choose(text, caption, {"&Yes", "&No"}, 1) == 0;
}

// Zero is a valid user id; only a negative one means that nobody with an id is signed on.
bool haveUserId() {
    return g_session.userId >= 0;
}

constexpr const char* kNeedsUserId = "Banking approval needs a signed-on user with a user id";
constexpr const char* kAuthorization = "Authorization Required";

} // namespace

std::string CEmployeesDlg::InputValue(const FieldControlEntry& e) const {
    // An entry has either a choice list or an input. The list is asked first, and a null value
    // from it becomes an empty string.
    if (e.choice) {
        const char* v = e.choice->GetValue();
        return v ? v : "";
    }
    // A rejected change's bank numbers are stored empty, not as the number 0.
    if (m_bankRejected && e.source == 2 && e.field >= DEP_TRANSIT && e.field <= DEP_ACCOUNT)
        return "";
    return e.input->GetValueStr();
}

// Queues one audit entry for a changed field, in Edit mode only. It must be called before the new
// value goes into the record slot, since the caller passes that slot as the old text. Source 0 is
// the master, 2 the deposit and 3 the year-to-date record; other sources are treated as pay rates,
// with the pay code as field.
void CEmployeesDlg::RecordChange(int source, int field, const std::string& oldText, const std::string& newText) {
    if (m_mode != EmployeeMode::Edit)
        return;
    const std::string before = rtrim(oldText), after = rtrim(newText);
    if (before == after)
        return;
    const FieldTable* table = source == 0   ? &kEmployeeMasterRecord
                              : source == 2 ? &kEmployeeDepositRecord
                              : source == 3 ? &kYearToDateRecord
                                            : nullptr;
    std::string message;
    int type = 'N';
    if (table) {
        // Field numbers start at 1 and index the table directly, so 0 and numbers past the count
        // are dropped before the lookup.
        if (field < 1 || field > table->fieldCount)
            return;
        message = num_printf(source == 3 ? "Changed YTD %s" : "Changed %s", table->fields[field].name);
        type = table->fields[field].type;
    } else {
        message = num_printf("Changed paycode %d rate", field);
    }
    const std::string id = m_id;
    // Numeric types are compared by value, so "12.50" against "12.5" leaves no entry although the
    // texts differ.
    if (type == 'N' || type == 'B' || type == 'C' || type == 'D') {
        double a = num_parse(before), b = num_parse(after);
        // Type D is held in hundredths: 1250 and 1375 are logged as 12.5 and 13.75.
        if (type == 'D') {
            a *= 0.01;
            b *= 0.01;
        }
        if (a != b)
            tracker_addChangeNumbers(1, id.c_str(), "1", message.c_str(), "", "", a, b);
        return;
    }
    std::string a = before, b = after;
    // Dates are logged in display form, or as raw text when the conversion fails. Two stored forms
    // that display alike leave no entry.
    if (type == 'G') {
        char shown[16];
        a = date_toDisplay(before.c_str(), shown, sizeof shown) ? shown : before;
        b = date_toDisplay(after.c_str(), shown, sizeof shown) ? shown : after;
        if (a == b)
            return;
    }
    tracker_addChange(1, id.c_str(), "1", message.c_str(), "", "", a.c_str(), b.c_str());
}

// For values held as doubles. The numbers are compared first, so a stored "5.000" and a value of 5
// count as unchanged.
void CEmployeesDlg::RecordNumberChange(int source, int field, const std::string& stored, double value) {
    if (num_parse(stored) == value)
        return;
    char text[64];
    num_formatTrimmed(text, value);
    RecordChange(source, field, stored, text);
}

// An address of 0 or less means there is no record, which counts as success. Otherwise the lock is
// tried once without waiting, and a failure names the holder and returns false.
bool CEmployeesDlg::LockRecord(int dataFile, long address, const char* fileName) {
    if (address <= 0)
        return true;
    if (LOKREC(dataFile, ISAM_LOCK_NOWAIT, address) == 0)
        return true;
    const char* holder = m_lockAdvise.LookupLockUser(g_session.payClient.c_str(), fileName, address);
    msg_box(std::string("Employee Record is locked by another user (") + holder + ")");
    return false;
}

bool CEmployeesDlg::LockYtdRecord(long address) {
    return LockRecord(kYtdFile, address, "payytd");
}

// Runs all checks first, then writes the whole employee as one group and clears the window.
// Returns false when a check, a user's answer, a lock or the commit stops it. Records are prepared
// in shared buffers: unpacked or cleared, overwritten from the inputs and deductions, then saved.
bool CEmployeesDlg::OnSave() {
    if (m_mode != EmployeeMode::New && m_mode != EmployeeMode::Edit)
        return false;
    // 1. the number
    m_id = rtrim(m_id);
    // Catches an empty number as well as one made only of zeros, since neither has a character
    // other than '0'.
    if (m_id.find_first_not_of('0') == std::string::npos) {
        msg_box("* Employee ID missing - Please contact Tessaly Data *", "Error");
        return false;
    }
    // 2. required and recommended inputs
    for (FieldControlEntry& e : m_entries) {
        // Check 1 must be filled in; check 2 may stay empty if the user agrees. Other values are
        // not checked here. The first refusal ends the save.
        if (e.check == 1) {
            const int ok = e.choice ? e.choice->CheckRequired(e.label.c_str(), 2, 1)
                                    : e.input->CheckRequired(e.label.c_str(), 2, 1);
            if (!ok)
                return false;
        } else if (e.check == 2) {
            const bool empty = e.choice ? e.choice->IsEmpty() != 0 : e.input->IsEmpty(1) != 0;
            if (empty && msg_box(e.label + " is recommended, Ignore?", "Recommended", MsgYesNo) != AnswerYes) {
                (e.choice ? static_cast<QWidget*>(e.choice) : static_cast<QWidget*>(e.input))->setFocus();
                return false;
            }
        }
    }
    // 3. SIN
    const int sinAt = FindFieldControl(0, kSin);
    // A negative index means the window has no such control, and the check is then skipped.
    if (sinAt >= 0) {
        FieldControlEntry& e = m_entries[static_cast<size_t>(sinAt)];
        if (!sin_isValid(InputValue(e)) &&
            msg_box("SIN is not valid\n\nIgnore and Continue?", "SIN", MsgYesNo) != AnswerYes) {
            e.input->setFocus();
            return false;
        }
    }
    // The name the bank files carry: refused here, where it can be retyped, rather than at the
    // deposit, where it would hold up every employee's.
    const int accountAt = FindFieldControl(2, DEP_ACCOUNT);
    // Names matter to the bank files only when there is an account number, so an employee without
    // one passes with any name.
    if (m_depositFiles && accountAt >= 0 && !rtrim(InputValue(m_entries[static_cast<size_t>(accountAt)])).empty()) {
        const std::pair<int, const char*> parts[] = {
            {kLastName, "Last Name"}, {kFirstName, "First Name"}, {kInitial, "Initial"}};
        for (const auto& [field, label] : parts) {
            const int at = FindFieldControl(0, field);
            if (at < 0)
                continue;
            // The parts are tried in the order last name, first name, initial, and the focus goes
            // to the first one with a problem.
            FieldControlEntry& e = m_entries[static_cast<size_t>(at)];
            const std::string problem = bank_nameProblem(InputValue(e), label, "employee " + m_id);
            if (!problem.empty()) {
                msg_box(problem, "Bank Name");
                e.input->setFocus();
                return false;
            }
        }
    }
    // 4. Cost Account in the GL
    if (!m_payAlone) {
        const int n = FindFieldControl(0, kCostAccount);
        if (n >= 0 && !m_entries[static_cast<size_t>(n)].input->CheckValid("Cost Account", 2, 1))
            return false;
    }
    // 5. age
    const int birthAt = FindFieldControl(0, EMP_DATE_OF_BIRTH);
    if (birthAt >= 0) {
        const std::string birth = rtrim(InputValue(m_entries[static_cast<size_t>(birthAt)]));
        // A birth date that is empty or has day number 0 skips the age question.
        if (!birth.empty() && date_dayNumber(birth.c_str()) != 0) {
            date_setToday();
            const int age = date_yearsBetween(date_today(), birth.c_str());
            if ((age < 18 || age >= 99) &&
                !askDefaultNo("This employee is under 18 years of age. Are you sure you want to continue ?",
                              "Young Employee"))
                return false;
        }
    }
    // 6. the stored record
    const std::string key = keyOf(m_id, 5);
    // An address of 0 means no such employee. New requires that result, and Edit requires the
    // opposite.
    const long found = FindMaster(m_id);
    CProceduralRecord& master = paymast_record();
    CProceduralRecord& deposit = paydepos_record();
    long depositAt = 0;
    long ytdAt = 0;
    if (m_mode == EmployeeMode::New) {
        if (found != 0) {
            msg_box("* Employee already Exists *", "Error");
            return false;
        }
    } else {
        if (found == 0) {
            msg_box("* Employee was deleted on us *", "No Go");
            return false;
        }
        if (m_restart) {
            // A search without a hit is turned into 0, which the lock lets pass and which later
            // skips the reset of the year-to-date record.
            ytdAt = EQLKEY(kYtdKey, key.c_str());
            if (ytdAt < 0)
                ytdAt = 0;
            // The year-to-date record is taken before anything is written.
            if (!LockYtdRecord(ytdAt))
                return false;
        }
    }

    // From here to isam_commitGroup the function has no return. A new check that can refuse
    // belongs above this line, or the group would be left open.
    isam_beginGroup();
    if (m_mode == EmployeeMode::New) {
        if (m_depositFiles) {
            // A deposit record already stored under the new number is deleted first, so the one
            // added further down does not meet it.
            const long old = EQLKEY(kDepositKey, key.c_str());
            if (old > 0) {
                deposit.address = old;
                deposit.unpack(0);
                paydepos_deleteRecord();
            }
        }
        // The record buffers are shared, so without clearing, values of a previously read employee
        // would be written into the new one.
        master.clearSlots();
        payytd_record().clearSlots();
        deposit.clearSlots();
    } else {
        // The stored record is read in full before the inputs overwrite it, so fields that have no
        // control in the window keep their values.
        master.address = found;
        paymast_unpackFields(0);
        if (m_depositFiles) {
            depositAt = EQLKEY(kDepositKey, key.c_str());
            if (depositAt > 0) {
                deposit.address = depositAt;
                deposit.unpack(0);
            } else {
                // Zero marks an employee without a deposit record; the deposit inputs are then
                // skipped and no deposit record is saved.
                depositAt = 0;
            }
        }
    }

    // 7, 8. every input with its audit entry
    tracker_clearChanges();
    for (FieldControlEntry& e : m_entries) {
        const std::string value = InputValue(e);
        if (e.source == 0) {
            // Audit first, then overwrite: after setSlot the old value would be gone and the
            // comparison would find no change.
            RecordChange(0, e.field, master.slot(e.field), value);
            setSlot(master.slot(e.field), value);
        } else if (e.source == 1) {
            // Each pay rate is a record of its own, keyed by employee and pay code. It is read,
            // changed and saved within this pass, because the next rate entry reuses the same
            // buffer.
            const std::string rateKey = payratem_keyText(m_id.c_str(), e.field);
            const long rate = EQLKEY(kRatesKey, rateKey.c_str());
            CProceduralRecord& r = payratem_record();
            if (rate > 0) {
                r.address = rate;
                payratem_unpackFields(0);
                // Only an existing rate has an old value to compare, so a newly added rate leaves
                // no audit entry.
                RecordChange(1, e.field, payratem_field(RATE_AMOUNT), value);
            } else {
                r.clearSlots();
            }
            setSlot(payratem_field(RATE_EMPLOYEE), m_id);
            setSlot(payratem_field(RATE_PAY_CODE), num_printf("%2d", e.field));
            setSlot(payratem_field(RATE_AMOUNT), value);
            // Mode 0 rewrites the record that was found; mode 1 adds a new one.
            payratem_saveRecord(rate > 0 ? 0 : 1);
        } else if (m_depositFiles && (m_mode == EmployeeMode::New || depositAt > 0)) {
            RecordChange(2, e.field, deposit.slot(e.field), value);
            if (e.field == DEP_STATUS) {
                // The stored status must be read before the setSlot below replaces it. Entering
                // 'P' stamps the changing user and leaving 'P' the deciding one, so a rejection is
                // stamped in DEP_APPROVED_USER just as an approval is.
                const bool wasPending = deposit.slot(DEP_STATUS)[0] == 'P';
                const bool isPending = !value.empty() && value[0] == 'P';
                const std::string user = num_printf("%d", g_session.userId);
                if (wasPending && !isPending) {
                    RecordChange(2, DEP_APPROVED_USER, deposit.slot(DEP_APPROVED_USER), user);
                    setSlot(deposit.slot(DEP_APPROVED_USER), user);
                } else if (!wasPending && isPending) {
                    RecordChange(2, DEP_CHANGED_USER, deposit.slot(DEP_CHANGED_USER), user);
                    setSlot(deposit.slot(DEP_CHANGED_USER), user);
                }
            }
            setSlot(deposit.slot(e.field), value);
        }
    }
    // 9. deductions
    for (int k = 0; k < static_cast<int>(m_deductions.size()) && k < kDeductionTableSize; ++k) {
        const DeductionSlot& d = m_deductions[static_cast<size_t>(k)];
        // Each deduction takes three neighbouring master fields, in the order amount, code,
        // maximum: slot 2 uses EMP_FIRST_DEDUCTION + 6, + 7 and + 8.
        const int amount = EMP_FIRST_DEDUCTION + 3 * k;
        RecordNumberChange(0, amount, master.slot(amount), d.amount);
        RecordChange(0, amount + 1, master.slot(amount + 1), d.code);
        RecordNumberChange(0, amount + 2, master.slot(amount + 2), d.maximum);
        // Stored with fixed decimals, three for the amount and two for the maximum, so 12.5
        // becomes "12.500" and "12.50".
        setSlot(master.slot(amount), num_fixed(d.amount, 3));
        setSlot(master.slot(amount + 1), d.code);
        setSlot(master.slot(amount + 2), num_fixed(d.maximum, 2));
    }
    // 10. name and number
    const std::string last = rtrim(master.slot(kLastName)), first = rtrim(master.slot(kFirstName));
    const std::string initial = rtrim(master.slot(kInitial));
    // Only the first letter of the initial is used: last "Doe", first "Jane" and initial "Quinn"
    // give "Doe, Jane Q".
    const std::string name = initial.empty() ? num_printf("%s, %s", last.c_str(), first.c_str())
                                             : num_printf("%s, %s %c", last.c_str(), first.c_str(), initial[0]);
    setSlot(master.slot(EMP_NAME), name);
    setSlot(master.slot(EMP_NUMBER), m_id);

    // 11. the records
    long address = found;
    if (m_mode == EmployeeMode::New) {
        paymast_saveRecord(1);
        // A new record has its address only after the add; the list needs it below.
        address = master.address;
        if (m_depositFiles) {
            setSlot(deposit.slot(DEP_EMPLOYEE), m_id);
            paydepos_saveRecord(1);
        }
        // The year-to-date record of a new employee starts with nothing but the number.
        payytd_record().clearSlots();
        setSlot(payytd_field(YTD_EMPLOYEE), m_id);
        payytd_saveRecord(1);
    } else {
        paymast_saveRecord(0);
        if (m_depositFiles && depositAt > 0)
            paydepos_saveRecord(0);
        // The restart set by OnReactivate is carried out here, on the record locked before the
        // group began.
        if (m_restart && ytdAt > 0) {
            CProceduralRecord& ytd = payytd_record();
            ytd.address = ytdAt;
            // The record is read first, so that only the two runs of EI fields are emptied and the
            // other totals are kept. Both loops rely on those fields being numbered consecutively.
            payytd_unpackFields(0);
            for (int n = 0; n < 28; ++n)
                setSlot(ytd.slot(YTD_EI_PERIOD_1 + n), "");
            for (int n = 0; n < 54; ++n)
                setSlot(ytd.slot(YTD_EI_HOURS_1 + n), "");
            payytd_saveRecord(0);
        }
    }
    // 12, 13. notes and the audit trail
    SaveNotes();
    // Written inside the group, like the notes, so the trail is refused or kept together with the
    // changes it describes.
    tracker_writeChanges("", -1);
    if (isam_commitGroup() != 0) {
        // Refused whole (a full disk): nothing of the employee was written; the window keeps
        // the values for another try.
        db_reportError("Employee Master", 7);
        return false;
    }

    char shown[96];
    // The number is padded or cut to five characters so the names line up, and the bounded print
    // cuts a name too long for the buffer.
    std::snprintf(shown, sizeof shown, "%-5.5s - %s", employeeId_shown(m_id).c_str(), name.c_str());
    // The list rows are built through paymast_field, so the master buffer must hold this employee
    // again before the list is touched.
    master.address = address;
    paymast_unpackFields(1);
    if (m_mode == EmployeeMode::New) {
        m_idCombo->AddItem(m_id, shown);
        m_list->AddEmployee(address, paymast_field, true);
    } else {
        const int row = m_list->FindByData(address, false);
        if (row >= 0)
            m_list->SetEmployeeRow(address, paymast_field, row);
        // The item's text is the bare number, which findText matches; the longer form with the
        // name sits in a separate data role, so only that role is updated.
        const int item = m_idCombo->findText(QString::fromStdString(m_id));
        if (item >= 0)
            m_idCombo->setItemData(item, ui_fromAnsi(shown), Qt::UserRole + 1);
    }
    // 14.
    ClearEmployee();
    return true;
}

// Stores the notes as numbered lines, one record each, and only if the text was edited. It runs
// within OnSave's group and uses the addresses remembered in m_noteAddresses.
void CEmployeesDlg::SaveNotes() {
    if (m_notes->document()->isModified()) {
        std::vector<std::string> lines;
        const std::string text = m_notes->GetText();
        // Empty text gives no lines at all, so each loaded note record is deleted below.
        if (!text.empty()) {
            size_t at = 0;
            // The test includes the end position, so text that ends in a line break yields a last
            // empty line: "a" and a break give "a" and "".
            while (at <= text.size()) {
                const size_t end = text.find("\r\n", at);
                lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
                if (end == std::string::npos)
                    break;
                at = end + 2;
            }
        }
        CProceduralRecord& r = paynotm_record();
        // Loaded lines are rewritten in place and further ones added before any old one goes, so
        // an interruption leaves lines, never none.
        for (size_t i = 0; i < lines.size() && i < 100; ++i) {
            // The line is cut to 40 characters before the conversion, so text beyond that is not
            // stored.
            std::string line = text_ansiToOem(lines[i].substr(0, 40));
            char employee[8], number[4], body[48];
            text_copyBounded(employee, m_id.c_str(), sizeof employee);
            std::snprintf(number, sizeof number, "%02d", static_cast<int>(i));
            text_copyBounded(body, line.c_str(), sizeof body);
            if (i < m_noteAddresses.size()) {
                r.address = m_noteAddresses[i];
                paynotm_unpackFields();
                paynotm_copyField(NOTE_EMPLOYEE, employee, 1);
                paynotm_copyField(NOTE_LINE, number, 1);
                paynotm_copyField(NOTE_TEXT, body, 1);
                r.save(0);
            } else {
                r.clearSlots();
                // A new record's image is filled with blanks first, so bytes outside the three
                // copied fields hold no remains of another note.
                std::memset(r.image(), ' ', kNoteLength);
                paynotm_copyField(NOTE_EMPLOYEE, employee, 1);
                paynotm_copyField(NOTE_LINE, number, 1);
                paynotm_copyField(NOTE_TEXT, body, 1);
                paynotm_addRecord();
            }
        }
        for (size_t i = lines.size(); i < m_noteAddresses.size(); ++i) {
            r.address = m_noteAddresses[i];
            paynotm_unpackFields();
            paynotm_deleteRecord();
        }
    }
    m_noteAddresses.clear();
}

// ---- banking approval ----

void CEmployeesDlg::SetDepositStatusChoices(bool withPending) {
    const int n = FindFieldControl(2, DEP_STATUS);
    if (n < 0 || !m_entries[static_cast<size_t>(n)].choice)
        return;
    CQOR_ComboBox* status = m_entries[static_cast<size_t>(n)].choice;
    status->DeleteItemText("P");
    if (withPending)
        status->AddItem("P", "Pending Approval");
}

// Sets the button from the stored status, so the deposit record must already be in its buffer. It
// starts disabled, and each case then enables what the user may do. With approval in use, level 2
// may start a change, while a pending one needs level 3 and a user other than the one who made it.
void CEmployeesDlg::UpdateBankingButton() {
    m_banking->setEnabled(false);
    m_banking->setText("Modify Banking");
    if (!m_depositFiles)
        return;
    const std::string status = rtrim(paydepos_field(DEP_STATUS));
    if (m_bankingApproval && status == "P") {
        if (QWidget* w = FieldWidget(2, DEP_STATUS))
            w->setEnabled(false);
        m_banking->setText("Pending...");
        const std::string changed = rtrim(paydepos_field(DEP_CHANGED_USER));
        // The test for empty comes first because atoi turns an empty text into 0, which is itself
        // a valid user id.
        const bool sameUser = !changed.empty() && std::atoi(changed.c_str()) == g_session.userId;
        if (m_userLevel == 3 && !sameUser) {
            m_banking->setText("Approve / Reject");
            m_banking->setEnabled(true);
        }
    } else if (m_bankingApproval) {
        m_banking->setEnabled(m_userLevel >= 2);
    } else {
        m_banking->setEnabled(true);
    }
}

// Without approval this only unlocks the bank inputs. With approval it either decides a pending
// change or starts a new one. In all cases only the controls change; the deposit record is written
// by OnSave.
void CEmployeesDlg::OnModifyBanking() {
    if (m_mode != EmployeeMode::Edit || !m_depositFiles)
        return;
    const int bank[] = {DEP_TRANSIT, DEP_INSTITUTION, DEP_ACCOUNT};
    if (!m_bankingApproval) {
        for (int field : bank)
            if (QWidget* w = FieldWidget(2, field))
                w->setEnabled(true);
        m_bankingHidden = true;
        m_banking->hide();
        return;
    }
    const std::string status = rtrim(paydepos_field(DEP_STATUS));
    const int statusAt = FindFieldControl(2, DEP_STATUS);
    CQOR_ComboBox* statusList = statusAt >= 0 ? m_entries[static_cast<size_t>(statusAt)].choice : nullptr;
    if (status == "P") {
        if (m_userLevel < 3)
            return;
        if (!haveUserId()) {
            msg_box(kNeedsUserId, kAuthorization);
            return;
        }
        // Cancel is the default button, and a result other than the first two leaves everything as
        // it was.
        const int choice = msg_choose("Approve or Reject changes made to Banking information?", kAuthorization,
                                      {"Approve", "Reject", "Cancel"}, 2);
        if (choice == 0) {
            // Moving the control away from "P" is what makes OnSave stamp the deciding user.
            if (statusList)
                statusList->SetValue("E");
            m_banking->setText("Approved");
        } else if (choice == 1) {
            if (statusList)
                statusList->SetValue("D");
            for (int field : bank) {
                const int n = FindFieldControl(2, field);
                if (n >= 0)
                    SetFieldText(m_entries[static_cast<size_t>(n)], "");
            }
            m_banking->setText("Rejected");
            // Tells InputValue to return empty text for the bank numbers when the employee is
            // saved.
            m_bankRejected = true;
        } else {
            return;
        }
        m_banking->setEnabled(false);
        return;
    }
    if (m_userLevel < 2)
        return;
    if (!haveUserId()) {
        msg_box(kNeedsUserId, kAuthorization);
        return;
    }
    // Asked before a control is touched, so a No leaves the window unchanged.
    if (!askDefaultNo("Changes made to Banking information will not take effect until approved by an authorized "
                      "user\n\nContinue ?",
                      kAuthorization))
        return;
    if (statusList) {
        // The pending choice must be in the list before it can be selected. The list is then
        // disabled, so the status stays at "P" until the save.
        SetDepositStatusChoices(true);
        statusList->SetValue("P");
        statusList->setEnabled(false);
    }
    for (int field : bank) {
        const int n = FindFieldControl(2, field);
        if (n < 0)
            continue;
        CQOR_Input* input = m_entries[static_cast<size_t>(n)].input;
        // The inputs need both calls, since an enabled input that is still read-only would not
        // accept typing.
        input->setEnabled(true);
        input->setReadOnly(false);
    }
    if (QWidget* transit = FieldWidget(2, DEP_TRANSIT))
        transit->setFocus();
    m_banking->setEnabled(false);
}

// ---- Reactivate ----

void CEmployeesDlg::OnReactivate() {
    if (m_mode != EmployeeMode::Edit || !m_terminated)
        return;
    date_setToday();
    const std::string today = date_today();
    const std::string term = rtrim(paymast_field(EMP_TERM_DATE));
    const int days = date_daysBetween(term.c_str(), today.c_str());
    bool restart = true;
    // From 45 days after the termination only a restart is offered: 60 days lead to a plain yes or
    // no, 10 days to the choice between carrying on and restarting.
    if (days >= 45) {
        if (!askDefaultNo("Re-Start this Employee's Employment ?\n\nNote: This will reset prior EI Hours and Wages",
                          "Re-Start Employee"))
            return;
    } else {
        const int choice = msg_choose("Please choose an activation scenario\n\n"
                                      "Re-Activate\n - Employee continues current employment\n - EI Hours and "
                                      "Wages Retained\n\n"
                                      "Re-Start\n - Employee start a new period of employment\n - EI Hours and "
                                      "Wages Reset\n\n",
                                      "Reactivate Employee", {"Re-Activate", "Re-Start", "Cancel"}, 2);
        // Only the first two buttons go on; Cancel and other results leave the employee
        // terminated.
        if (choice != 0 && choice != 1)
            return;
        restart = choice == 1;
    }
    auto set = [this](int field, const std::string& text) {
        const int n = FindFieldControl(0, field);
        if (n >= 0)
            SetFieldText(m_entries[static_cast<size_t>(n)], text);
    };
    set(EMP_TERM_DATE, "");
    set(kChequeIssued, "N");
    if (restart) {
        set(kStartDate, today);
        // Emptied by Save itself, once every check has passed.
        m_restart = true;
    }
    // Cleared before LayoutButtons so that the buttons are laid out for an active employee.
    m_terminated = false;
    LayoutButtons();
    OnSave();
}
