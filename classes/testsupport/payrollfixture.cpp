/*
 * Builds folders of sample data for tests: a payroll client, and a set of files of the other
 * modules. Both builders write through table objects that draw their kit numbers from a running
 * counter and stay open in a local list until a closing loop. The payroll builder points the data
 * path at the folder, has the client created, fills the tables from a made-up staff list and ends
 * with the text files and pending payments; the staff's tax claims can be read only once the
 * creation has loaded the tax tables. A single record can also be added to a table found by its
 * stem.
 */
#include "payrollfixture.h"

#include "clientcreate.h"
#include "datapath.h"
#include "deductionfile.h"
#include "eiperiodfile.h"
#include "gllive.h"
#include "glmast.h"
#include "isam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "paydepos.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "payratem.h"
#include "paytp.h"
#include "payytd.h"
#include "taxtable.h"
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
    // Takes one number for the data file and one for each key, and moves the caller's counter past
    // them so that the next table gets fresh ones. A layout with 3 keys starting at 400 uses 400
    // to 403 and leaves 404. The keys of a layout count from 1.
    FixtureTable(int& number, const char* stem, const FieldTable& table) {
        SetFile(number++, stem);
        SetFieldTable(&table);
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number++, &table.keys[k], table.keys[k].indexName);
        SetCreateWhenMissing(true);
    }
    void add(std::initializer_list<std::pair<int, std::string>> fields) {
        add(std::vector<std::pair<int, std::string>>(fields));
    }
    void add(const std::vector<std::pair<int, std::string>>& fields) {
        // Without this, a field that the new record does not name would keep the text of the
        // record added before it.
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
    }
};

// Replaces whatever the file held; binary mode keeps each line end a single '\n'.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Texts in the form the record fields take. The rate is an hourly one for category "H"; for "S" it
// is the pay of a whole period, since a pending payment multiplies it by 1.
struct Person {
    std::string number, name, first, last, category, rate;
};

// The three samples come first, so a count below 3 cuts them short and a larger one adds made-up
// people. The count must not be negative, because it is cast to an unsigned size.
std::vector<Person> people(int count) {
    std::vector<Person> list = {{"00001", "Adams, Alice", "Alice", "Adams", "H", "20.00"},
                                {"00002", "Brown, Bob", "Bob", "Brown", "S", "2000.00"},
                                {"00003", "Chen, Carol", "Carol", "Chen", "H", "18.50"}};
    static const char* const surnames[] = {"Dubois", "Evans", "Fraser", "Gill",
                                           "Hunter", "Ito",   "Jones",  "Khan"};
    static const char* const given[] = {"Dana", "Eric", "Faye", "Glen", "Hana", "Ivan", "June", "Karl"};
    // Each made-up person follows from the number alone, so every run gives the same staff: 4 is
    // "Dubois, Dana" at 20.00, and 5 is "Evans, Eric" at 21.25.
    for (int n = 4; n <= count; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", n);
        std::string last = surnames[(n - 4) % 8], first = given[(n - 4) % 8];
        // The eight names start over at 12, and the number keeps the full names distinct: "Dubois
        // 12, Dana".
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
    // Read when the guard is constructed, so it has to be declared before the path is changed. The
    // destructor also restores the path when the function leaves by an exception.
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
    text_copyBounded(header.companyName, options.companyName.c_str(), sizeof header.companyName);
    text_copyBounded(header.address, "1 Sample Road", sizeof header.address);
    text_copyBounded(header.city, options.province == 4 ? "Winnipeg, MB" : "Ottawa, ON", sizeof header.city);
    text_copyBounded(header.postalCode, "K1A 0A1", sizeof header.postalCode);
    text_copyBounded(header.contactName, "Sam Clerk", sizeof header.contactName);
    text_copyBounded(header.phone, "613-555-0199", sizeof header.phone);
    text_copyBounded(header.businessNumber, "123456789RP0001", sizeof header.businessNumber);
    text_copyBounded(header.client, c, sizeof header.client);
    // Has to succeed before any table below is opened, as the records are added to the files of a
    // client that already exists.
    if (!client_create(header, options.province))
        throw std::runtime_error("payrollFixture_createClient: the client could not be created in " + dir);

    int number = kFirstNumber;
    std::vector<std::unique_ptr<FixtureTable>> tables;
    // The list holds pointers, so a table stays at its address when the list grows, and the
    // references kept below (employees, ytd) remain good while later calls add more tables.
    auto table = [&](const char* stem, const FieldTable& layout) -> FixtureTable& {
        tables.push_back(std::make_unique<FixtureTable>(number, stem, layout));
        tables.back()->OpenFiles(dir.c_str(), c);
        return *tables.back();
    };

    // Every employee claims the basic amounts of the client's tables (loaded by the creation),
    // federal and of the province worked in, and is of working age: income tax and CPP are due.
    const std::string federalClaim = num_fixed(g_federalTaxTable.basicAmount, 2);
    auto provincialClaim = [](int province) { return num_fixed(g_provinceTaxTables.slot[province].basicAmount, 2); };
    const std::vector<Person> staff = people(options.employees);
    FixtureTable& employees = table("paymast", kEmployeeMasterRecord);
    FixtureTable& ytd = table("payytd", kYearToDateRecord);
    for (size_t i = 0; i < staff.size(); ++i) {
        const Person& p = staff[i];
        // With two provinces the odd indexes go to Manitoba, which are employees 00002, 00004 and
        // so on; province 4 sends everyone there.
        bool manitoba = (options.twoProvinces && i % 2 == 1) || options.province == 4;
        // A weeklyEvery of 3 picks indexes 2 and 5, employees 00003 and 00006. The test for zero
        // comes first and keeps the remainder from dividing by it.
        bool weekly = options.weeklyEvery > 0 && static_cast<int>(i) % options.weeklyEvery == options.weeklyEvery - 1;
        std::string overtimeRate;
        // Time and a half as text: 18.50 gives "27.75". For anyone else the field stays empty.
        if (options.overtime && p.category == "H")
            overtimeRate = num_printf("%.2f", num_parse(p.rate) * 1.5);
        std::vector<std::pair<int, std::string>> fields = {
            {EMP_NUMBER, p.number},
            {EMP_NAME, p.name},
            {104, p.first},
            {105, p.last},
            {14, p.category},
            {9, p.rate},
            {8, weekly ? "52" : "26"},
            {10, overtimeRate},
            {3, manitoba ? "Winnipeg" : "Ottawa"},
            {109, manitoba ? "MB" : "ON"},
            {7, "031585"},
            {11, federalClaim},
            {99, provincialClaim(manitoba ? ProvMAN : ProvONT)},
            {18, "0102C4"},
            {20, "5000100"}};
        if (options.demoDetails) {
            // Test SINs with a right check digit, none a person's: address 2, postal code 4,
            // phone 5, SIN 6.
            static const char* const kSins[] = {"464542000", "464542075", "464542141", "464542216",
                                                "464542281", "464542356", "464542422", "464542497",
                                                "464542562", "464542638", "464542703", "464542778"};
            // The index makes each address and phone number differ: the third employee, n = 2,
            // gets number 24 in the street and a phone ending in 0103.
            const int n = static_cast<int>(i);
            fields.push_back({2, num_printf("%d %s Street", 10 + 7 * n, manitoba ? "Portage" : "Bank")});
            fields.push_back({4, manitoba ? "R3C 0A5" : "K1P 5J2"});
            fields.push_back({5, num_printf("%s-555-01%02d", manitoba ? "204" : "613", n + 1)});
            // Twelve numbers go round, so the thirteenth employee has the same one as the first.
            fields.push_back({6, kSins[i % (sizeof kSins / sizeof kSins[0])]});
        }
        employees.add(fields);
        // Only the employee number is set; it ties this record to the master record just written.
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
    // The account is the one every employee carries in field 20, so change the two together.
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
    // Differs from the 20.00 of this employee's master record, so a test can tell which of the two
    // rates was used.
    table("payratem", kPayRateRecord)
        .add({{RATE_EMPLOYEE, "00001"}, {RATE_PAY_CODE, " 3"}, {RATE_AMOUNT, "25.00"}});
    table("paynotm", kNoteRecord)
        .add({{NOTE_EMPLOYEE, "00001"}, {NOTE_LINE, "01"}, {NOTE_TEXT, "Sample note"}});
    // These four get no record: opening them is enough to make the files when they are missing.
    table("gllive", kGlLiveRecord);
    table("glreconcile", kGlReconcileRecord);
    table("payeiPeriod", kEiPeriodRecord);
    table("paytrack", kTrackerRecord);
    for (auto& t : tables)
        t->CloseFiles();

    writeBytes(folder / ("payadepb." + client), "0\n1\n");
    if (options.demoDetails) {
        // The Auto Deposit settings: the bank's format, originator, client name, processing
        // centre, credit code, file name and folder (the data folder), the return and
        // settlement accounts, and the client's own account.
        const std::vector<std::string> lines = {
            "Royal", "1234567890", options.companyName, "00310", "200", "", dir, "", "", "", "", "N",
            "12345", "004",        "7654321",           "N",     "",    "N"};
        // One value to a line and told apart by position alone, so an empty value must still take
        // up its line.
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\n";
        writeBytes(folder / ("paydepinfo." + client), bytes);
    }
    // Asking for 5 payments with 3 employees gives 3, which keeps the index below inside the staff
    // list.
    int pending = std::min(options.pendingPayments, static_cast<int>(staff.size()));
    if (pending > 0) {
        // No folder is passed here: this relies on the data path set at the top, which the guard
        // puts back only on return.
        if (paytp_open() != 1)
            throw std::runtime_error("payrollFixture_createClient: paytp cannot be opened in " + dir);
        for (int i = 0; i < pending; ++i) {
            const Person& p = staff[static_cast<size_t>(i)];
            PayTransaction t{};
            text_copyBounded(t.employee, p.number.c_str(), sizeof t.employee);
            text_copyBounded(t.periodDate, "0115C6", sizeof t.periodDate);
            t.payCode[0] = 1;
            t.hours[0] = p.category == "S" ? 1 : 80;
            t.rate[0] = num_parse(p.rate);
            t.eiMarker = -1;
            t.lineCount = 1;
            // Overtime goes in the second slot, and lineCount has to rise with it. For Alice it is
            // 4 hours at 30.00, another 120.00.
            if (options.overtime && p.category == "H") {
                t.payCode[1] = 2;
                t.hours[1] = 4;
                t.rate[1] = num_parse(p.rate) * 1.5;
                t.lineCount = 2;
            }
            paytp_addRecord(t);
        }
        paytp_close();
    }
}

// One entry for each of the sixteen card digits. The table is static, so the pointer stays good
// after the call.
const int* otherFixture_cardKey() {
    static const int key[16] = {17, 42, 99, 7, 250, 3, 64, 128, 33, 5, 77, 201, 9, 19, 88, 300};
    return key;
}

void otherFixture_createClient(const std::filesystem::path& folder, const std::string& client) {
    const std::string dir = folder.string();
    const char* c = client.c_str();
    // Starts from the same number as the payroll builder; the two do not collide because each
    // closes its tables before it returns.
    int number = kFirstNumber;
    std::vector<std::unique_ptr<FixtureTable>> tables;
    auto table = [&](const char* stem, const FieldTable& layout) -> FixtureTable& {
        tables.push_back(std::make_unique<FixtureTable>(number, stem, layout));
        tables.back()->OpenFiles(dir.c_str(), c);
        return *tables.back();
    };
    // The receivables product keeps the card number turned by its key table.
    std::string card = "4111222233334444";
    // An exclusive or, so applying it again with the same keys gives the digits back. The
    // remainder brings the last key, 300, down to 45. No key equals the code of a digit (48 to
    // 57), so no byte becomes zero and card.c_str() below passes all sixteen. A longer card number
    // would need a longer key table.
    for (size_t i = 0; i < card.size(); ++i)
        card[i] = static_cast<char>(static_cast<unsigned char>(card[i]) ^ (otherFixture_cardKey()[i] % 255));

    // Field 22 here and field 1 of arextra hold the same customer number, which joins the two
    // records.
    FixtureTable& customers = table("armast", kArMastRecord);
    customers.add({{1, "Northwind Traders"}, {5, "Ottawa, ON"}, {7, "613-555-0101"}, {22, "00001"}});
    customers.add({{1, "Maple Leaf Supply"}, {5, "Toronto, ON"}, {7, "416-555-0102"}, {22, "00002"}});
    FixtureTable& extras = table("arextra", kArExtraRecord);
    extras.add({{1, "00001"}, {24, "orders@northwind.example"}, {41, "NORTHWIND TRADERS"}, {42, "6135550101"},
                {46, "1234"}});
    // Field 46 is scrambled for this customer only; the first one has a plain short text there.
    extras.add({{1, "00002"}, {24, "ap@maple.example"}, {41, "MAPLE LEAF SUPPLY"}, {42, "4165550102"},
                {46, card.c_str()}});
    // The vendor number in field 53 is used again by the first item (field 27), by invpoheader
    // (field 3) and by apinvoice (field 14). The second item names no vendor.
    table("apvendor", kApVendorRecord).add({{1, "Prairie Paper Co."}, {7, "204-555-0110"}, {53, "00010"}});
    FixtureTable& items = table("invmast", kInvMastRecord);
    items.add({{2, "Copy paper, letter"}, {4, "PAPER"}, {8, "40"}, {10, "4"}, {11, "12.50"}, {27, "00010"},
               {33, "000000000001234"}});
    items.add({{2, "Stapler"}, {4, "OFFICE"}, {8, "2"}, {9, "5"}, {10, "3"}, {11, "24.00"}, {33, "000000000005678"}});
    FixtureTable& itemExtras = table("invextra", kInvExtraRecord);
    itemExtras.add({{1, "000000000001234"}, {57, "061234567890"}});
    itemExtras.add({{1, "000000000005678"}, {57, "069876543210"}});
    FixtureTable& lines = table("invsmast", kInvSMastRecord);
    lines.add({{2, "0101C6"}, {3, "0131C6"}, {4, "10"}, {5, "11.25"}, {8, "000000000001234"}, {9, "D01"}});
    lines.add({{2, "0201C6"}, {3, "1231C6"}, {4, "20"}, {5, "9.99"}, {8, "000000000001234"}, {9, "D02"}});
    // Field 7 limits this line to one customer and is blank in the two before it. In the group
    // lines that follow, the same field holds the group number.
    lines.add({{2, "0101C6"}, {3, "1231C6"}, {4, "50"}, {5, "6.25"}, {7, "00002"}, {8, "000000000001234"},
               {9, "D03"}});
    // One alternates group, G0001: both items and one that the item master lacks.
    lines.add({{1, "000000000005678"}, {7, "G0001"}, {8, "000000000001234"}, {9, "  A"}});
    lines.add({{7, "G0001"}, {8, "000000000005678"}, {9, "  A"}});
    lines.add({{7, "G0001"}, {8, "000000000009999"}, {9, "  A"}});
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

// Throws when the stem has no layout, the files cannot be opened or the record is refused.
void otherFixture_addRecord(const std::filesystem::path& folder, const std::string& client, const char* stem,
                            const std::vector<std::pair<int, std::string>>& fields) {
    const FieldTable* layout = otherLayout_find(stem);
    if (!layout)
        throw std::runtime_error(std::string("otherFixture_addRecord: no layout for ") + stem);
    // Well above the builders' first number, 400, to stay apart from numbers counted up from
    // there.
    int number = 900;
    FixtureTable t(number, stem, *layout);
    if (!t.OpenFiles((folder.string() + "/").c_str(), client.c_str()))
        throw std::runtime_error(std::string("otherFixture_addRecord: cannot open ") + stem);
    t.ClearFields();
    for (const auto& [field, text] : fields)
        t.SetField(field, text.c_str());
    // The result is kept and judged after closing, so a refused record leaves no file open either.
    const bool written = t.WriteRecord(true);
    t.CloseFiles();
    if (!written)
        throw std::runtime_error(std::string("otherFixture_addRecord: record refused by ") + stem);
}
