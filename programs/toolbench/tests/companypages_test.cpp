/*
 * Drives the settings window on a sample client and checks which lines of payname.01 a close
 * leaves behind. SetUp stamps the file; a test then opens the window with start(), changes
 * controls through the page objects, and calls closeDialog(), after which the file is read again
 * from disk. Page pointers come from the open dialog, so controls are set and queried before the
 * close and files are compared after it. Some choices land in the settings store or share one line
 * of the file, and those have tests of their own.
 */
#include "toolbenchfixture.h"

#include "companypages.h"
#include "datapath.h"
#include "payname.h"
#include "printercombo.h"
#include "settingsstore.h"

namespace {

class CompanyPages : public Toolbench {
protected:
    void SetUp() override {
        Toolbench::SetUp();
        // Stamped 232 up front so that tests which rewrite the file can check that "V232" is still
        // there afterwards.
        ASSERT_TRUE(payname_writeStamp(payFile("payname.01").c_str(), 232));
    }
    std::string company() const { return tmp.read("pay/payname.01"); }
};

// Text alone can't tell an untouched file from one replaced by an identical copy, so the inode is
// compared too. The fixture is torn down and set up by hand after each road, which gives the next
// road a fresh client and leaves the last SetUp for the framework's own TearDown to match.
TEST_F(CompanyPages, UntouchedPagesLeaveTheCompanyFileAlone) {
    for (Road road : {Road::PayAlone, Road::Suite}) {
        SCOPED_TRACE(road == Road::Suite ? "suite" : "payroll-alone");
        const std::string before = company();
        const ino_t inode = inodeOf(payFile("payname.01"));
        start(road);
        closeDialog();
        EXPECT_EQ(company(), before);
        EXPECT_EQ(inodeOf(payFile("payname.01")), inode);
        TearDown();
        SetUp();
    }
}

TEST_F(CompanyPages, GeneralSettingsRewriteOnlyTheirLines) {
    const std::vector<std::string> before = companyLines(payFile("payname.01"));
    start(Road::PayAlone);
    auto* page = static_cast<CGeneralSettingsPage*>(dialog->page("General Settings"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->input(0)->GetValueStr(), "Sample Payroll Co.");
    EXPECT_FALSE(page->input(8)->isEnabled()) << "no GL account on the payroll-alone road";
    type(page->input(0), "Acme Ltd");
    type(page->input(9), "pay@acme.example");
    closeDialog();
    std::vector<std::string> after = companyLines(payFile("payname.01"));
    for (int n = 1; n <= kCompanyLines; ++n)
        EXPECT_EQ(after[n], n == 1 ? "Acme Ltd" : n == 22 ? "pay@acme.example" : before[n]) << n;
    EXPECT_EQ(payname_readStamp(payFile("payname.01").c_str()), "V232");
}

TEST_F(CompanyPages, ChequeChoicesGoToTheirLines) {
    struct Case {
        Road road;
        const char* style;
        const char* type;
        const char* line12;
    };
    const Case cases[] = {{Road::PayAlone, "22", "1", "22L"}, {Road::PayAlone, "2", "1", "2L"},
                          {Road::PayAlone, "66", "0", "66"}};
    for (const Case& c : cases) {
        start(c.road);
        auto* page = static_cast<CChequeSettingsPage*>(dialog->page("Cheques"));
        page->list(CChequeSettingsPage::Style)->SetValue(c.style);
        page->list(CChequeSettingsPage::PrinterType)->SetValue(c.type);
        closeDialog();
        EXPECT_EQ(companyLines(payFile("payname.01"))[12], c.line12) << c.style;
        EXPECT_EQ(payname_readStamp(payFile("payname.01").c_str()), "V232");
    }
}

TEST_F(CompanyPages, PayrollAloneKeepsTheDateFormatOnLineTwenty) {
    // Set before start(), so that the window opens on it. The test never touches the date list,
    // yet the close turns this "1" into "0".
    setCompanyLine(payFile("payname.01"), 20, "1");
    start(Road::PayAlone);
    auto* page = static_cast<CChequeSettingsPage*>(dialog->page("Cheques"));
    EXPECT_STREQ(page->list(CChequeSettingsPage::DateFormat)->GetSelectedText(), "DD-Mth-YY");
    EXPECT_TRUE(page->list(CChequeSettingsPage::NameOnStub)->isVisibleTo(page));
    EXPECT_TRUE(page->list(CChequeSettingsPage::ChequePosition)->isVisibleTo(page));
    page->list(CChequeSettingsPage::NameOnStub)->SetValue("0");
    page->list(CChequeSettingsPage::ChequePosition)->SetValue("1");
    closeDialog();
    std::vector<std::string> lines = companyLines(payFile("payname.01"));
    EXPECT_EQ(lines[20], "0") << "a format outside the list is saved as 0";
    EXPECT_EQ(lines[17], "01") << "Yes and Top";
    EXPECT_EQ(lines[16], "");
}

TEST_F(CompanyPages, SuiteRoadWithHphpKeepsItAndUsesLineTwenty) {
    setCompanyLine(payFile("payname.01"), 16, "HPHP");
    start(Road::Suite);
    auto* page = static_cast<CChequeSettingsPage*>(dialog->page("Cheques"));
    EXPECT_FALSE(page->list(CChequeSettingsPage::NameOnStub)->isVisibleTo(page));
    page->list(CChequeSettingsPage::DateFormat)->SetValue("5");
    closeDialog();
    std::vector<std::string> lines = companyLines(payFile("payname.01"));
    EXPECT_EQ(lines[16], "HPHP");
    EXPECT_EQ(lines[20], "5");
}

TEST_F(CompanyPages, ShowPeriodStartAloneWritesOnlyTheStore) {
    const std::string before = company();
    start(Road::PayAlone);
    auto* page = static_cast<CChequeSettingsPage*>(dialog->page("Cheques"));
    EXPECT_STREQ(page->list(CChequeSettingsPage::ShowPeriodStart)->GetValue(), "Yes");
    page->list(CChequeSettingsPage::ShowPeriodStart)->SetValue("No");
    closeDialog();
    EXPECT_EQ(company(), before);
    // The store is opened afresh once the window has closed, so the value read is what the close
    // saved. The default passed is empty, so a setting that was never written can't pass for "No".
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    CSettingsStore store;
    store.Open(5);
    EXPECT_STREQ(store.GetValue(5, "STUBS", "", "ShowPPStart", ""), "No");
    store.Close();
}

TEST_F(CompanyPages, DefaultPrintersStoreSlotsAndPseudoDestinations) {
    start(Road::Suite);
    auto* page = static_cast<CDefaultPrintersPage*>(dialog->page("Default Printers"));
    ASSERT_NE(page, nullptr);
    auto items = [](CPrinterCombo* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i)
            out.push_back(c->itemText(i).toStdString());
        return out;
    };
    auto has = [](const std::vector<std::string>& list, const char* text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };
    // The two lists differ in their pseudo destinations: e-mail is offered for cheques but not for
    // the main printer, and neither list offers the screen.
    std::vector<std::string> main = items(page->mainPrinter());
    std::vector<std::string> cheque = items(page->chequePrinter());
    EXPECT_FALSE(has(main, "<Screen>"));
    EXPECT_FALSE(has(main, "<E-Mail>"));
    EXPECT_TRUE(has(main, "<PDF>"));
    EXPECT_FALSE(has(cheque, "<Screen>"));
    EXPECT_FALSE(has(cheque, "<Local>"));
    EXPECT_TRUE(has(cheque, "<E-Mail>"));
    page->mainPrinter()->SelectSlot(3);
    page->chequePrinter()->setCurrentIndex(page->chequePrinter()->findText("<PDF>"));
    const int pdf = page->chequePrinter()->GetSelectedSlot(1);
    EXPECT_LT(pdf, 0);
    closeDialog();
    std::vector<std::string> lines = companyLines(payFile("payname.01"));
    EXPECT_EQ(lines[2], "3");
    EXPECT_EQ(lines[13], std::to_string(pdf));
}

} // namespace
