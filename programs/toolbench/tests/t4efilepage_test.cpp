/*
 * Drives the T4 E-File page with key presses and tab changes, then compares the files left in the
 * client's folder with expected text. The page tests start the program, select the page, read or
 * edit its list, and then change tab or close, because those two steps write pyt619.01 for the
 * transmitter and pyt4sum.01 for the employer. The last test opens no window and gives company
 * records straight to the functions that work out default and stored values.
 */
#include "input.h"
#include "pagefixture.h"
#include "payname.h"
#include "reportctrl.h"
#include "t4efiledefaults.h"
#include "t4efilepage.h"
#include "text.h"

#include <QTabBar>
#include <QTest>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace pagetest;

std::string golden(const std::string& name) {
    std::ifstream in(std::string(QOR_TOOLBENCH_GOLDEN) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class T4EFilePageTest : public SettingsProgram {
protected:
    CT4EFilePage& page() { return *dialog->t4EFilePage(); }
    // Gives the first row whose title matches exactly, or -1. Rows are searched anew on each call
    // because a tab change swaps them, 14 for the transmitter and 16 for the employer.
    int rowOf(const std::string& label) {
        CReportCtrl* list = page().list();
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (list->GetItemText(row, 0) == label)
                return row;
        return -1;
    }
    std::string shown(const std::string& label) { return page().list()->GetItemText(rowOf(label), 1); }
    // Selecting all first makes the typed text replace the old value instead of joining it; Return
    // ends the edit.
    void edit(const std::string& label, const std::string& text) {
        CReportCtrl* list = page().list();
        ASSERT_EQ(list->StartEdit(rowOf(label), 1), 1);
        list->editor()->selectAll();
        QTest::keyClicks(list->editor(), QString::fromStdString(text));
        QTest::keyClick(list->editor(), Qt::Key_Return);
    }
};

TEST_F(T4EFilePageTest, ANewClientGetsTheTransmitterFileFromTheCompany) {
    for (Road road : {Road::Suite, Road::PayAlone}) {
        SCOPED_TRACE(road == Road::Suite ? "suite" : "payroll-alone");
        start(road);
        select("T4 E-File");
        ASSERT_TRUE(page().isVisible());
        EXPECT_EQ(page().tabs()->count(), 2);
        EXPECT_EQ(page().tabs()->tabText(0), "Transmitter");
        EXPECT_EQ(page().tabs()->tabText(1), "Employer");
        EXPECT_EQ(page().list()->GetRowCount(), 14);
        EXPECT_EQ(page().list()->GetColumnTitle(0), "Title");
        EXPECT_EQ(page().list()->GetColumnTitle(1), "Data");
        EXPECT_EQ(shown("Transmitter Name 1"), "Sample Payroll Co.");
        EXPECT_EQ(shown("Contact Phone"), "5550199");
        closeDialog();
        // Nothing was typed, yet closing writes the transmitter file from the defaults. The
        // employer file stays absent because its tab was not opened.
        EXPECT_EQ(payText("pyt619.01"), golden("pyt619.01"));
        EXPECT_FALSE(payHas("pyt4sum.01"));
        EXPECT_TRUE(messages.shown().empty()) << messages.texts()[0];
        // Both roads run in one test object, so the fixture is ended and begun again by hand. The
        // last SetUp leaves a whole fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(T4EFilePageTest, TheEmployerFileOnlyOnceItsTabWasShown) {
    start(Road::Suite);
    select("T4 E-File");
    page().tabs()->setCurrentIndex(1);
    // The tab change saved the transmitter tab.
    EXPECT_EQ(payText("pyt619.01"), golden("pyt619.01"));
    EXPECT_EQ(page().list()->GetRowCount(), 16);
    EXPECT_EQ(shown("Employer City"), "Ottawa");
    EXPECT_EQ(shown("Employer Province"), "ON");
    EXPECT_EQ(shown("Employer Postal Code"), "K1A0A1");
    edit("Proprietor #1 SIN", "046454286");
    closeDialog();
    // The tab has 16 rows but the file holds 11 values: a row without a value leaves no element.
    // The phone number gains its hyphen here.
    EXPECT_EQ(payText("pyt4sum.01"),
              "<bn>123456789RP0001</bn>\n"
              "<EMPR_NM>\n\t<l1_nm>Sample Payroll Co.</l1_nm>\n</EMPR_NM>\n"
              "<EMPR_ADDR>\n\t<addr_l1_txt>1 Sample Road</addr_l1_txt>\n"
              "\t<cty_nm>Ottawa</cty_nm>\n\t<prov_cd>ON</prov_cd>\n"
              "\t<cntry_cd>CAN</cntry_cd>\n\t<pstl_cd>K1A0A1</pstl_cd>\n</EMPR_ADDR>\n"
              "<CNTC>\n\t<cntc_nm>Sam Clerk</cntc_nm>\n\t<cntc_area_cd>613</cntc_area_cd>\n"
              "\t<cntc_phn_nbr>555-0199</cntc_phn_nbr>\n</CNTC>\n"
              "<PPRTR_SIN>\n\t<pprtr_1_sin>046454286</pprtr_1_sin>\n</PPRTR_SIN>\n");
}

TEST_F(T4EFilePageTest, ATabChangeSavesTheShownTabAndStoredValuesWin) {
    tmp.write("pay/pyt619.01",
              "<rpt_tcd>T</rpt_tcd>\n<TransmitterName>\n\t<l1_nm>Stored &amp; Kept</l1_nm>\n"
              "</TransmitterName>\n<TransmitterCountryCode>CAN</TransmitterCountryCode>\n"
              "<CNTC>\n\t<cntc_nm>A</cntc_nm>\n\t<cntc_area_cd>416</cntc_area_cd>\n"
              "\t<cntc_phn_nbr>555-1000</cntc_phn_nbr>\n</CNTC>\n<sbmt_ref_id>X1</sbmt_ref_id>\n");
    start(Road::Suite);
    select("T4 E-File");
    EXPECT_EQ(shown("Transmitter Name 1"), "Stored & Kept");
    EXPECT_EQ(shown("Report Type Code"), "T");
    EXPECT_FALSE(page().IsChanged());
    const std::string before = payText("pyt619.01");
    // The colon is there to be dropped on saving, so the file and the reloaded list both say
    // "Payroll Dept".
    edit("Transmitter Name 2", "Payroll: Dept");
    EXPECT_TRUE(page().IsChanged());
    page().tabs()->setCurrentIndex(1);
    std::string after = payText("pyt619.01");
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("\t<l1_nm>Stored &amp; Kept</l1_nm>\n\t<l2_nm>Payroll Dept</l2_nm>\n"),
              std::string::npos);
    EXPECT_NE(after.find("<sbmt_ref_id>X1</sbmt_ref_id>"), std::string::npos);
    // Back on the transmitter tab, what was written is shown.
    page().tabs()->setCurrentIndex(0);
    EXPECT_EQ(shown("Transmitter Name 2"), "Payroll Dept");
}

TEST_F(T4EFilePageTest, AnUnwritableFolderIsReportedAndTheValuesStay) {
    start(Road::Suite);
    select("T4 E-File");
    {
        // The guard lasts just for the tab change. The failed save must bring the page back to tab
        // 0, still marked as changed, so that closing with the folder writable again can write the
        // same values.
        Unwritable guard(pay);
        page().tabs()->setCurrentIndex(1);
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind("Could not write " + payFile("pyt619.01") + "\n\n", 0), 0u)
        << messages.shown()[0].text;
    EXPECT_EQ(page().tabs()->currentIndex(), 0);
    EXPECT_TRUE(page().IsChanged());
    EXPECT_FALSE(payHas("pyt619.01"));
    closeDialog();
    EXPECT_EQ(payText("pyt619.01"), golden("pyt619.01"));
}

TEST(T4EFileDefaults, CompanyRecordSplits) {
    struct Case {
        const char* phone;
        const char* city;
        const char* area;
        const char* number;
        const char* extension;
        const char* stored;
        const char* cityPart;
        const char* province;
    };
    // Digits split as area, seven-digit number, extension: 613555019942 gives 613, 5550199 and 42,
    // while seven digits alone get area 000. The last word of the city line becomes the province
    // without its comma or period, so a lone "Ottawa" counts as the province and leaves the city
    // empty.
    const Case cases[] = {
        {"5551234", "Ottawa, Ont.", "000", "5551234", "", "555-1234", "Ottawa", "Ont"},
        {"613555019942", "Sault Ste Marie ON", "613", "5550199", "42", "555-0199", "Sault Ste Marie", "ON"},
        {"", "Ottawa", "", "", "", "", "", "Ottawa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        CompanyHeader company{};
        text_copyBounded(company.phone, c.phone, sizeof company.phone);
        text_copyBounded(company.city, c.city, sizeof company.city);
        EXPECT_EQ(t4efile_defaultValue("cntc_area_cd", company), c.area);
        EXPECT_EQ(t4efile_defaultValue("cntc_phn_nbr", company), c.number);
        EXPECT_EQ(t4efile_defaultValue("cntc_extn_nbr", company), c.extension);
        EXPECT_EQ(t4efile_storedValue("cntc_phn_nbr", t4efile_defaultValue("cntc_phn_nbr", company)),
                  c.stored);
        EXPECT_EQ(t4efile_defaultValue("cty_nm", company), c.cityPart);
        EXPECT_EQ(t4efile_defaultValue("prov_cd", company), c.province);
    }
    // The hyphen belongs to the phone element: the same digits under another name stay as they
    // are.
    EXPECT_EQ(t4efile_storedValue("cntc_nm", "5551234"), "5551234");
}

} // namespace
