// Definition files read and written back byte for byte, older files brought to the current
// numbering, the refusals, the calculation scanner and the evaluator.

#include "reportdef.h"

#include "deductiontable.h"
#include "paycodetable.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Binary mode keeps line endings as they are on disk, so a comparison sees every byte. A file that
// cannot be opened reads as an empty string, so callers check the read and write results first.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The folder comes from a macro that must be defined as a string where this test is compiled.
std::string checkedIn(const std::string& name) {
    return std::string(QOR_REPORTDEFS_FILES) + "/" + name;
}

// The pay code and deduction tables are globals from which the catalogues take their run-time
// entries. The fixture loads known titles before a test, so field numbers such as 11 or 61 have a
// predictable text.
class Titles : public ::testing::Test {
protected:
    void SetUp() override {
        g_payCodeTable = PayCodeTable{};
        g_deductionTable = DeductionTable{};
        const char* pay[] = {"Regular", "Overtime", "Commission"};
        // The count is raised before it is used as an index, so entries start at 1: Regular lands
        // in entry 1, Commission in entry 3, and the count ends at 3.
        for (const char* p : pay)
            std::strcpy(g_payCodeTable.entry[++g_payCodeTable.count].name, p);
        // The order matters to the catalogue test: Union Dues must stay third for monthly field
        // 61, and Pension fourth for employee field 29.
        const char* deductions[] = {"Voluntary Tax", "Miscellaneous", "Union Dues", "Pension"};
        for (const char* d : deductions)
            std::strcpy(g_deductionTable.entry[++g_deductionTable.count].name, d);
    }
    // The tables outlive the fixture, so they are emptied again to keep these titles out of later
    // tests in the same process.
    void TearDown() override {
        g_payCodeTable = PayCodeTable{};
        g_deductionTable = DeductionTable{};
    }
    TempFolder tmp;
};

// One file per type goes through reader and writer and must come out unchanged, which shows that
// padding, line order and the version line survive. The spot checks afterwards catch a reader and
// writer that agree with each other but put values in the wrong members.
TEST_F(Titles, CheckedInFilesReadAndWriteBackByteIdentical) {
    struct Case {
        const char* file;
        int type;
    } cases[] = {{"payroll.csm", ReportMonthly},
                 {"annual.csy", ReportYearly},
                 {"staff.pam", ReportEmployee},
                 {"totals.pym", ReportYearToDate}};
    for (const Case& c : cases) {
        ReportDefinition d;
        // The assertion stops the test here, since writing a definition that was not read would
        // only give a misleading byte difference.
        ASSERT_EQ(reportdef_read(c.type, checkedIn(c.file).c_str(), &d), 1) << c.file;
        const std::string out = tmp.file(c.file);
        ASSERT_TRUE(reportdef_write(c.type, out.c_str(), d));
        EXPECT_EQ(readAll(out), readAll(checkedIn(c.file))) << c.file;
    }
    ReportDefinition monthly;
    reportdef_read(ReportMonthly, checkedIn("payroll.csm").c_str(), &monthly);
    EXPECT_EQ(monthly.name, "Monthly Payroll");
    EXPECT_EQ(monthly.grouping, 1);
    EXPECT_EQ(monthly.calculationCount, 2);
    // The title keeps its "%12s" padding: ten letters, so two leading blanks.
    EXPECT_EQ(monthly.calculations[0].title, "  DEDUCTIONS");
    // A bracket is stored on the terms it touches: the opening one on term 0 and the closing one
    // on term 1, so the pair encloses both.
    EXPECT_EQ(monthly.calculations[0].terms[0].bracket, '(');
    EXPECT_EQ(monthly.calculations[0].terms[1].bracket, ')');
    EXPECT_EQ(monthly.calculations[0].terms[2].kind, 'K');
    // A yearly file has no grouping line: its first field line is a field.
    ReportDefinition yearly;
    // If the reader expected a grouping line here, it would swallow the first field and every
    // later field would move up one place.
    reportdef_read(ReportYearly, checkedIn("annual.csy").c_str(), &yearly);
    EXPECT_EQ(yearly.version, "v2000");
    EXPECT_EQ(yearly.fields[0], 1);
    EXPECT_EQ(yearly.fields[3], 48);
    EXPECT_EQ(yearly.calculationCount, 1);
    // An employee file ends after its fields, whatever follows.
    ReportDefinition staff;
    // The extra line would be refused if it were taken as a calculation count, since 12 is over
    // the limit of 9. A result of 1 therefore shows that reading stopped after the fields.
    tmp.write("more.pam", readAll(checkedIn("staff.pam")) + "12\n");
    ASSERT_EQ(reportdef_read(ReportEmployee, tmp.file("more.pam").c_str(), &staff), 1);
    EXPECT_EQ(staff.calculationCount, 0);
    EXPECT_EQ(staff.fields[5], 26);
}

// An empty version marks a file in the old numbering. Reading converts it, writing adds the
// version line, and reading it again must change nothing.
TEST_F(Titles, OlderFilesComeBackInTheCurrentForm) {
    ReportDefinition d;
    ASSERT_EQ(reportdef_read(ReportMonthly, checkedIn("older.csm").c_str(), &d), 1);
    EXPECT_EQ(d.version, "");
    EXPECT_EQ(d.name, "Old Monthly");
    EXPECT_EQ(d.fields[0], 1);
    EXPECT_EQ(d.fields[1], 48) << "field 30 is now 48";
    EXPECT_EQ(d.fields[2], 54);
    // A term of the field kind holds its field number in value, so renumbering has to reach into
    // the calculations as well as the field list.
    EXPECT_EQ(d.calculations[0].terms[0].value, 48);
    EXPECT_EQ(d.calculations[0].terms[1].value, 1) << "a constant keeps its value";
    ASSERT_TRUE(reportdef_write(ReportMonthly, tmp.file("older.csm").c_str(), d));
    // The 18 characters are the six of the version line and the twelve of the name line, newlines
    // included.
    EXPECT_EQ(readAll(tmp.file("older.csm")).substr(0, 18), "v1996\nOld Monthly\n");
    ReportDefinition back;
    ASSERT_EQ(reportdef_read(ReportMonthly, tmp.file("older.csm").c_str(), &back), 1);
    EXPECT_EQ(back.fields[1], 48) << "a current file is not moved again";

    ReportDefinition ytd;
    ASSERT_EQ(reportdef_read(ReportYearToDate, checkedIn("older.pym").c_str(), &ytd), 1);
    EXPECT_EQ(ytd.fields[2], 43);
}

TEST_F(Titles, RefusalsAsATable) {
    // Builds the fifteen field lines a definition needs: the given number first, then fourteen
    // zeros for empty places.
    auto fields = [](int first) {
        std::string s = std::to_string(first) + "\n";
        for (int i = 1; i < 15; ++i)
            s += "0\n";
        return s;
    };
    // Builds a title, the term count and four lines per term, in the order operator, kind, value,
    // bracket. The count line always matches the terms that follow.
    auto calculation = [](int terms) {
        std::string s = "       TITLE\n" + std::to_string(terms) + "\n";
        for (int t = 0; t < terms; ++t)
            s += "+\nK\n1.000000\n \n";
        return s;
    };
    // Ten complete calculations follow the count of 10, so the refusal can come only from the
    // count and not from a file that ends early.
    std::string tenCalculations = "10\n";
    for (int i = 0; i < 10; ++i)
        tenCalculations += calculation(1);
    // Most limits are tested from just outside. A catalogue size is one more than its last field,
    // so 83, 51 and 74 are the first refused numbers. Twelve terms and a line of 255 characters
    // pass, while 13 and 256 fail. The short file has two of its fifteen field lines.
    struct Case {
        const char* name;
        int type;
        std::string text;
        int result;
    } cases[] = {
        {"good", ReportYearly, "v1996\nx\n" + fields(48) + "1\n" + calculation(12), 1},
        {"ten calculations", ReportYearly, "v1996\nx\n" + fields(48) + tenCalculations, 0},
        {"no terms", ReportYearly, "v1996\nx\n" + fields(48) + "1\n" + calculation(0), 0},
        {"thirteen terms", ReportYearly, "v1996\nx\n" + fields(48) + "1\n" + calculation(13), 0},
        {"summary field 83", ReportYearly, "v1996\nx\n" + fields(83) + "0\n", 0},
        {"employee field 51", ReportEmployee, "v1996\nx\n" + fields(51), 0},
        {"year to date field 74", ReportYearToDate, "v1996\nx\n" + fields(74) + "0\n", 0},
        {"long line", ReportEmployee, "v1996\n" + std::string(256, 'x') + "\n" + fields(1), 0},
        {"line of 255", ReportEmployee, "v1996\n" + std::string(255, 'x') + "\n" + fields(1), 1},
        {"cut short", ReportEmployee, "v1996\nx\n1\n2\n", 0},
    };
    for (const Case& c : cases) {
        // The file name has no extension: the type argument alone decides how the text is read.
        tmp.write("case", c.text);
        ReportDefinition d;
        EXPECT_EQ(reportdef_read(c.type, tmp.file("case").c_str(), &d), c.result) << c.name;
    }
    ReportDefinition d;
    EXPECT_EQ(reportdef_read(ReportYearly, tmp.file("missing").c_str(), &d), 0);
}

TEST_F(Titles, CataloguesTakeTheLoadedTitles) {
    EXPECT_EQ(reportcat_size(ReportMonthly), 83);
    EXPECT_EQ(reportcat_size(ReportEmployee), 51);
    EXPECT_EQ(reportcat_size(ReportYearToDate), 74);
    // Column titles are right-aligned to 12 characters. Pay codes take two fields each from 10 on,
    // hours then amount, so 13 is the amount of the second code.
    EXPECT_EQ(reportcat_title(ReportMonthly, 10), " Regular HRS");
    EXPECT_EQ(reportcat_title(ReportMonthly, 13), "Overtime AMT");
    EXPECT_EQ(reportcat_title(ReportMonthly, 61), "  Union Dues");
    EXPECT_EQ(reportcat_setupText(ReportMonthly, 11), "11. Regular Amt");
    // Field 16 would be the hours of a fourth pay code. With three loaded, the entry exists but is
    // undefined, and the scanner refuses it too.
    EXPECT_EQ(reportcat_setupText(ReportMonthly, 16), "16. Undefined");
    EXPECT_FALSE(reportcat_isDefined(ReportMonthly, 16));
    EXPECT_EQ(reportcat_setupText(ReportYearToDate, 41), "41. Gross Pay");
    EXPECT_EQ(reportcat_width(ReportYearToDate, 73), 4);
    EXPECT_EQ(reportcat_width(ReportEmployee, 2), 27);
    EXPECT_EQ(reportcat_title(ReportEmployee, 29), "     Pension");
    struct TypeCase {
        int type, field;
        char letter;
    } types[] = {{ReportMonthly, 1, 'A'},   {ReportMonthly, 9, 'G'},   {ReportMonthly, 8, '@'},
                 {ReportMonthly, 48, 'C'},  {ReportEmployee, 21, 'G'}, {ReportEmployee, 12, 'C'},
                 {ReportEmployee, 26, 'C'}, {ReportEmployee, 25, '@'}, {ReportEmployee, 22, 'C'},
                 {ReportYearToDate, 73, '@'}, {ReportYearToDate, 41, 'C'}};
    for (const TypeCase& c : types)
        EXPECT_EQ(reportcat_fieldType(c.type, c.field), c.letter) << c.type << " " << c.field;
}

TEST_F(Titles, ScannerAndEvaluatorAsATable) {
    // Field 0 has a value of its own so that a term of kind R can be told apart from a missing
    // field, which gives 0.
    const std::map<int, double> values = {{0, 7}, {48, 1000}, {49, 700}, {54, 150}};
    auto field = [&](int n) {
        auto it = values.find(n);
        return it == values.end() ? 0.0 : it->second;
    };
    // K2+K3*K4 is 20 because (2+3) is taken first; brackets make it 2+12, or 14. K10/K0+K5 goes on
    // from 0 to 5. K99999999*K2 passes the limit and becomes 0.
    struct Case {
        const char* text;
        double result;
    } cases[] = {
        {"K2+K3*K4", 20},         {"K2+(K3*K4)", 14},     {"(K5)+K1", 6},          {"K10/K0+K5", 5},
        {"K99999999*K2", 0},      {"K1/K3", 0.33},        {"K2/K3", 0.67},         {"48-49", 300},
        {"(48-49)/K2", 150},      {"48-(49+54)", 150},    {"R+K1", 8},             {"K-1", 0},
    };
    for (const Case& c : cases) {
        ReportCalculation calc;
        const std::string message = ScanCalcToken(ReportMonthly, c.text, "T", &calc);
        // A constant takes no sign, so this text must fail in the scanner. The 0 in its table row
        // is never compared.
        if (std::string(c.text) == "K-1") {
            EXPECT_EQ(message, "Invalid calculation") << c.text;
            continue;
        }
        ASSERT_EQ(message, "") << c.text;
        EXPECT_DOUBLE_EQ(reportcalc_evaluate(calc, field), c.result) << c.text;
    }
    ReportCalculation one;
    ASSERT_EQ(ScanCalcToken(ReportMonthly, "(K5)+K1", "ONE", &one), "");
    // A term has room for one bracket character, so it could not hold both the opening and the
    // closing one.
    EXPECT_EQ(one.terms[0].bracket, ' ') << "a one-term bracket is stored blank";
    EXPECT_EQ(one.title, "         ONE");
    ReportCalculation pair;
    ASSERT_EQ(ScanCalcToken(ReportMonthly, "(48-49)/K2", "NET", &pair), "");
    EXPECT_EQ(pair.terms[0].bracket, '(');
    EXPECT_EQ(pair.terms[1].bracket, ')');
    EXPECT_EQ(reportcalc_text(pair), "(48-49)/K2");
    // Field 9 is inside the catalogue but has type 'G', 83 is past its end, and 16 is undefined.
    // The last row has thirteen terms, one more than a calculation holds.
    struct Refused {
        int type;
        const char* text;
        const char* message;
    } refused[] = {
        {ReportMonthly, "9+48", "Invalid field number"},      {ReportMonthly, "83", "Invalid field number"},
        {ReportMonthly, "16", "Invalid field number"},        {ReportMonthly, "48+", "Invalid calculation"},
        {ReportMonthly, "((48))", "Invalid calculation"},     {ReportMonthly, "48)", "Invalid calculation"},
        {ReportYearToDate, "2+41", "Invalid field number"},   {ReportYearToDate, "74", "Invalid field number"},
        {ReportMonthly, "K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1", "Invalid calculation"},
    };
    for (const Refused& r : refused) {
        ReportCalculation calc;
        EXPECT_EQ(ScanCalcToken(r.type, r.text, "", &calc), r.message) << r.text;
    }
    ReportCalculation ytd;
    EXPECT_EQ(ScanCalcToken(ReportYearToDate, "41-46", "", &ytd), "");
}

TEST_F(Titles, SetupListsMakeTheDefinitionOrTheMessage) {
    ReportDefinition d;
    EXPECT_EQ(reportdef_fromSetup(ReportMonthly, "Mine", 2, {1, 48}, {{"48-49", "NET"}, {"48*K2", "DOUBLE"}}, &d), "");
    EXPECT_EQ(d.grouping, 2);
    EXPECT_EQ(d.calculationCount, 2);
    // The first row scans, but the second uses field 9, so the call returns that row's message and
    // the definition must not be written.
    EXPECT_EQ(reportdef_fromSetup(ReportMonthly, "Mine", 0, {1}, {{"48-49", "NET"}, {"48-9", "BAD"}}, &d),
              "Invalid field number");
    // The same definition is reused, so the zeros below also show that the grouping and the
    // calculation count of the earlier calls are overwritten. The text "bad" gives no message
    // because the rows are not scanned for this type.
    EXPECT_EQ(reportdef_fromSetup(ReportEmployee, "Staff", 1, {1, 2}, {{"bad", "X"}}, &d), "")
        << "an employee report has no calculation part";
    EXPECT_EQ(d.grouping, 0);
    EXPECT_EQ(d.calculationCount, 0);
}

} // namespace
