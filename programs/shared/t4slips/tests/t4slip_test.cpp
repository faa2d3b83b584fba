#include "datapath.h"
#include "deductiondefinition.h"
#include "isam.h"
#include "payrolllivefile.h"
#include "t4csv.h"
#include "t4files.h"
#include "t4fixture.h"
#include "t4list.h"
#include "t4slip.h"
#include "taxtable.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class T4Totals : public ::testing::Test {
protected:
    void SetUp() override {
        t4Fixture_createClient(tmp.path(), "01", 5, t4Fixture_sampleEmployees());
        t4Fixture_createClient(tmp.path(), "02", 8, t4Fixture_sampleEmployees());
    }
    void TearDown() override {
        files.reset();
        CLISAM();
        db_forgetSetUp();
    }
    void open(const char* client, int year) {
        files.reset();
        CLISAM();
        INTISAM(12, 40, 4);
        MKN_SETUP(tmp.dir().c_str(), client);
        files = std::make_unique<CT4Files>();
        files->Open(year);
        files->OpenYearToDate(0);
        run = T4Run{};
        run.year = year;
        run.live = &files->Live();
        run.detail = &files->Detail();
    }
    T4SlipData slip(const char* employee) {
        T4SlipData s;
        t4_buildSlip(run, employee, &s);
        return s;
    }
    TempFolder tmp;
    std::unique_ptr<CT4Files> files;
    T4Run run;
};

struct Boxes {
    const char* employee;
    double b14, b16, b16A, b18, b22, b24, b26;
    double box20, box30, box34, box42, box44;
};

void expectBoxes(const T4SlipData& s, const Boxes& e, const std::string& name) {
    SCOPED_TRACE(name + " employee " + e.employee);
    EXPECT_NEAR(s.box14, e.b14, 0.001);
    EXPECT_NEAR(s.box16, e.b16, 0.001);
    EXPECT_NEAR(s.box16A, e.b16A, 0.001);
    EXPECT_NEAR(s.box18, e.b18, 0.001);
    EXPECT_NEAR(s.box22, e.b22, 0.001);
    EXPECT_NEAR(s.box24, e.b24, 0.001);
    EXPECT_NEAR(s.box26, e.b26, 0.001);
    EXPECT_NEAR(s.box[20], e.box20, 0.001);
    EXPECT_NEAR(s.box[30], e.box30, 0.001);
    EXPECT_NEAR(s.box[34], e.box34, 0.001);
    EXPECT_NEAR(s.box[42], e.box42, 0.001);
    EXPECT_NEAR(s.box[44], e.box44, 0.001);
}

// 2025: EI maximum insurable earnings 65,700.00, CPP maximum 4,034.10, second ceiling 81,200.00.
const Boxes kYear2025[] = {
    {"00001", 52000, 2600, 0, 852.80, 7800, 52000, 52000, 2080, 0, 0, 0, 520},
    // The bonus week lifts CPP above the maximum (16A) and the earnings above both ceilings; the
    // taxable benefit raises box 14.
    {"00002", 110300, 4034.10, 2505.90, 1787.60, 22300, 65700, 81200, 0, 0, 1300, 0, 0},
    // The allowance is added with box 30 and taken off again.
    {"00003", 38480, 1904.76, 0, 631.28, 4160, 38480, 38480, 0, 1040, 0, 0, 0},
    // Commissions; the reversed cheque nets to nothing.
    {"00004", 26000, 1108.12, 0, 426.40, 2080, 26000, 26000, 0, 0, 0, 26000, 0},
    // No year-to-date record: an empty slip from either source.
    {"00005", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"00006", 31200, 1456, 0, 511.68, 3120, 31200, 31200, 0, 0, 0, 0, 0},
    {"00007", 10400, 494, 0, 170.56, 1170, 10400, 10400, 0, 0, 0, 0, 0},
};

TEST_F(T4Totals, YearToDateAndFullYearRangeAgree) {
    for (const char* client : {"01", "02"}) {
        open(client, 2025);
        EXPECT_DOUBLE_EQ(g_taxYear.EI_MAX_EARNINGS, 65700);
        EXPECT_DOUBLE_EQ(g_taxYear.CPP_MAX, 4034.10);
        EXPECT_DOUBLE_EQ(t4_pensionableCeiling(2025), 81200);
        for (const Boxes& e : kYear2025)
            expectBoxes(slip(e.employee), e, std::string("year to date, client ") + client);
        run.source = T4Source::DateRange;
        run.rangeStart = "20250101";
        run.rangeEnd = "20251231";
        for (const Boxes& e : kYear2025)
            expectBoxes(slip(e.employee), e, std::string("date range, client ") + client);
    }
    const T4SlipData s = slip("2");
    EXPECT_EQ(s.employee, "00002");
    EXPECT_EQ(s.firstName, "Bob");
    EXPECT_EQ(s.lastName, "Brown");
    EXPECT_EQ(s.master[T4M_DENTAL], "1");
    EXPECT_EQ(s.ytd[153], "00002");
    // An unknown employee gives an empty slip.
    EXPECT_TRUE(slip("00099").employee.empty());
}

TEST_F(T4Totals, FirstQuarterRange) {
    open("01", 2025);
    run.source = T4Source::DateRange;
    run.rangeStart = "20250101";
    run.rangeEnd = "20250331";
    const Boxes quarter[] = {
        {"00001", 13000, 650, 0, 213.20, 1950, 13000, 13000, 520, 0, 0, 0, 130},
        {"00002", 26325, 1560, 0, 426.40, 5200, 26000, 26000, 0, 0, 325, 0, 0},
        {"00004", 6500, 277.03, 0, 106.60, 520, 6500, 6500, 0, 0, 0, 6500, 0},
        {"00005", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Boxes& e : quarter)
        expectBoxes(slip(e.employee), e, "first quarter");
    // The sums land in the year-to-date fields as cents.
    const T4SlipData s = slip("00001");
    EXPECT_EQ(s.ytd[39], "1300000");
    EXPECT_EQ(s.ytd[49], "13000");
    EXPECT_EQ(s.ytd[40], "");
}

TEST_F(T4Totals, DeductionBoxRules) {
    open("01", 2025);
    struct Case {
        const char* name;
        int box;
        char type;
        double box14;
    } cases[] = {{"allowance on 30", 30, 'A', 38480},
                 {"benefit on 30", 30, 'B', 39520},
                 {"allowance on 44", 44, 'A', 37440},
                 {"no box", 0, 0, 38480}};
    for (const Case& c : cases) {
        g_deductionTable.entry[6].t4Box = c.box;
        g_deductionTable.entry[6].t4Type = c.type;
        EXPECT_NEAR(slip("00003").box14, c.box14, 0.001) << c.name;
    }
}

TEST_F(T4Totals, YearsAndTheirCeilings) {
    open("01", 2023);
    // 2023 keeps CPP whole in box 16 and cuts box 26 at its one ceiling.
    EXPECT_DOUBLE_EQ(g_taxYear.CPP_MAX_EARNINGS, 66600);
    expectBoxes(slip("00002"), {"00002", 110300, 6540, 0, 1787.60, 22300, 61500, 66600, 0, 0, 1300, 0, 0}, "2023");
    // A CPP total just at the ceiling stays.
    EXPECT_NEAR(slip("00001").box26, 52000, 0.001);
}

TEST_F(T4Totals, CovidPeriodsOf2020) {
    std::vector<T4FixtureCheque> cheques;
    const std::pair<const char*, double> paid[] = {{"20200314", 1},   {"20200315", 2},   {"20200509", 4},
                                                   {"20200510", 8},   {"20200704", 16},  {"20200705", 32},
                                                   {"20200829", 64},  {"20200830", 128}, {"20200926", 256},
                                                   {"20200927", 512}};
    for (const auto& [date, gross] : paid) {
        T4FixtureCheque c;
        c.date = date;
        c.gross = gross;
        cheques.push_back(c);
    }
    t4Fixture_postCheques(tmp.path(), "01", "00001", cheques, false);
    open("01", 2020);
    const T4SlipData s = slip("00001");
    EXPECT_DOUBLE_EQ(s.box[57], 2 + 4);
    EXPECT_DOUBLE_EQ(s.box[58], 8 + 16);
    EXPECT_DOUBLE_EQ(s.box[59], 32 + 64);
    EXPECT_DOUBLE_EQ(s.box[60], 128 + 256);
    // Box 14 is the year to date's.
    EXPECT_NEAR(s.box14, 52000, 0.001);
    open("01", 2021);
    EXPECT_DOUBLE_EQ(slip("00001").box[57], 0);
}

// The run's history read once and the employee's cheques read by key give the same slips, odd
// records included: a cheque sharing another's Live Header ID, one without a date, lines of
// another type, with no code or a code out of range, and lines of no cheque.
class T4History : public T4Totals {
protected:
    // A cheque of the employee through the run's own files; its Live Header ID is returned.
    std::string addCheque(const char* employee, const char* date, double gross,
                          const std::string& sameIdAs = "", const char* cheque = "77777") {
        CPayrollLiveFile& live = *run.live;
        std::string systemDate = "070125", idNumber = "900001";
        if (!sameIdAs.empty()) {
            systemDate = sameIdAs.substr(0, 6);
            idNumber = sameIdAs.substr(6);
        }
        live.ClearFields();
        live.SetField(PL_EMPLOYEE, employee);
        live.SetField(PL_CHEQUE, cheque);
        live.SetField(PL_DATE, date);
        live.SetField(PL_SYSTEM_DATE, systemDate.c_str());
        live.SetField(PL_ID_NUMBER, idNumber.c_str());
        live.SetFieldDouble(PL_GROSS, gross, 2);
        live.SetFieldDouble(21, gross / 10, 2);
        EXPECT_TRUE(live.WriteRecord(true));
        return systemDate + idNumber;
    }
    void addLine(const std::string& id, const char* type, const char* code, double total) {
        CPayrollLiveDetailFile& detail = *run.detail;
        detail.ClearFields();
        detail.SetField(PLD_LIVE_ID, id.c_str());
        detail.SetField(PLD_TYPE, type);
        detail.SetField(PLD_CODE, code);
        detail.SetFieldDouble(PLD_TOTAL, total, 2);
        EXPECT_TRUE(detail.WriteRecord(true));
    }
    // The Live Header ID of the employee's first cheque.
    std::string firstId(const char* employee) {
        CPayrollLiveFile& live = *run.live;
        EXPECT_NE(live.FindKey(CPayrollLiveFile::kEmpChqKey, employee), 0);
        live.ReadRecord(1);
        return std::string(live.GetField(PL_SYSTEM_DATE)) + live.GetField(PL_ID_NUMBER);
    }
    void expectSameAsByKey(const std::string& name) {
        T4Run byKey = run;
        byKey.history = nullptr;
        for (const char* e : {"00001", "00002", "00003", "00004", "00005", "00006", "00007", "00099"}) {
            SCOPED_TRACE(name + " employee " + e);
            T4SlipData a, b;
            t4_buildSlip(run, e, &a);
            t4_buildSlip(byKey, e, &b);
            EXPECT_EQ(a.ytd, b.ytd);
            EXPECT_EQ(a.box, b.box);
            EXPECT_EQ(a.deductions, b.deductions);
            EXPECT_EQ(std::vector<double>({a.box14, a.box16, a.box16A, a.box18, a.box22, a.box24, a.box26}),
                      std::vector<double>({b.box14, b.box16, b.box16A, b.box18, b.box22, b.box24, b.box26}));
        }
    }
};

TEST_F(T4History, OnePassAndWalksByKeyAgree) {
    open("01", 2025);
    ASSERT_EQ(isam_beginGroup(), 0);
    const std::string shared = firstId("00002");
    addCheque("00001", "061525", 1000, shared);
    addCheque("00004", "", 999);
    const std::string odd = addCheque("00003", "031525", 500);
    addLine(odd, "D", "2", 11.11);
    addLine(odd, "D", "24", 1000);
    addLine(odd, "D", "-1", 1000);
    addLine(odd, "D", "", 1000);
    addLine(odd, "P", "1", 1000);
    addLine("123456123456", "D", "1", 1000);
    ASSERT_EQ(isam_commitGroup(), 0);
    run.source = T4Source::DateRange;
    for (const auto& [from, to] : {std::pair{"20250101", "20251231"}, {"20250301", "20250630"}, {"", ""}}) {
        run.rangeStart = from;
        run.rangeEnd = to;
        expectSameAsByKey(std::string("range ") + from + " to " + to);
    }
    run.rangeStart = "20250101";
    run.rangeEnd = "20251231";
    // The shared id brings the other cheque's lines along (its weekly taxable benefit of 25 in
    // box 34, which raises box 14), in both ways of reading.
    EXPECT_NEAR(slip("00001").box[34], 25, 0.001);
    EXPECT_NEAR(slip("00001").box14, 52000 + 1000 + 25, 0.001);
    EXPECT_NEAR(slip("00003").box[44], 11.11, 0.001);
    open("01", 2020);
    run.source = T4Source::DateRange;
    expectSameAsByKey("2020");
}

TEST_F(T4History, ChequeNumbersOutOfTextOrder) {
    open("01", 2025);
    // The employee of the last cheque in address order.
    std::string last;
    const int liveFile = run.live->GetFileNumber();
    for (long a = isam_nextRecord(liveFile, 0); a != 0; a = isam_nextRecord(liveFile, a)) {
        run.live->SetRecordAddress(a);
        run.live->ReadRecord(1);
        last = run.live->GetField(PL_EMPLOYEE);
    }
    ASSERT_FALSE(last.empty());
    run.source = T4Source::DateRange;
    // "10000" comes before the fixture's "5000" and on as text: the employees stay in order and
    // only the last one's cheques are not.
    ASSERT_EQ(isam_beginGroup(), 0);
    addLine(addCheque(last.c_str(), "061525", 0.1, "", "10000"), "D", "2", 0.7);
    addCheque(last.c_str(), "061625", 0.2, "", "100");
    ASSERT_EQ(isam_commitGroup(), 0);
    expectSameAsByKey("within an employee");
    // And now an earlier employee's too: the employees are out of order.
    ASSERT_EQ(isam_beginGroup(), 0);
    addCheque("00001", "061725", 0.3, "", "10001");
    ASSERT_EQ(isam_commitGroup(), 0);
    expectSameAsByKey("across employees");
}

TEST_F(T4History, ReadAgainWhenTheFilesChange) {
    open("01", 2025);
    run.source = T4Source::DateRange;
    EXPECT_NEAR(slip("00001").box14, 52000, 0.001);
    auto post = [&](double gross) {
        const std::string id = addCheque("00001", "080125", gross);
        addLine(id, "D", "3", 7);
    };
    // Posted in a group still open: the slips see it, and see it gone once taken back.
    ASSERT_EQ(isam_beginGroup(), 0);
    post(100);
    EXPECT_NEAR(slip("00001").box14, 52100, 0.001);
    EXPECT_NEAR(slip("00001").box[20], 2080 + 7, 0.001);
    ASSERT_EQ(isam_abortGroup(), 0);
    EXPECT_NEAR(slip("00001").box14, 52000, 0.001);
    // Committed: the next slips, and every one after, hold it.
    ASSERT_EQ(isam_beginGroup(), 0);
    post(200);
    ASSERT_EQ(isam_commitGroup(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(slip("00001").box14, 52200, 0.001) << i;
        EXPECT_NEAR(slip("00001").box[20], 2080 + 7, 0.001) << i;
    }
    expectSameAsByKey("after the change");
}

TEST_F(T4Totals, PensionAdjustment) {
    open("01", 2025);
    run.pensionNumber = "1234567";
    run.pensionFormulaText = "(39-37)*K0.05";
    std::string message;
    ASSERT_EQ(formula_parse(run.pensionFormulaText.c_str(), 153, run.pension, &message), 0);
    run.pensionParsed = true;
    EXPECT_NEAR(slip("00001").box52, 2600, 0.001);
    EXPECT_EQ(slip("00001").pensionNumber, "1234567");
    // A formula that did not parse gives nothing.
    run.pensionFormulaText = "39/";
    run.pensionParsed = formula_parse(run.pensionFormulaText.c_str(), 153, run.pension, &message) == 0;
    EXPECT_FALSE(run.pensionParsed);
    EXPECT_DOUBLE_EQ(slip("00001").box52, 0);
}

TEST_F(T4Totals, ListColumnsAndRows) {
    open("01", 2025);
    auto titles = [](const std::vector<T4ListColumn>& columns) {
        std::vector<std::string> out;
        for (const T4ListColumn& c : columns)
            out.push_back(c.title + (c.hidden ? "(hidden)" : ""));
        return out;
    };
    const std::vector<std::string> fixed = {"ID",       "Name",          "Dept",
                                            "Income - 14", "CPP - 16",   "CPP2 - 16A",
                                            "CPP Earnings - 26", "EI Premiums - 18", "Income Tax - 22",
                                            "EI Earnings - 24"};
    std::vector<std::string> expected = fixed;
    for (const char* b : {"Box 20", "Box 30", "Box 34", "Box 44"})
        expected.push_back(b);
    EXPECT_EQ(titles(t4_listColumns(run)), expected);
    run.pensionNumber = "1234567";
    EXPECT_EQ(titles(t4_listColumns(run)).back(), "Box 44");
    run.pensionFormulaText = "39";
    expected.push_back("Pension");
    EXPECT_EQ(titles(t4_listColumns(run)), expected);
    run.year = 2020;
    std::vector<std::string> covid = titles(t4_listColumns(run));
    EXPECT_EQ(covid[5], "CPP2 - 16A(hidden)");
    EXPECT_EQ(std::vector<std::string>(covid.begin() + 10, covid.end()),
              (std::vector<std::string>{"Box 20", "Box 30", "Box 34", "Box 44", "Box 57", "Box 58", "Box 59", "Box 60",
                                        "Pension"}));
    run = T4Run{};
    run.live = &files->Live();
    run.detail = &files->Detail();
    const std::vector<std::string> row = t4_listRow(t4_listColumns(run), slip("00002"));
    EXPECT_EQ(row, (std::vector<std::string>{"2", "Brown, Bob", "01", "110,300.00", "4,034.10", "2,505.90",
                                             "81,200.00", "1,787.60", "22,300.00", "65,700.00", "0.00", "0.00",
                                             "1,300.00", "0.00"}));
    // The Active view skips a zero box 14; All keeps everyone of the master.
    EXPECT_TRUE(t4_skippedWhenActive(slip("00005")));
    EXPECT_FALSE(t4_skippedWhenActive(slip("00001")));
    EXPECT_EQ(t4_employeeNumbers(),
              (std::vector<std::string>{"00001", "00002", "00003", "00004", "00005", "00006", "00007"}));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string golden(const char* name) {
    return readFile(std::string(QOR_T4SLIPS_GOLDEN) + "/" + name);
}

TEST_F(T4Totals, CsvExports) {
    open("01", 2025);
    T4CsvTable table;
    const std::vector<T4ListColumn> columns = t4_listColumns(run);
    for (const T4ListColumn& c : columns)
        table.titles.push_back(c.title);
    for (const char* e : {"00006", "00001", "00007"})
        table.rows.push_back(t4_listRow(columns, slip(e)));
    std::string error;
    const std::string plain = tmp.file("t4export-01.csv");
    ASSERT_TRUE(t4csv_write(plain, table, false, run, &error)) << error;
    EXPECT_EQ(readFile(plain), golden("t4export.csv"));
    const std::string full = tmp.file("full.csv");
    ASSERT_TRUE(t4csv_write(full, table, true, run, &error)) << error;
    EXPECT_EQ(readFile(full), golden("t4export-full.csv"));
    struct stat st {};
    ASSERT_EQ(stat(full.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A folder that does not exist.
    EXPECT_FALSE(t4csv_write(tmp.file("none/x.csv"), table, false, run, &error));
    EXPECT_EQ(error, "Could not open export file");
}

} // namespace

// The year the slips start on follows the data: after a year end the closed year (its slips are
// the ones due), also after the new year's first pays; otherwise the year of the payments.
TEST(T4StartYear, FollowsTheDataAndTheLastClose) {
    struct Case {
        const char* name;
        int data, closed, start;
    } const cases[] = {
        {"payments of 2026, nothing closed", 2026, 0, 2026},
        {"2026 closed, no payment since", 0, 2026, 2026},
        {"2026 closed, the first pays of 2027", 2027, 2026, 2026},
        {"2025 closed long ago, payments of 2027", 2027, 2025, 2027},
        {"nothing at all: the year before today's", 0, 0, 2026},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CT4Files::StartYear(c.data, c.closed, 2027), c.start) << c.name;
}
