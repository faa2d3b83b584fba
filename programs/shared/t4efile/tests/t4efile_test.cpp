/*
 * Checks the T4 return from slip data to finished XML by its element text, totals and refusal
 * messages and, in the fixture's tests, by the CRA's schema. write_t4_slip appends a slip to a
 * byte string and adds its amounts to a batch; t4efile_writeReturn then joins those bytes with
 * both settings forms and the batch's totals, so bytes and batch must come from the same calls.
 * Tables of cases start from good data and change one thing, so a failure points at that change.
 * The T4EfileSettings tests use no fixture and run without the reference schemas.
 */
#include "datetext.h"
#include "schemacheck.h"
#include "t4efile.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An employee of Ontario with the ordinary boxes.
T4SlipData ordinarySlip() {
    T4SlipData s;
    s.employee = "00001";
    s.firstName = "Alice";
    s.lastName = "Adams";
    s.initial = "B";
    // Messages name the employee by this text and not by firstName and lastName: the case with an
    // empty lastName still reports Adams, Alice. The given name on the slip comes from firstName,
    // so changing one does not change the other.
    s.master[1] = "Adams, Alice";
    s.master[2] = "12 Elm Street";
    s.master[3] = "Ottawa, ON";
    s.master[4] = "K1A 0B1";
    // Nine digits are enough for the slip to be written. Doubling every second digit gives
    // 4+0+0+0+0+2+1+4+3 = 14, not a multiple of 10, yet the tests expect neither a problem nor a
    // note for it; the check digit is left to t4efile_sinProblem.
    s.master[T4M_SIN] = "400001123";
    s.master[T4M_EI_EXEMPT] = "N";
    s.master[T4M_CPP_EXEMPT] = "N";
    s.master[103] = "00001";
    s.master[T4M_PROVINCE] = "ON";
    s.master[T4M_DENTAL] = "1";
    s.box14 = 52000;
    s.box16 = 2600;
    s.box18 = 852.80;
    s.box22 = 7800;
    s.box24 = 52000;
    s.box26 = 52000;
    s.box[20] = 2080;
    s.box[44] = 520;
    return s;
}

// The province is a tax-table name, and the filed employment province follows it rather than the
// master's T4M_PROVINCE: ONT is filed as ON, and the case that puts PEI here gets PE while the
// master still says ON.
T4SlipContext ordinaryContext() {
    return {"ONT", "123456789RP0001", "O"};
}

// The two forms are kept apart because they share tags: l1_nm and cntc_nm occur in both, so a
// value has to be set in the form it is meant for.
struct Settings {
    std::vector<T4SettingsField> transmitter = t4xml_defineSettingsFields(T4FormTransmitter);
    std::vector<T4SettingsField> employer = t4xml_defineSettingsFields(T4FormEmployer);
    // A tag the form does not have changes nothing and raises no error, so a misspelt tag shows up
    // only in a later check.
    void set(std::vector<T4SettingsField>& form, const std::string& tag, const std::string& value) {
        for (T4SettingsField& f : form)
            if (f.tag == tag)
                f.value = value;
    }
};

// The proprietor's SIN is left unset, which is why the ordinary return must have no PPRTR_SIN
// element.
Settings completeSettings() {
    Settings s;
    // The first element is spelled as a std::pair because the bare braces after it have no type of
    // their own; the list takes its element type from that one.
    for (auto [tag, value] : {std::pair{"rpt_tcd", "O"},
                              {"bn15", "123456789RP0001"},
                              {"sbmt_ref_id", "2025"},
                              {"l1_nm", "Sample Payroll Co."},
                              {"TransmitterCountryCode", "CAN"},
                              {"cntc_nm", "Pat Payroll"},
                              {"cntc_area_cd", "613"},
                              {"cntc_phn_nbr", "555-0100"},
                              {"cntc_email_area", "pat@example.com"}})
        s.set(s.transmitter, tag, value);
    for (auto [tag, value] : {std::pair{"bn", "123456789RP0001"},
                              {"l1_nm", "Sample Payroll Co."},
                              {"addr_l1_txt", "1 Main Street"},
                              {"cty_nm", "Ottawa"},
                              {"prov_cd", "ON"},
                              {"cntry_cd", "CAN"},
                              {"pstl_cd", "K1A0B1"},
                              {"cntc_nm", "Pat Payroll"},
                              {"cntc_area_cd", "613"},
                              {"cntc_phn_nbr", "555-0100"}})
        s.set(s.employer, tag, value);
    return s;
}

// A return of the slips; problems of the slips or of the settings fail the test.
std::string returnOf(const std::vector<T4SlipData>& slips, const T4SlipContext& context, const Settings& settings,
                     int year = 2025, double eiFactor = 1.4, T4EfileBatch* batchOut = nullptr,
                     std::vector<std::string>* notes = nullptr) {
    std::string bytes;
    T4EfileBatch batch;
    std::vector<std::string> problems;
    // EXPECT is used here because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string. A failure is recorded and the caller still gets whatever was
    // written.
    for (const T4SlipData& s : slips)
        EXPECT_TRUE(write_t4_slip(bytes, batch, s, context, &problems, notes));
    // Compared before the settings are used, so that a slip's problem is told apart from one that
    // t4efile_writeReturn adds to the same list.
    EXPECT_EQ(problems, std::vector<std::string>{});
    std::string xml;
    EXPECT_EQ(t4efile_writeReturn(bytes, settings.transmitter, settings.employer, year, eiFactor, batch.totals, &xml,
                                  &problems, notes),
              T4ReturnResult::Written);
    EXPECT_EQ(problems, std::vector<std::string>{});
    if (batchOut)
        *batchOut = batch;
    return xml;
}

// The search resumes one character after a find, so overlapping finds count too. Closing tags are
// not counted when the part includes the opening bracket, as in "<T4Slip>".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// googletest builds a new fixture object for each test, so the temporary folder is not shared
// between tests.
class T4Efile : public ::testing::Test {
protected:
    // xmllint's verdict on the return: empty when the CRA's schema takes it.
    std::string schemaErrors(const std::string& xml) {
        tmp.write("t4return.xml", xml);
        // The leading :: reaches the free function, which this member of the same name would
        // otherwise hide.
        return ::schemaErrors(referenceSchema("cra/T619_T4.xsd"), tmp.file("t4return.xml"));
    }
    // A skip in SetUp keeps the test body from running; without it the check would be handed an
    // empty schema path.
    void SetUp() override {
        if (referenceSchema("cra/T619_T4.xsd").empty())
            GTEST_SKIP() << "no reference schemas beside the clone (../shared/reference/schemas/cra): the "
                            "returns cannot be checked against the CRA's schema";
    }
    TempFolder tmp;
};

// The return of a case must pass the schema, contain the strings of present and lack those of
// absent. Strings with line breaks and tabs also fix the order and nesting of elements, so a
// change of indentation breaks them.
TEST_F(T4Efile, ValidReturns) {
    struct Case {
        const char* name;
        // The year is passed by reference because it is an argument of the return and belongs to
        // neither the slip nor the settings.
        std::function<void(T4SlipData&, T4SlipContext&, Settings&, int& year)> change;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Several values change on their way out. The single byte C9 of the accented name becomes C3
    // 89 in UTF-8, an ampersand is escaped and a colon dropped. Box 40 at -50 is left out, so
    // OTH_INFO is empty, while -0.001 in box 46 rounds to 0.00 and must not keep its minus sign.
    const Case cases[] = {
        {"ordinary",
         [](T4SlipData&, T4SlipContext&, Settings&, int&) {},
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "xsi:noNamespaceSchemaLocation=\"layout.xsd\"",
          "\t\t\t<T4Slip>\n\t\t\t\t<EMPE_NM>\n\t\t\t\t\t<snm>Adams</snm>", "<sin>400001123</sin>",
          "<empt_prov_cd>ON</empt_prov_cd>", "<empt_incamt>52000.00</empt_incamt>",
          "<rpp_cntrb_amt>2080.00</rpp_cntrb_amt>", "<unn_dues_amt>520.00</unn_dues_amt>",
          "<qpp_cntrb_amt>0.00</qpp_cntrb_amt>", "<rpp_dpsp_rgst_nbr>0</rpp_dpsp_rgst_nbr>",
          "<pstl_cd>K1A 0B1</pstl_cd>", "<lang_cd>E</lang_cd>", "<summ_cnt>1</summ_cnt>", "<slp_cnt>1</slp_cnt>",
          "<tx_yr>2025</tx_yr>"},
         {"rpt_tcd>O</rpt_tcd>\n\t\t<TransmitterAccountNumber", "trnmtr_nbr", "PPRTR_SIN", "box_"}},
        {"seven other-information boxes",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) {
             // Six of these amounts fit on one slip. Amounts are 100 + box, so box 30 gives 130.00
             // and box 40 gives 140.00; box 42 is the seventh and goes alone to a second slip as
             // 142.00, which makes slp_cnt 2 for one employee.
             for (int box : {30, 32, 34, 36, 38, 40, 42})
                 s.box[static_cast<size_t>(box)] = 100 + box;
         },
         {"<hm_brd_lodg_amt>130.00</hm_brd_lodg_amt>", "<oth_tx_ben_amt>140.00</oth_tx_ben_amt>",
          "</T4_AMT>", "<OTH_INFO>\n\t\t\t\t\t<empt_cmsn_amt>142.00</empt_cmsn_amt>\n\t\t\t\t</OTH_INFO>",
          "<slp_cnt>2</slp_cnt>"},
         {}},
        {"an ampersand and a colon",
         [](T4SlipData&, T4SlipContext&, Settings& st, int&) { st.set(st.employer, "l1_nm", "Smith & Sons: Ltd"); },
         {"<l1_nm>Smith &amp; Sons Ltd</l1_nm>"},
         {"Sons:"}},
        {"an accented name",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.firstName = "\xC9mile"; },
         {"<gvn_nm>\xC3\x89mile</gvn_nm>"},
         {}},
        {"a SIN with blanks and hyphens",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.master[T4M_SIN] = "123-456 789"; },
         {"<sin>123456789</sin>"},
         {}},
        {"no SIN",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.master[T4M_SIN] = ""; },
         {"<sin>000000000</sin>"},
         {}},
        {"PEI", [](T4SlipData&, T4SlipContext& c, Settings&, int&) { c.province = "PEI"; },
         {"<empt_prov_cd>PE</empt_prov_cd>"}, {}},
        {"YK", [](T4SlipData&, T4SlipContext& c, Settings&, int&) { c.province = "YK"; },
         {"<empt_prov_cd>YT</empt_prov_cd>"}, {}},
        {"CAN", [](T4SlipData&, T4SlipContext& c, Settings&, int&) { c.province = "CAN"; },
         {"<empt_prov_cd>ZZ</empt_prov_cd>"}, {}},
        {"AB", [](T4SlipData&, T4SlipContext& c, Settings&, int&) { c.province = "AB"; },
         {"<empt_prov_cd>AB</empt_prov_cd>"}, {}},
        {"a negative box 40",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.box[40] = -50; },
         {"<OTH_INFO/>"},
         {"oth_tx_ben_amt"}},
        {"less than half a cent below zero",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.box[46] = -0.001; },
         {"<chrty_dons_amt>0.00</chrty_dons_amt>"},
         {"-0.00"}},
        {"2020 with the periods",
         [](T4SlipData& s, T4SlipContext&, Settings&, int& year) {
             // The loop below gives boxes 57 to 60 the amounts 1000, 2000, 3000 and 4000. They
             // differ so that an element filled from the wrong box is noticed.
             year = 2020;
             for (int box = 57; box <= 60; ++box)
                 s.box[static_cast<size_t>(box)] = 1000 * (box - 56);
         },
         {"<empt_inc_amt_covid_prd1>1000.00</empt_inc_amt_covid_prd1>",
          "<empt_inc_amt_covid_prd4>4000.00</empt_inc_amt_covid_prd4>", "<tx_yr>2020</tx_yr>"},
         {}},
        {"2025 CPP2",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) { s.box16A = 396; },
         {"<cppe_cntrb_amt>396.00</cppe_cntrb_amt>", "<tot_empe_cppe_amt>396.00</tot_empe_cppe_amt>",
          "<tot_empr_cppe_amt>396.00</tot_empr_cppe_amt>"},
         {}},
        {"box 73 in days",
         [](T4SlipData& s, T4SlipContext&, Settings&, int&) {
             // Box 72 is an amount and gets two decimals, 800.00, while box 73 is a count of days
             // and is written as a plain 12.
             s.box[72] = 800;
             s.box[73] = 12;
         },
         {"<oc_incamt>800.00</oc_incamt>", "<oc_dy_cnt>12</oc_dy_cnt>"},
         {}},
        {"the transmitter's second name, old number, RT and an empty representative",
         [](T4SlipData&, T4SlipContext&, Settings& st, int&) {
             // The file holds a second name, an old number, an RT account and an empty
             // representative, none of which may reach the return; the account filed ends in
             // RP0001, as the context's and the employer's do. The folder may go when the lambda
             // ends because the settings are in memory by then.
             TempFolder folder;
             folder.write("pyt619.01", "<rpt_tcd>O</rpt_tcd>\n<trnmtr_nbr>MM000000</trnmtr_nbr>\n"
                                       "<TransmitterAccountNumber>\n\t<bn15>123456789RT0001</bn15>\n"
                                       "</TransmitterAccountNumber>\n<TransmitterName>\n"
                                       "\t<l1_nm>Sample Payroll Co.</l1_nm>\n\t<l2_nm>Payroll Office</l2_nm>\n"
                                       "</TransmitterName>\n<TransmitterRepID>\n</TransmitterRepID>\n"
                                       "<TransmitterCountryCode>CAN</TransmitterCountryCode>\n<CNTC>\n"
                                       "\t<cntc_nm>Pat Payroll</cntc_nm>\n\t<cntc_area_cd>613</cntc_area_cd>\n"
                                       "\t<cntc_phn_nbr>555-0100</cntc_phn_nbr>\n"
                                       "\t<cntc_email_area>pat@example.com</cntc_email_area>\n</CNTC>\n");
             ASSERT_TRUE(t4xml_readSettings(folder.file("pyt619.01").c_str(), st.transmitter));
         },
         {"<bn15>123456789RP0001</bn15>", "<TransmitterName>\n\t\t\t<l1_nm>Sample Payroll Co.</l1_nm>\n\t\t</"},
         {"trnmtr_nbr", "Payroll Office", "TransmitterRepID", "RT0001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slip, context, settings and year are made anew in each turn, so one case's change cannot
        // carry over into the next.
        T4SlipData slip = ordinarySlip();
        T4SlipContext context = ordinaryContext();
        Settings settings = completeSettings();
        int year = 2025;
        c.change(slip, context, settings, year);
        const std::string xml = returnOf({slip}, context, settings, year);
        EXPECT_EQ(schemaErrors(xml), "");
        for (const std::string& p : c.present)
            EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
        for (const std::string& a : c.absent)
            EXPECT_EQ(xml.find(a), std::string::npos) << a << "\n" << xml;
    }
}

// t4efile_sin drops blanks and hyphens and turns an empty number into nine zeros.
// t4efile_sinProblem only reports: doubling every second digit and adding the digits of the
// products gives 50 for 046454286, a multiple of 10, but 47 for 123456789, which is named. The
// slip is written in both cases.
TEST_F(T4Efile, ASinTheCraRefusesIsNamedBeforeTheSlip) {
    struct Case {
        const char* sin; // the master's text
        const char* written;
        const char* problem;
    } cases[] = {
        {"046 454 286", "046454286", ""},
        {"130-692-544", "130692544", ""},
        {"", "000000000", ""},
        {"  ", "000000000", ""},
        {"000 000 000", "000000000", ""},
        {"123 456 789", "123456789", "SIN 123456789 of Adams, Alice fails its check digit"},
        {"04645428", "04645428", "SIN 04645428 of Adams, Alice is not 9 digits"},
        {"123", "123", "SIN 123 of Adams, Alice is not 9 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sin);
        T4SlipData slip = ordinarySlip();
        slip.master[T4M_SIN] = c.sin;
        EXPECT_EQ(t4efile_sin(slip), c.written);
        // Blank and all-zero numbers give no message here. A number that is too short is named but
        // still written as it stands, without padding to nine digits.
        EXPECT_EQ(t4efile_sinProblem(slip), c.problem);
        // Whatever the clerk decides, what is written is what the schema takes.
        const std::string xml = returnOf({slip}, ordinaryContext(), completeSettings());
        EXPECT_NE(xml.find(std::string("<sin>") + c.written + "</sin>"), std::string::npos) << xml;
        EXPECT_EQ(schemaErrors(xml), "");
    }
}

TEST_F(T4Efile, TheSchemaCheckIsLive) {
    const std::string xml = returnOf({ordinarySlip()}, ordinaryContext(), completeSettings());
    // The unchanged return has to pass first; otherwise the errors found after the edit could have
    // another cause.
    ASSERT_EQ(schemaErrors(xml), "");
    std::string broken = xml;
    // Both strings have 14 characters, five for the tag and nine for the number, so the edit turns
    // the last digit into a letter and shifts nothing else.
    broken.replace(broken.find("<sin>400001123"), 14, "<sin>40000112A");
    EXPECT_NE(schemaErrors(broken), "");
}

// A good slip is written before the bad one, so that the test can see that a refusal leaves the
// bytes, the count and the totals as they were.
TEST_F(T4Efile, RefusedEmployeesStayOutAndTheOthersAreCounted) {
    struct Case {
        const char* name;
        std::function<void(T4SlipData&, T4SlipContext&)> change;
        std::string problem;
    };
    // Each case breaks one thing and expects one message. The values sit outside a stated limit,
    // such as 10000 against 9999.99 for box 16 or 12.5 where whole days are wanted. The unknown
    // province is reported without the employee's name.
    const Case cases[] = {
        {"a negative box 14", [](T4SlipData& s, T4SlipContext&) { s.box14 = -120; },
         "Box 14 of Adams, Alice is not accepted by the CRA: -120.00 is below zero"},
        {"an unknown province", [](T4SlipData&, T4SlipContext& c) { c.province = "XYZ"; },
         "Province of employment XYZ is not a CRA province code"},
        {"a business number of RT", [](T4SlipData&, T4SlipContext& c) { c.bn = "123456789RT0001"; },
         "Business Number of Adams, Alice is not accepted by the CRA: \"123456789RT0001\" is not 9 digits, RP "
         "and 4 digits"},
        {"box 73 of part of a day",
         [](T4SlipData& s, T4SlipContext&) { s.box[73] = 12.5; },
         "Box 73 of Adams, Alice is not accepted by the CRA: 12.5 is not a whole number of days from 1 to 366"},
        {"dental code 7", [](T4SlipData& s, T4SlipContext&) { s.master[T4M_DENTAL] = "7"; },
         "Dental Benefits of Adams, Alice is not accepted by the CRA: \"7\" is not a code from 1 to 5"},
        {"no last name", [](T4SlipData& s, T4SlipContext&) { s.lastName = ""; },
         "Last Name of Adams, Alice is not accepted by the CRA: it is empty"},
        {"CPP too wide", [](T4SlipData& s, T4SlipContext&) { s.box16 = 10000; },
         "Box 16 of Adams, Alice is not accepted by the CRA: 10000.00 is above 9999.99"},
        {"a letter in the SIN", [](T4SlipData& s, T4SlipContext&) { s.master[T4M_SIN] = "40000112A"; },
         "SIN of Adams, Alice is not accepted by the CRA: \"40000112A\" is not at most 9 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T4SlipData good = ordinarySlip();
        good.master[1] = "Brown, Bob";
        T4SlipData bad = ordinarySlip();
        T4SlipContext context = ordinaryContext();
        std::string bytes;
        T4EfileBatch batch;
        std::vector<std::string> problems;
        // Written with the ordinary context, as only the bad slip gets the changed copy. Both
        // calls share the list of problems, so the comparison below also shows that this slip
        // added none.
        ASSERT_TRUE(write_t4_slip(bytes, batch, good, ordinaryContext(), &problems, nullptr));
        T4SlipContext changed = context;
        c.change(bad, changed);
        const std::string before = bytes;
        EXPECT_FALSE(write_t4_slip(bytes, batch, bad, changed, &problems, nullptr));
        EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        EXPECT_EQ(bytes, before);
        EXPECT_EQ(batch.count, 1);
        // Both slips start with 52000 in box 14, so a refused slip that was added all the same
        // would usually show up as 104000.
        EXPECT_DOUBLE_EQ(batch.totals.box14, 52000);
    }
}

TEST_F(T4Efile, TotalsAreTheSlipsSums) {
    T4SlipData a = ordinarySlip();
    T4SlipData b = ordinarySlip();
    b.master[1] = "Brown, Bob";
    // The sum with the first slip is 162300.004, which is filed as 162300.00.
    b.box14 = 110300.004;
    b.box16 = 4034.10;
    b.box16A = 396;
    b.box18 = 1077.48;
    b.box22 = 22300;
    b.box52 = 2600;
    // With no amount here, the return's total for box 20 is the first slip's 2080.00 alone.
    b.box[20] = 0;
    for (int box : {30, 32, 34, 36, 38, 40, 42})
        b.box[static_cast<size_t>(box)] = 10;
    b.box[76] = 25;
    T4EfileBatch batch;
    std::vector<std::string> notes;
    const std::string xml = returnOf({a, b}, ordinaryContext(), completeSettings(), 2025, 1.4, &batch, &notes);
    EXPECT_EQ(schemaErrors(xml), "");
    // The count is of slips and not of employees: the first employee needs one, and the second
    // needs two for his seven other-information boxes.
    EXPECT_EQ(batch.count, 3);
    EXPECT_EQ(occurrences(xml, "<T4Slip>"), 3u);
    // An amount without an element does not refuse the slip; it is left out of the XML and told in
    // a note. The first employee has nothing in box 76 and so gets no note.
    EXPECT_EQ(notes, std::vector<std::string>{"Box 76 has no CRA element and is not filed for Brown, Bob"});
    for (const char* want :
         {"<slp_cnt>3</slp_cnt>", "<summ_cnt>1</summ_cnt>", "<tot_empt_incamt>162300.00</tot_empt_incamt>",
          "<tot_empe_cpp_amt>6634.10</tot_empe_cpp_amt>", "<tot_empe_eip_amt>1930.28</tot_empe_eip_amt>",
          "<tot_rpp_cntrb_amt>2080.00</tot_rpp_cntrb_amt>", "<tot_itx_ddct_amt>30100.00</tot_itx_ddct_amt>",
          "<tot_padj_amt>2600.00</tot_padj_amt>", "<tot_empr_cpp_amt>6634.10</tot_empr_cpp_amt>",
          "<tot_empr_eip_amt>2702.39</tot_empr_eip_amt>", "<tot_empe_cppe_amt>396.00</tot_empe_cppe_amt>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want;
    EXPECT_EQ(xml.find("box_76"), std::string::npos);
    const auto rows = t4efile_summaryRows(batch, 1.4);
    EXPECT_EQ(rows.front(), (std::pair<std::string, std::string>{"Number of T4s", "3"}));
    EXPECT_EQ(rows[1].second, "162,300.00");
    // The employee premiums are 852.80 + 1077.48 = 1930.28, and times the factor 1.4 that is
    // 2702.392, shown as 2,702.39. The return has the same amount without the thousands separator.
    EXPECT_EQ(rows[8], (std::pair<std::string, std::string>{"Employer EI", "2,702.39"}));
    EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"EI Factor", "1.400"}));
}

TEST_F(T4Efile, SettingsTheReturnRefuses) {
    struct Case {
        const char* name;
        std::function<void(Settings&)> change;
        std::string problem;
    };
    // The form a message names need not be the form that was changed: report type X is set in the
    // transmitter's settings but reported as the employer's.
    const Case cases[] = {
        {"a phone without its hyphen", [](Settings& s) { s.set(s.employer, "cntc_phn_nbr", "5550100"); },
         "Contact Phone of the employer is not accepted by the CRA: \"5550100\" is not a number as 999-9999"},
        {"no contact e-mail", [](Settings& s) { s.set(s.transmitter, "cntc_email_area", ""); },
         "Contact Email of the transmitter is not accepted by the CRA: it is empty"},
        {"a report type X", [](Settings& s) { s.set(s.transmitter, "rpt_tcd", "X"); },
         "Report Type Code of the employer is not accepted by the CRA: \"X\" is not O, A or M"},
        {"an unknown employer province", [](Settings& s) { s.set(s.employer, "prov_cd", "Atlantis"); },
         "Employer Province of the employer is not accepted by the CRA: \"Atlantis\" is not a province code"},
    };
    std::string bytes;
    T4EfileBatch batch;
    // One written slip serves all the cases, since they differ in their settings alone. Null is
    // accepted for both lists here.
    ASSERT_TRUE(write_t4_slip(bytes, batch, ordinarySlip(), ordinaryContext(), nullptr, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings = completeSettings();
        c.change(settings);
        std::string xml;
        std::vector<std::string> problems;
        EXPECT_EQ(t4efile_writeReturn(bytes, settings.transmitter, settings.employer, 2025, 1.4, batch.totals, &xml,
                                      &problems, nullptr),
                  T4ReturnResult::Refused);
        EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        // A refused return leaves the caller's text empty, so there is no half-written XML to save
        // by mistake.
        EXPECT_EQ(xml, "");
    }
    // The employer's province by its tax-table name or its name; a proprietor's SIN when filled.
    Settings settings = completeSettings();
    // The full name is accepted in the settings, but the return must carry the two-letter code.
    settings.set(settings.employer, "prov_cd", "Ontario");
    settings.set(settings.employer, "pprtr_1_sin", "123456789");
    std::string xml;
    ASSERT_EQ(t4efile_writeReturn(bytes, settings.transmitter, settings.employer, 2025, 1.4, batch.totals, &xml,
                                  nullptr, nullptr),
              T4ReturnResult::Written);
    EXPECT_NE(xml.find("<prov_cd>ON</prov_cd>"), std::string::npos);
    EXPECT_NE(xml.find("<PPRTR_SIN>\n\t\t\t\t\t<pprtr_1_sin>123456789</pprtr_1_sin>"), std::string::npos) << xml;
    EXPECT_EQ(schemaErrors(xml), "");
    // The batch ends inside an open element, so it cannot be read as slips. This result is kept
    // apart from Refused, which the cases above get for values in the settings.
    EXPECT_EQ(t4efile_writeReturn("<T4Slip><snm>", settings.transmitter, settings.employer, 2025, 1.4,
                                  batch.totals, &xml, nullptr, nullptr),
              T4ReturnResult::BatchUnreadable);
}

// The check goes in stages: while a settings file is absent the message is the heading alone, and
// once both files exist it lists the empty fields by form. An empty message means that filing can
// start.
TEST(T4EfileSettings, TheStartCheckNamesWhatIsMissing) {
    TempFolder tmp;
    const std::string transmitter = tmp.file("pyt619.01"), employer = tmp.file("pyt4sum.01");
    const std::string head =
        "CRA E-Filing is not fully configured.\n\nIf you'd like to E-File please close T4s and "
        "go to Configuration, Administration and select T4 E-File";
    EXPECT_EQ(t4efile_settingsMessage(transmitter, employer, true), head);
    Settings settings = completeSettings();
    ASSERT_TRUE(t4xml_writeSettings(transmitter.c_str(), settings.transmitter, nullptr));
    // One of the two files is not enough. The last argument picks the menu named in the text: true
    // gives Configuration, Administration and false gives Utilities.
    EXPECT_EQ(t4efile_settingsMessage(transmitter, employer, false),
              "CRA E-Filing is not fully configured.\n\nIf you'd like to E-File please close T4s and go to Utilities "
              "and select T4 E-File");
    ASSERT_TRUE(t4xml_writeSettings(employer.c_str(), settings.employer, nullptr));
    // Complete, without a proprietor's SIN.
    EXPECT_EQ(t4efile_settingsMessage(transmitter, employer, true), "");
    // The e-mail is cleared before the name, yet the message lists the name first: the order does
    // not depend on the order of the changes.
    settings.set(settings.transmitter, "cntc_email_area", "");
    settings.set(settings.transmitter, "cntc_nm", "");
    settings.set(settings.employer, "pstl_cd", "");
    ASSERT_TRUE(t4xml_writeSettings(transmitter.c_str(), settings.transmitter, nullptr));
    ASSERT_TRUE(t4xml_writeSettings(employer.c_str(), settings.employer, nullptr));
    EXPECT_EQ(t4efile_settingsMessage(transmitter, employer, true),
              head + "\n\nThe following fields are missing\n\nTransmitter portion\n - Contact Name\n - Contact "
                     "Email\n\nEmployer portion\n - Employer Postal Code\n");
    EXPECT_EQ(t4efile_batchText(1), "1 T4 Slip in EFile Batch\nPress Export when complete");
    EXPECT_EQ(t4efile_batchText(2), "2 T4 Slips in EFile Batch\nPress Export when complete");
}

// The two lookups differ on purpose. CAN is ZZ as a place of employment but no address, and
// Ontario in full is known for an address but not for employment. Ont and N.B. show that case and
// full stops do not matter.
TEST(T4EfileSettings, ProvinceCodes) {
    struct Case {
        const char* name;
        const char* employment; // empty: none
        const char* address;
    } cases[] = {{"ONT", "ON", "ON"},   {"MAN", "MB", "MB"},  {"SASK", "SK", "SK"}, {"NFLD", "NL", "NL"},
                 {"NWT", "NT", "NT"},   {"PEI", "PE", "PE"},  {"YK", "YT", "YT"},   {"CAN", "ZZ", ""},
                 {"AB", "AB", "AB"},    {"QC", "QC", "QC"},   {"XYZ", "", ""},      {"Ont", "ON", "ON"},
                 {"Ontario", "", "ON"}, {"N.B.", "NB", "NB"}, {"", "", ""}};
    for (const Case& c : cases) {
        std::string code;
        EXPECT_EQ(t4efile_employmentProvince(c.name, &code) ? code : "", c.employment) << c.name;
        // Emptied so that a code left by the first lookup cannot pass for the result of the
        // second.
        code.clear();
        EXPECT_EQ(t4efile_addressProvince(c.name, &code) ? code : "", c.address) << c.name;
    }
}

// Every filing carries its own submission reference, never the settings' prefilled "2025".
TEST(T4EfileSettings, EachFilingHasAFreshReference) {
    EXPECT_EQ(t4efile_submissionReference(0), "T0000000");
    // The two times are one second apart, which must be enough to give different references of
    // eight characters.
    const std::string a = t4efile_submissionReference(1798459200),
                      b = t4efile_submissionReference(1798459201);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_NE(a, b);
    // The clock is set to the time that reference a was made from, so the return has to carry
    // exactly a. It is set back to 0 before the check, so that later tests do not run with this
    // time.
    date_setNow(1798459200);
    const std::string xml = returnOf({ordinarySlip()}, ordinaryContext(), completeSettings());
    date_setNow(0);
    EXPECT_NE(xml.find("<sbmt_ref_id>" + a + "</sbmt_ref_id>"), std::string::npos) << xml;
}

// A slip filed with the CRA's stand-ins for a missing SIN or postal code is named first.
TEST(T4EfileSettings, MissingSinAndPostalCodeAreNamed) {
    // The slip with the gaps is filed together with a complete one, which must add no note of its
    // own. The SIN is named before the postal code, and neither gap stops the return.
    T4SlipData slip = ordinarySlip();
    slip.master[T4M_SIN] = "";
    slip.master[4] = "";
    std::vector<std::string> notes;
    const std::string xml =
        returnOf({slip, ordinarySlip()}, ordinaryContext(), completeSettings(), 2025, 1.4, nullptr, &notes);
    EXPECT_NE(xml.find("<sin>000000000</sin>"), std::string::npos);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Adams, Alice has no SIN: the slip is filed with SIN 000000000",
                                        "Adams, Alice has no postal code: the slip is filed with postal code "
                                        "UNKNOWN"}));
}

} // namespace
