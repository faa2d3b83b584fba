#include "payrollfixture.h"

#include "deductionfile.h"
#include "eiperiodfile.h"
#include "gllive.h"
#include "glmast.h"
#include "isam.h"
#include "otherlayouts.h"
#include "paycodefile.h"
#include "paydepos.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "payratem.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payytd.h"
#include "tracker.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

// Kit numbers far above the ones the programs use, so a test's own files stay open.
constexpr int kFirstNumber = 400;

// A table object over any layout, created when missing.
class FixtureTable : public CQOR_CtreeDB {
public:
    FixtureTable(int& number, const char* stem, const FieldTable& table) {
        SetFile(number++, stem);
        SetFieldTable(&table);
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number++, &table.keys[k], table.keys[k].indexName);
        SetCreateWhenMissing(true);
    }
    void add(std::initializer_list<std::pair<int, const char*>> fields) {
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text);
        WriteRecord(true);
    }
};

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

void payrollFixture_createClient(const std::filesystem::path& folder, const std::string& client) {
    const std::string dir = folder.string();
    const char* c = client.c_str();
    int number = kFirstNumber;
    std::vector<std::unique_ptr<FixtureTable>> tables;
    auto table = [&](const char* stem, const FieldTable& layout) -> FixtureTable& {
        tables.push_back(std::make_unique<FixtureTable>(number, stem, layout));
        tables.back()->OpenFiles(dir.c_str(), c);
        return *tables.back();
    };

    FixtureTable& employees = table("paymast", kEmployeeMasterRecord);
    FixtureTable& ytd = table("payytd", kYearToDateRecord);
    const char* people[][6] = {{"00001", "Adams, Alice", "Alice", "Adams", "H", "20.00"},
                               {"00002", "Brown, Bob", "Bob", "Brown", "S", "2000.00"},
                               {"00003", "Chen, Carol", "Carol", "Chen", "H", "18.50"}};
    for (auto& p : people) {
        employees.add({{EMP_NUMBER, p[0]},
                       {EMP_NAME, p[1]},
                       {104, p[2]},
                       {105, p[3]},
                       {14, p[4]},
                       {9, p[5]},
                       {8, "26"},
                       {109, "ON"},
                       {7, "0315B5"},
                       {18, "0102C4"},
                       {20, "5000100"}});
        ytd.add({{YTD_EMPLOYEE, p[0]}});
    }
    FixtureTable& codes = table("paypaycode", kPayCodeRecord);
    codes.add({{PC_ID, "01"},
               {PC_NAME, "Regular"},
               {PC_HOURS_FLAG, "Y"},
               {PC_WAGES_FLAG, "Y"},
               {PC_ACTIVE_FLAG, "Y"},
               {PC_TYPE, "S"}});
    codes.add({{PC_ID, "02"},
               {PC_NAME, "Overtime"},
               {PC_HOURS_FLAG, "Y"},
               {PC_WAGES_FLAG, "Y"},
               {PC_ACTIVE_FLAG, "Y"},
               {PC_TYPE, "B"}});
    codes.add({{PC_ID, "03"},
               {PC_NAME, "Statutory Holiday"},
               {PC_HOURS_FLAG, "Y"},
               {PC_WAGES_FLAG, "Y"},
               {PC_ACTIVE_FLAG, "Y"},
               {PC_TYPE, "B"}});
    FixtureTable& deductions = table("paydeduct", kDeductionRecord);
    deductions.add({{DED_ID, "01"},
                    {DED_NAME, "Union Dues"},
                    {DED_GL_ACCOUNT, "2200100"},
                    {DED_DEFAULT_RULE, "U"},
                    {DED_ACTIVE_FLAG, "Y"}});
    deductions.add({{DED_ID, "02"},
                    {DED_NAME, "Pension"},
                    {DED_GL_ACCOUNT, "2210100"},
                    {DED_DEFAULT_RULE, "P"},
                    {DED_T4_BOX, "20"},
                    {DED_ACTIVE_FLAG, "Y"}});
    table("payjobm", kJobRecord)
        .add({{JOB_ACCOUNT, "5000100"},
              {JOB_DESCRIPTION, "General"},
              {JOB_NUMBER, "1"},
              {JOB_MONTH_CENTS, "0"},
              {JOB_YEAR_CENTS, "0"}});
    table("paydepos", kEmployeeDepositRecord)
        .add({{DEP_EMPLOYEE, "00001"},
              {DEP_BANK_NAME, "First Bank"},
              {DEP_TRANSIT, "12345"},
              {DEP_INSTITUTION, "004"},
              {DEP_ACCOUNT, "1234567"},
              {DEP_STATUS, "A"}});
    table("payratem", kPayRateRecord)
        .add({{RATE_EMPLOYEE, "00001"}, {RATE_PAY_CODE, " 3"}, {RATE_AMOUNT, "25.00"}});
    table("paynotm", kNoteRecord)
        .add({{NOTE_EMPLOYEE, "00001"}, {NOTE_LINE, "01"}, {NOTE_TEXT, "Sample note"}});
    table("gllive", kGlLiveRecord);
    table("glreconcile", kGlReconcileRecord);
    table("paylive", kPayrollLiveRecord);
    table("paylivedet", kPayrollLiveDetailRecord);
    table("payeiPeriod", kEiPeriodRecord);
    table("paytrack", kTrackerRecord);
    for (auto& t : tables)
        t->CloseFiles();

    writeBytes(folder / ("paytp." + client), "0\n");
    writeBytes(folder / ("payadepb." + client), "0\n1\n");
    std::vector<std::string> lines(22);
    lines[0] = "Sample Payroll Co.";
    lines[2] = "1 Sample Road";
    lines[3] = "Ottawa, Ontario";
    lines[4] = "K1A 0A1";
    lines[5] = "Sam Clerk";
    lines[6] = "613-555-0199";
    lines[7] = "123456789RP0001";
    lines[11] = "5L";
    payname_writeFile((folder / ("payname." + client)).string().c_str(), lines, 1);
}

const int* otherFixture_cardKey() {
    static const int key[16] = {17, 42, 99, 7, 250, 3, 64, 128, 33, 5, 77, 201, 9, 19, 88, 300};
    return key;
}

void otherFixture_createClient(const std::filesystem::path& folder, const std::string& client) {
    const std::string dir = folder.string();
    const char* c = client.c_str();
    int number = kFirstNumber;
    std::vector<std::unique_ptr<FixtureTable>> tables;
    auto table = [&](const char* stem, const FieldTable& layout) -> FixtureTable& {
        tables.push_back(std::make_unique<FixtureTable>(number, stem, layout));
        tables.back()->OpenFiles(dir.c_str(), c);
        return *tables.back();
    };
    // The receivables product keeps the card number turned by its key table.
    std::string card = "4111222233334444";
    for (size_t i = 0; i < card.size(); ++i)
        card[i] = static_cast<char>(static_cast<unsigned char>(card[i]) ^ (otherFixture_cardKey()[i] % 255));

    FixtureTable& customers = table("armast", kArMastRecord);
    customers.add({{1, "Northwind Traders"}, {5, "Ottawa, ON"}, {7, "613-555-0101"}, {22, "00001"}});
    customers.add({{1, "Maple Leaf Supply"}, {5, "Toronto, ON"}, {7, "416-555-0102"}, {22, "00002"}});
    FixtureTable& extras = table("arextra", kArExtraRecord);
    extras.add({{1, "00001"}, {24, "orders@northwind.example"}, {41, "NORTHWIND TRADERS"}, {42, "6135550101"},
                {46, "1234"}});
    extras.add({{1, "00002"}, {24, "ap@maple.example"}, {41, "MAPLE LEAF SUPPLY"}, {42, "4165550102"},
                {46, card.c_str()}});
    table("apvendor", kApVendorRecord).add({{1, "Prairie Paper Co."}, {7, "204-555-0110"}, {53, "00010"}});
    FixtureTable& items = table("invmast", kInvMastRecord);
    items.add({{2, "Copy paper, letter"}, {4, "PAPER"}, {11, "12.50"}, {33, "000000000001234"}});
    items.add({{2, "Stapler"}, {4, "OFFICE"}, {11, "24.00"}, {33, "000000000005678"}});
    FixtureTable& itemExtras = table("invextra", kInvExtraRecord);
    itemExtras.add({{1, "000000000001234"}, {57, "061234567890"}});
    itemExtras.add({{1, "000000000005678"}, {57, "069876543210"}});
    FixtureTable& lines = table("invsmast", kInvSMastRecord);
    lines.add({{2, "0101C6"}, {3, "0131C6"}, {4, "10"}, {5, "11.25"}, {8, "000000000001234"}, {9, "D01"}});
    lines.add({{2, "0201C6"}, {3, "1231C6"}, {4, "20"}, {5, "9.99"}, {8, "000000000001234"}, {9, "D02"}});
    lines.add({{2, "0101C6"}, {3, "1231C6"}, {4, "50"}, {5, "6.25"}, {7, "00002"}, {8, "000000000001234"},
               {9, "D03"}});
    lines.add({{1, "000000000005678"}, {8, "000000000001234"}, {9, "  A"}});
    table("arpatient", kArPatientRecord).add({{1, "00001"}, {2, "9876543210"}, {5, "Annual exam"}});
    table("invevent", kInvEventRecord)
        .add({{1, "E000001"}, {2, "O"}, {3, "20260315090000"}, {4, "20260315100000"}, {12, "00001"}});
    table("invsvcheader", kInvSvcHeaderRecord)
        .add({{2, "Boat motor service"}, {4, "00001"}, {9, "I"}, {11, "R"}, {13, "W000001"}});
    table("invpkgheader", kInvPkgHeaderRecord).add({{1, "PKG000000000001"}, {5, "00001"}, {6, "Winter package"}});
    table("invstym", kInvStyMRecord).add({{1, "Berber loop"}, {2, "BL100"}, {38, "000000000009001"}});
    table("invpoheader", kInvPoHeaderRecord).add({{3, "00010"}, {10, "P000001"}});
    table("araddm", kArAddMRecord).add({{1, "Northwind Warehouse"}, {5, "Ottawa"}, {7, "K1A0B1"}, {9, "00001"}});
    table("arov", kArOvRecord).add({{1, "I000001"}, {2, "0301C6"}, {4, "250.00"}, {14, "00001"}});
    table("arpcmast", kArPcMastRecord).add({{1, "4000000"}, {2, "Sales"}, {18, "0000001"}});
    table("appcmast", kApPcMastRecord).add({{1, "5000000"}, {2, "Purchases"}, {18, "0000001"}});
    table("apinvoice", kApInvoiceRecord).add({{1, "INV-1"}, {2, "0301C6"}, {4, "99.00"}, {14, "00010"}});
    table("invcdm", kInvCdmRecord).add({{1, "Labour"}, {6, "00001"}});
    table("arprocedure", kArProcedureRecord).add({{1, "000000001"}, {2, "Eye exam"}});
    table("ardiagnose", kArDiagnoseRecord).add({{1, "D0001"}, {2, "Myopia"}});
    table("arrefdoc", kArRefDocRecord).add({{1, "00001"}, {3, "Jane"}, {4, "Smith"}});
    for (auto& t : tables)
        t->CloseFiles();
}
