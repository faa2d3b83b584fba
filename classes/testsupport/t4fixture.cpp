/*
 * Builds a payroll client with known employees, deductions and cheques by writing its data files.
 * t4Fixture_createClient starts from the general payroll fixture, replaces the master,
 * year-to-date and deduction records, closes those tables and then hands each employee's cheques
 * to t4Fixture_postCheques. The latter can also be called alone to add cheques to an existing
 * client. Both point the global data path at the client while they work, and a guard puts the
 * earlier path back.
 */
#include "t4fixture.h"

#include "datapath.h"
#include "datetext.h"
#include "deductionfile.h"
#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payytd.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// First file number for the tables opened here. Each table takes one number for its data and one
// for each key.
constexpr int kFirstNumber = 440;

class Table : public CQOR_CtreeDB {
public:
    // Takes the number by reference and leaves it at the next free one: a table with two keys
    // starting at 440 uses 440 to 442 and leaves 443. The first key therefore has the table's own
    // number plus 1, which the FindKey calls below rely on. Keys in the field table count from 1.
    Table(int& number, const char* stem, const FieldTable& table) {
        SetFile(number++, stem);
        SetFieldTable(&table);
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number++, &table.keys[k], table.keys[k].indexName);
        SetCreateWhenMissing(true);
    }
};

// Remembers the global data path as it is when the guard is made, so it must be declared before
// MKN_SETUP is called. The destructor also runs when a write throws, so a failed fixture does not
// leave its path to the next test.
struct DataPathGuard {
    bool wasSet = db_isSetUp();
    std::string directory = db_dataDirectory();
    std::string client = db_client();
    ~DataPathGuard() {
        if (wasSet)
            MKN_SETUP(directory.c_str(), client.c_str());
        else
            db_forgetSetUp();
    }
};

std::string money(double v) {
    return num_fixed(v, 2);
}

// YYYYMMDD as the record's MMDDYY with the decade letter.
std::string shortDate(const std::string& longDate) {
    // "20250314" gives "0314C5": month and day, then C for the third decade from 2000, then the
    // year's last digit. Years must be 2000 or later for the letter to start at A.
    const int year = std::stoi(longDate.substr(0, 4));
    std::string d = longDate.substr(4, 4);
    d += static_cast<char>('A' + (year - 2000) / 10);
    d += static_cast<char>('0' + year % 10);
    return d;
}

// The sums a year-to-date record keeps, in dollars.
struct Sums {
    double gross = 0, tax = 0, cpp = 0, cppEarnings = 0, ei = 0, insurable = 0, commissions = 0;
    std::array<double, 25> deductions{};
    // A reversal's negative amounts cancel the cheque it reverses. Slot 0 of the deductions is
    // skipped, as positions run from 1 to 24.
    void add(const T4FixtureCheque& c) {
        gross += c.gross;
        tax += c.tax;
        cpp += c.cpp;
        cppEarnings += c.cppEarnings;
        ei += c.ei;
        insurable += c.insurable;
        commissions += c.commissions;
        for (size_t n = 1; n < deductions.size(); ++n)
            deductions[n] += c.deductions[n];
    }
};

// Year-to-date amounts are kept in cents while cheques are in dollars: 16.40 is scaled to 1640
// before rounding.
std::string cents(double dollars) {
    char text[40];
    num_formatTrimmed(text, num_roundCents(dollars * 100));
    return text;
}

// With isNew the record starts blank and is added. Otherwise the employee's record is found by the
// first key and the sums are added to what it holds; an employee without a record is left without
// one, and no error is raised.
void writeYearToDate(Table& ytd, const std::string& employee, const Sums& s, bool isNew) {
    if (!isNew) {
        if (ytd.FindKey(1 + ytd.GetFileNumber(), employee.c_str()) == 0)
            return;
        ytd.ReadRecord(1);
    } else {
        ytd.ClearFields();
    }
    auto add = [&](int field, double dollars) {
        // Stored cents go back to dollars before adding: a stored 100000 and a further 1000
        // dollars make 2000, written as 200000 cents. A new record counts from 0 and does not read
        // the field.
        const double before = isNew ? 0 : num_parse(ytd.GetField(field)) * 0.01;
        ytd.SetField(field, cents(before + dollars).c_str());
    };
    add(YTD_GROSS, s.gross);
    add(41, s.cppEarnings);
    add(42, s.commissions);
    add(43, s.insurable);
    add(44, s.tax);
    add(45, s.cpp);
    add(46, s.ei);
    // Deduction fields follow each other, so position 3 goes to YTD_DEDUCTION_1 + 2.
    for (int n = 1; n <= 24; ++n)
        add(YTD_DEDUCTION_1 + n - 1, s.deductions[static_cast<size_t>(n)]);
    ytd.SetField(YTD_EMPLOYEE, employee.c_str());
    if (!ytd.WriteRecord(isNew))
        throw std::runtime_error("t4Fixture: the year-to-date record of " + employee + " was not written");
}

// Writes one cheque record and then its detail lines, which carry an id taken from that record. A
// write that fails throws with the employee's number.
void post(CPayrollLiveFile& live, CPayrollLiveDetailFile& detail, const std::string& employee,
          const T4FixtureCheque& c, int chequeNumber) {
    live.ClearFields();
    live.SetField(PL_EMPLOYEE, employee.c_str());
    live.SetField(PL_CHEQUE, std::to_string(chequeNumber).c_str());
    live.SetField(PL_DATE, shortDate(c.date).c_str());
    // Gross less tax, CPP and EI: 1000 - 150 - 50 - 16.40 gives 783.60.
    live.SetField(PL_AMOUNT, money(c.gross - c.tax - c.cpp - c.ei).c_str());
    // The sign of the gross alone marks a reversal; a cheque of zero gross counts as an ordinary
    // one.
    live.SetField(PL_TYPE, c.gross < 0 ? "R" : "C");
    // Drops the century: "20250314" becomes "250314", unlike the lettered form in PL_DATE.
    live.SetField(PL_SYSTEM_DATE, c.date.substr(2, 6).c_str());
    live.SetField(PL_GROSS, money(c.gross).c_str());
    live.SetField(21, money(c.tax).c_str());
    live.SetField(22, money(c.cpp).c_str());
    live.SetField(23, money(c.cppEarnings).c_str());
    live.SetField(24, money(c.ei).c_str());
    live.SetField(28, money(c.insurable).c_str());
    live.SetField(36, money(c.commissions).c_str());
    if (!live.WriteRecord(true))
        throw std::runtime_error("t4Fixture: a cheque of " + employee + " was not posted");
    // PL_ID_NUMBER is not set above but read back from the record, so this must come after the
    // write. The system date and that number together tie each detail line to its cheque.
    const std::string id = std::string(live.GetField(PL_SYSTEM_DATE)) + live.GetField(PL_ID_NUMBER);
    auto line = [&](const char* type, int code, double total) {
        detail.ClearFields();
        detail.SetField(PLD_EMPLOYEE, employee.c_str());
        detail.SetField(PLD_CHEQUE, std::to_string(chequeNumber).c_str());
        detail.SetField(PLD_LIVE_ID, id.c_str());
        detail.SetField(PLD_TYPE, type);
        detail.SetField(PLD_CODE, std::to_string(code).c_str());
        detail.SetField(PLD_TOTAL, money(total).c_str());
        if (!detail.WriteRecord(true))
            throw std::runtime_error("t4Fixture: a cheque line of " + employee + " was not posted");
    };
    line("P", 0, c.gross);
    // Codes count from 0 while positions count from 1, so union dues at position 3 get code 2. A
    // deduction of zero writes no line.
    for (int n = 1; n <= 24; ++n) {
        if (c.deductions[static_cast<size_t>(n)] != 0)
            line("D", n - 1, c.deductions[static_cast<size_t>(n)]);
    }
}

// Raised before each use, so the first cheque gets 5001. It runs on across clients and calls in
// one process; tests should not expect a fixed cheque number.
int g_chequeNumber = 5000;

} // namespace

std::vector<T4FixtureCheque> t4Fixture_weekly2025(const T4FixtureCheque& each, int weeks) {
    std::vector<T4FixtureCheque> list;
    std::tm day{};
    day.tm_year = 125;
    day.tm_mon = 0;
    day.tm_mday = 3;
    // Noon keeps the date unchanged when mktime shifts the time by an hour for daylight saving.
    day.tm_hour = 12;
    for (int w = 0; w < weeks; ++w) {
        std::tm d = day;
        // The day may run past the month's end, and mktime carries it over: week index 5 gives 38
        // January, which becomes 7 February. Each week starts again from 3 January, so no shift
        // builds up.
        d.tm_mday += 7 * w;
        std::mktime(&d);
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
        T4FixtureCheque c = each;
        c.date = text;
        list.push_back(c);
    }
    return list;
}

// Works on a copy, so the original cheque stays as it was. Turning the gross negative is also what
// makes post() write type "R".
T4FixtureCheque t4Fixture_reversal(const T4FixtureCheque& cheque, const std::string& date) {
    T4FixtureCheque r = cheque;
    r.date = date;
    for (double* v : {&r.gross, &r.tax, &r.cpp, &r.cppEarnings, &r.ei, &r.insurable, &r.commissions})
        *v = -*v;
    for (double& d : r.deductions)
        d = -d;
    return r;
}

std::vector<T4FixtureEmployee> t4Fixture_sampleEmployees() {
    std::vector<T4FixtureEmployee> list;
    // Pensionable and insurable earnings both equal the gross, with no maximum applied.
    auto cheque = [](double gross, double tax, double cpp, double ei) {
        T4FixtureCheque c;
        c.gross = gross;
        c.tax = tax;
        c.cpp = cpp;
        c.ei = ei;
        c.cppEarnings = gross;
        c.insurable = gross;
        return c;
    };
    // A salary with union dues and the RPP.
    T4FixtureCheque salary = cheque(1000, 150, 50, 16.40);
    salary.deductions[3] = 10;
    salary.deductions[4] = 40;
    list.push_back({"00001", "Adams, Alice", "Alice", "Adams", "01", "", true, t4Fixture_weekly2025(salary)});
    // A high salary with a bonus and a taxable benefit: CPP and insurable earnings above the
    // maxima.
    T4FixtureCheque high = cheque(2000, 400, 120, 32.80);
    high.deductions[5] = 25;
    T4FixtureEmployee bob{"00002", "Brown, Bob", "Bob", "Brown", "01", "", true, t4Fixture_weekly2025(high)};
    T4FixtureCheque bonus = cheque(5000, 1500, 300, 82);
    // This is also a weekly pay date, so the employee has two cheques that day. The year's gross
    // comes to 52 * 2000 + 5000 = 109000.
    bonus.date = "20250627";
    bob.cheques.push_back(bonus);
    list.push_back(bob);
    // An hourly wage with a housing allowance.
    T4FixtureCheque hourly = cheque(740, 80, 36.63, 12.14);
    hourly.deductions[6] = 20;
    list.push_back({"00003", "Chen, Carol", "Carol", "Chen", "02", "", true, t4Fixture_weekly2025(hourly)});
    // Commissions, and a cheque of March reversed a week later.
    T4FixtureCheque commission = cheque(500, 40, 21.31, 8.20);
    commission.commissions = 500;
    T4FixtureEmployee dana{"00004", "Dubois, Dana", "Dana", "Dubois", "02", "", true,
                           t4Fixture_weekly2025(commission)};
    T4FixtureCheque wrong = cheque(900, 100, 40, 14.76);
    wrong.date = "20250307";
    dana.cheques.push_back(wrong);
    // Both amounts stay in the history, but the sums cancel: the year's gross remains 52 * 500 =
    // 26000.
    dana.cheques.push_back(t4Fixture_reversal(wrong, "20250314"));
    list.push_back(dana);
    // Paid by cheque, but no year-to-date record.
    list.push_back({"00005", "Evans, Eric", "Eric", "Evans", "01", "", false,
                    t4Fixture_weekly2025(cheque(300, 0, 10, 4.92), 4)});
    list.push_back({"00006", "O\"Brien, Faye", "Faye", "O\"Brien", "01", "", true,
                    t4Fixture_weekly2025(cheque(600, 60, 28, 9.84))});
    // Terminated at the end of March.
    list.push_back({"00007", "Gill, Glen", "Glen", "Gill", "02", "0328C5", true,
                    t4Fixture_weekly2025(cheque(800, 90, 38, 13.12), 13)});
    return list;
}

// The general fixture must run first, as the tables opened here are the ones it made. If a record
// cannot be written, this throws and leaves the client partly filled.
void t4Fixture_createClient(const std::filesystem::path& folder, const std::string& client, int province,
                            const std::vector<T4FixtureEmployee>& employees) {
    PayrollFixtureOptions options;
    options.province = province;
    payrollFixture_createClient(folder, client, options);
    const std::string dir = folder.string();
    DataPathGuard guard;
    MKN_SETUP(dir.c_str(), client.c_str());
    int number = kFirstNumber;
    Table master(number, "paymast", kEmployeeMasterRecord);
    Table ytd(number, "payytd", kYearToDateRecord);
    Table deductions(number, "paydeduct", kDeductionRecord);
    for (Table* t : {&master, &ytd, &deductions})
        t->OpenFiles(dir.c_str(), client.c_str());
    // The sample client's own employees make way for these.
    for (Table* t : {&master, &ytd}) {
        const int key = t->GetFileNumber() + 1;
        // Looks the key up afresh after each delete instead of stepping on from a deleted record,
        // and stops when nothing is found.
        while (t->FindKey(key, "") != 0) {
            t->ReadRecord(1);
            t->DeleteRecord();
        }
    }
    // The deduction table anew, in this order.
    const int deductionKey = deductions.GetFileNumber() + 1;
    while (deductions.FindKey(deductionKey, "") != 0) {
        deductions.ReadRecord(1);
        deductions.DeleteRecord();
    }
    // Row order matters: cheques name deductions by position, so row n must match deductions[n],
    // and the list must agree with kT4FixtureDeductions and the table described in the header.
    struct Deduction {
        const char* id;
        const char* name;
        const char* box;
        const char* type;
    } rows[] = {{"01", "Voluntary Tax", "", ""},    {"02", "Miscellaneous", "", ""},
                {"03", "Union Dues", "44", ""},     {"04", "Pension", "20", ""},
                {"05", "Auto Benefit", "34", "B"},  {"06", "Housing Allowance", "30", "A"}};
    for (const Deduction& d : rows) {
        deductions.ClearFields();
        deductions.SetField(DED_ID, d.id);
        deductions.SetField(DED_NAME, d.name);
        deductions.SetField(DED_GL_ACCOUNT, "2200100");
        deductions.SetField(DED_T4_BOX, d.box);
        deductions.SetField(DED_T4_TYPE, d.type);
        deductions.SetField(DED_ACTIVE_FLAG, "Y");
        if (!deductions.WriteRecord(true))
            throw std::runtime_error("t4Fixture: deduction " + std::string(d.id) + " was not written");
    }
    for (const T4FixtureEmployee& e : employees) {
        master.ClearFields();
        master.SetField(EMP_NUMBER, e.number.c_str());
        master.SetField(EMP_NAME, e.name.c_str());
        master.SetField(104, e.first.c_str());
        master.SetField(105, e.last.c_str());
        master.SetField(21, e.department.c_str());
        // Built from the last four digits of the employee number, so it differs between employees
        // as long as those do: "00003" gives "40003123".
        master.SetField(6, ("4" + e.number.substr(1) + "123").c_str());
        master.SetField(EMP_DATE_OF_BIRTH, "0315B5");
        master.SetField(EMP_TERM_DATE, e.termDate.c_str());
        master.SetField(14, "S");
        master.SetField(8, "52");
        // Province 8 gives PE and any other number ON.
        master.SetField(109, province == 8 ? "PE" : "ON");
        master.SetField(100, "999");
        master.SetField(101, "99999");
        master.SetField(102, "999999");
        if (!master.WriteRecord(true))
            throw std::runtime_error("t4Fixture: employee " + e.number + " was not written");
        // The sums cover the employee's whole cheque list, before a single cheque is posted. An
        // employee flagged without a year-to-date record gets none, though the cheques still go
        // in.
        if (e.yearToDate) {
            Sums sums;
            for (const T4FixtureCheque& c : e.cheques)
                sums.add(c);
            writeYearToDate(ytd, e.number, sums, true);
        }
    }
    for (Table* t : {&master, &ytd, &deductions})
        t->CloseFiles();
    // Passes false because the year-to-date records already hold these cheques; true would count
    // them twice.
    for (const T4FixtureEmployee& e : employees)
        t4Fixture_postCheques(folder, client, e.number, e.cheques, false);
}

void t4Fixture_postCheques(const std::filesystem::path& folder, const std::string& client,
                           const std::string& employee, const std::vector<T4FixtureCheque>& cheques,
                           bool addToYearToDate) {
    const std::string dir = folder.string();
    DataPathGuard guard;
    MKN_SETUP(dir.c_str(), client.c_str());
    CPayrollLiveFile live;
    CPayrollLiveDetailFile detail;
    if (!live.OpenFiles(dir.c_str(), client.c_str()) || !detail.OpenFiles(dir.c_str(), client.c_str()))
        throw std::runtime_error("t4Fixture: the cheque history cannot be opened in " + dir);
    // The cheques and their lines are written as one group, and the commit is checked before the
    // year-to-date record is touched.
    isam_beginGroup();
    Sums sums;
    for (const T4FixtureCheque& c : cheques) {
        post(live, detail, employee, c, ++g_chequeNumber);
        sums.add(c);
    }
    if (isam_commitGroup() != 0)
        throw std::runtime_error("t4Fixture: the cheques were not posted in " + dir);
    live.CloseFiles();
    detail.CloseFiles();
    if (addToYearToDate) {
        // Starts at 460, apart from the numbers counted up from 440 for the client's tables.
        int number = kFirstNumber + 20;
        Table ytd(number, "payytd", kYearToDateRecord);
        ytd.OpenFiles(dir.c_str(), client.c_str());
        // Only the sums of this call's cheques are added to the stored amounts, so posting a
        // reversal lowers them.
        writeYearToDate(ytd, employee, sums, false);
        ytd.CloseFiles();
    }
}
