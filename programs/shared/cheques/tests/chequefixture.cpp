/*
 * Builds a small client in a temporary folder for each test, fills the global company, pay code
 * and deduction tables, and supplies one payment whose figures agree. SetUp ends by choosing
 * default print settings, which a test can replace through settingsFor or withMicr. Captured print
 * streams are then compared with stored golden files or searched for a text. The tables and
 * settings are process-wide, so every test sets them up afresh.
 */
#include "chequefixture.h"

#include "datapath.h"
#include "deductiondefinition.h"
#include "paycodeentry.h"
#include "payname.h"
#include "paymicr.h"
#include "report.h"
#include "sessionenvironment.h"
#include "text.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void setName(char* slot, int size, const char* text) {
    text_copyBounded(slot, text, size);
}

} // namespace

void ChequeTest::SetUp() {
    savedFolder_ = std::filesystem::current_path();
    // The relative paths below, and the one settingsFor and withMicr depend on, resolve inside the
    // temporary folder from here on.
    std::filesystem::current_path(tmp.path());
    std::filesystem::create_directories("resource");
    std::filesystem::create_directories("data");
    std::filesystem::copy_file(QOR_STUB_FORM, "resource/paystubs.pcl.dfl");
    MKN_SETUP(dataFolder().c_str(), "01");
    g_session.payAlone = 0;

    // Cleared first, so nothing a previous test left in the globals reaches this one.
    std::memset(&g_companyHeader, 0, sizeof g_companyHeader);
    setName(g_companyHeader.companyName, 61, "NORTHWIND TRADING LTD");
    setName(g_companyHeader.address, 61, "400 KING ST W");
    setName(g_companyHeader.city, 61, "TORONTO ON");
    setName(g_companyHeader.postalCode, 10, "M5V 1K4");

    std::memset(&g_payCodeTable, 0, sizeof g_payCodeTable);
    g_payCodeTable.count = 2;
    // Entries are filled from 1, as in the deduction table; slot 0 stays blank.
    setName(g_payCodeTable.entry[1].name, 31, "REGULAR");
    setName(g_payCodeTable.entry[2].name, 31, "OVERTIME");
    std::memset(&g_deductionTable, 0, sizeof g_deductionTable);
    g_deductionTable.count = 2;
    setName(g_deductionTable.entry[1].name, 31, "UNION DUES");
    setName(g_deductionTable.entry[2].name, 31, "DENTAL");
    g_stubShowPayPeriodStart = 1;
    // Comes last because it writes into the company header, which the clearing above would wipe.
    settingsFor(2, true, true);
}

void ChequeTest::TearDown() {
    // Closes a print file that a failed test may have left open, before the working folder is
    // restored.
    report_closeFile();
    std::filesystem::current_path(savedFolder_);
}

WorkRecord ChequeTest::payment() {
    WorkRecord w;
    work_clear(&w);
    setName(w.employee, 6, "00042");
    setName(w.employeeFields[1], 128, "JANE Q PUBLIC");
    setName(w.employeeFields[2], 128, "12 ELM STREET");
    setName(w.employeeFields[3], 128, "TORONTO");
    setName(w.employeeFields[4], 128, "M4C 1B5");
    setName(w.employeeFields[109], 128, "ON");
    setName(w.employeeFields[empDeductionCodeField(1)], 128, "U");
    setName(w.employeeFields[empDeductionCodeField(2)], 128, "");
    setName(w.chequeDate, 8, "0115C6");
    // With weekly pay the previous period date is 3 January, so this period starts on 4 January.
    setName(w.payPeriodDate, 8, "0110C6");
    w.payFrequency = 52;
    w.chequeNumber = 1234;
    WorkResults& r = w.results;
    r.gross = 1000.00;
    r.incomeTax = 127.41;
    r.cppContribution = 55.50;
    r.eiPremium = 16.30;
    r.deductionResult[1] = 12.50;
    r.vacationWithheld = 40.00;
    // 1000.00 less 127.41, 55.50, 16.30 and the 12.50 deduction. The 40.00 of vacation pay is not
    // taken off, so change these figures together.
    r.netPay = 788.29;
    r.hoursByPayCode[1] = 40;
    r.rateByPayCode[1] = 25;
    r.wagesByPayCode[1] = 1000.00;
    // The year to date equals this payment, as if it were the first of the year and already
    // posted.
    w.ytdAmount[YtdGross] = 1000.00;
    w.ytdAmount[YtdIncomeTax] = 127.41;
    w.ytdAmount[YtdCpp] = 55.50;
    w.ytdAmount[YtdEi] = 16.30;
    w.ytdAmount[YtdNet] = 788.29;
    w.ytdAmount[YtdVacationAccrued] = 40.00;
    setName(w.ytdText[YtdEi + 1], 10, "1250");
    setName(w.ytdText[YtdEi + 2], 10, "3000");
    return w;
}

void ChequeTest::settingsFor(int style, bool laser, bool pclStyle) {
    // Removes any MICR settings file, so the settings are read without one. withMicr must
    // therefore be called after this method.
    std::remove(db_makeFileName("paymicr"));
    g_companyHeader.line12Number = style;
    g_companyHeader.laserOption = laser ? 1 : 0;
    g_companyHeader.dateFormatNumber = 3;
    cheque_initPrintSettings();
    // Set after cheque_initPrintSettings, which clears the settings; the header fields above are
    // set before it because it reads them.
    g_chequePrintSettings.pclStyle = pclStyle ? 1 : 0;
}

void ChequeTest::withMicr() {
    // The suffix matches client "01" from SetUp. The settings are read again below, which also
    // drops a PCL style set earlier by settingsFor.
    tmp.write("data/paymicr.01", "NORTHWIND TRADING LTD|NORTHWIND PAYROLL\n400 KING ST W\nSUITE 200\n"
                                 "416-555-0100\n416-555-0199\nDOMINION BANK\nKING AND BAY BRANCH\n"
                                 "100 KING ST W\nTORONTO ON\nM5X 1A9\n12345-001\n1234567\nY\nY\n\n\n\n");
    cheque_initPrintSettings();
}

void expectGolden(const std::string& name, const std::string& stream) {
    const std::string path = std::string(QOR_GOLDEN_DIR) + "/" + name + ".pcl";
    // Being set is enough: even an empty value rewrites the file and skips the comparison.
    if (std::getenv("QOR_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(QOR_GOLDEN_DIR);
        std::ofstream(path, std::ios::binary) << stream;
        return;
    }
    // Binary on both sides, so escapes and line ends are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    // Leaves only this function on failure; the calling test carries on.
    ASSERT_TRUE(in) << "no golden stream " << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(stream, want.str()) << "the stream of " << name << " changed";
}

int countOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    // Searching on from the next character counts overlapping matches too: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}
