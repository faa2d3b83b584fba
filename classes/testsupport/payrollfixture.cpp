#include "payrollfixture.h"

#include "clientcreate.h"
#include "datapath.h"
#include "deductionfile.h"
#include "eiperiodfile.h"
#include "gllive.h"
#include "glmast.h"
#include "isam.h"
#include "paydepos.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "payratem.h"
#include "paytp.h"
#include "payytd.h"
#include "text.h"
#include "tracker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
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
    void add(std::initializer_list<std::pair<int, std::string>> fields) {
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
    }
};

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Person {
    std::string number, name, first, last, category, rate;
};

std::vector<Person> people(int count) {
    std::vector<Person> list = {{"00001", "Adams, Alice", "Alice", "Adams", "H", "20.00"},
                                {"00002", "Brown, Bob", "Bob", "Brown", "S", "2000.00"},
                                {"00003", "Chen, Carol", "Carol", "Chen", "H", "18.50"}};
    static const char* const surnames[] = {"Dubois", "Evans", "Fraser", "Gill",
                                           "Hunter", "Ito",   "Jones",  "Khan"};
    static const char* const given[] = {"Dana", "Eric", "Faye", "Glen", "Hana", "Ivan", "June", "Karl"};
    for (int n = 4; n <= count; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", n);
        std::string last = surnames[(n - 4) % 8], first = given[(n - 4) % 8];
        if (n > 11)
            last += " " + std::to_string(n);
        char rate[16];
        std::snprintf(rate, sizeof rate, "%d.%02d", 16 + n % 9, (n * 25) % 100);
        list.push_back({number, last + ", " + first, first, last, "H", rate});
    }
    list.resize(static_cast<size_t>(count));
    return list;
}

// The procedural data path as the caller had it, put back at the end.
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

} // namespace

void payrollFixture_createClient(const std::filesystem::path& folder, const std::string& client,
                                 const PayrollFixtureOptions& options) {
    const std::string dir = folder.string();
    const char* c = client.c_str();
    DataPathGuard guard;
    MKN_SETUP(dir.c_str(), c);

    CompanyHeader header{};
    text_copyBounded(header.companyName, "Sample Payroll Co.", sizeof header.companyName);
    text_copyBounded(header.address, "1 Sample Road", sizeof header.address);
    text_copyBounded(header.city, "Ottawa, ON", sizeof header.city);
    text_copyBounded(header.postalCode, "K1A 0A1", sizeof header.postalCode);
    text_copyBounded(header.contactName, "Sam Clerk", sizeof header.contactName);
    text_copyBounded(header.phone, "613-555-0199", sizeof header.phone);
    text_copyBounded(header.businessNumber, "123456789RP0001", sizeof header.businessNumber);
    text_copyBounded(header.client, c, sizeof header.client);
    if (!client_create(header, options.province))
        throw std::runtime_error("payrollFixture_createClient: the client could not be created in " + dir);

    int number = kFirstNumber;
    std::vector<std::unique_ptr<FixtureTable>> tables;
    auto table = [&](const char* stem, const FieldTable& layout) -> FixtureTable& {
        tables.push_back(std::make_unique<FixtureTable>(number, stem, layout));
        tables.back()->OpenFiles(dir.c_str(), c);
        return *tables.back();
    };

    const std::vector<Person> staff = people(options.employees);
    FixtureTable& employees = table("paymast", kEmployeeMasterRecord);
    FixtureTable& ytd = table("payytd", kYearToDateRecord);
    for (size_t i = 0; i < staff.size(); ++i) {
        const Person& p = staff[i];
        bool manitoba = options.twoProvinces && i % 2 == 1;
        employees.add({{EMP_NUMBER, p.number},
                       {EMP_NAME, p.name},
                       {104, p.first},
                       {105, p.last},
                       {14, p.category},
                       {9, p.rate},
                       {8, "26"},
                       {3, manitoba ? "Winnipeg" : "Ottawa"},
                       {109, manitoba ? "MB" : "ON"},
                       {7, "0315B5"},
                       {18, "0102C4"},
                       {20, "5000100"}});
        ytd.add({{YTD_EMPLOYEE, p.number}});
    }
    FixtureTable& deductions = table("paydeduct", kDeductionRecord);
    deductions.add({{DED_ID, "03"},
                    {DED_NAME, "Union Dues"},
                    {DED_GL_ACCOUNT, "2200100"},
                    {DED_DEFAULT_RULE, "U"},
                    {DED_ACTIVE_FLAG, "Y"}});
    deductions.add({{DED_ID, "04"},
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
    table("payeiPeriod", kEiPeriodRecord);
    table("paytrack", kTrackerRecord);
    for (auto& t : tables)
        t->CloseFiles();

    writeBytes(folder / ("payadepb." + client), "0\n1\n");
    int pending = std::min(options.pendingPayments, static_cast<int>(staff.size()));
    if (pending > 0) {
        if (paytp_open() != 1)
            throw std::runtime_error("payrollFixture_createClient: paytp cannot be opened in " + dir);
        for (int i = 0; i < pending; ++i) {
            const Person& p = staff[static_cast<size_t>(i)];
            PayTransaction t{};
            text_copyBounded(t.employee, p.number.c_str(), sizeof t.employee);
            text_copyBounded(t.periodDate, "0115C6", sizeof t.periodDate);
            t.payCode[0] = 1;
            t.hours[0] = p.category == "S" ? 1 : 80;
            t.rate[0] = std::atof(p.rate.c_str());
            t.eiMarker = -1;
            t.lineCount = 1;
            paytp_addRecord(t);
        }
        paytp_close();
    }
}
