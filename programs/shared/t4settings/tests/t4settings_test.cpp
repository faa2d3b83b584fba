/*
 * Runs the T4 settings code against real files in a temporary folder: values are escaped, written,
 * compared with the exact text on disk and read back through the field lists of the two forms.
 * Fields are set by index but looked up by tag, so the tests also pin the order of the form lists.
 * One test drives XmlSettingsWriter without a form, to check nesting, trimming and the failed
 * write.
 */
#include "t4settings.h"
#include "tempfolder.h"
#include "xmlsettingswriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tag the form lacks gives a marker text, not an empty string, so a check for an empty value
// also proves that the field exists.
std::string valueOf(const std::vector<T4SettingsField>& fields, const std::string& tag) {
    for (const T4SettingsField& f : fields)
        if (f.tag == tag)
            return f.value;
    return "<no field>";
}

TEST(T4Settings, EscapingAndItsReversal) {
    struct Case {
        const char* value;
        const char* written;
        const char* readBack;
    };
    // The round trip gives back the value except for colons, which are lost when written. The last
    // row holds text that already looks like an entity: its & is escaped again to &amp;amp; and
    // one reversal must stop at &amp; and not go on to a bare &.
    const Case cases[] = {
        {"Smith & Sons", "Smith &amp; Sons", "Smith & Sons"},
        {"<Head>", "&lt;Head&gt;", "<Head>"},
        {"O'Neil \"Ltd\"", "O&apos;Neil &quot;Ltd&quot;", "O'Neil \"Ltd\""},
        {"a&<>'\"b", "a&amp;&lt;&gt;&apos;&quot;b", "a&<>'\"b"},
        {"Unit: 4: rear", "Unit 4 rear", "Unit 4 rear"},
        {"&amp;", "&amp;amp;", "&amp;"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(t4xml_escape(c.value), c.written);
        std::vector<T4SettingsField> fields = t4xml_defineSettingsFields(T4FormTransmitter);
        // Index 5 is position 6 in the terms of t4xml_findField, which counts from 1.
        fields[5].value = c.value; // l1_nm
        std::string error;
        ASSERT_TRUE(t4xml_writeSettings(folder.file("pyt619.01").c_str(), fields, &error)) << error;
        // The tab in front is part of the check: l1_nm stands one level deep, inside its parent
        // element.
        EXPECT_NE(folder.read("pyt619.01").find(std::string("\t<l1_nm>") + c.written + "</l1_nm>\n"),
                  std::string::npos);
        std::vector<T4SettingsField> back = t4xml_defineSettingsFields(T4FormTransmitter);
        ASSERT_TRUE(t4xml_readSettings(folder.file("pyt619.01").c_str(), back));
        EXPECT_EQ(valueOf(back, "l1_nm"), c.readBack);
    }
}

TEST(T4Settings, ReaderTakesDeclaredTagsOnly) {
    TempFolder folder;
    // The bn line comes before any element and still counts, since the reader goes by tag and not
    // by parent. The cty_nm line has no opening bracket, so it names no field and its value must
    // stay empty.
    folder.write("pyt4sum.01", "  \t<bn>123456789RP0001</bn>\n"
                               "<EMPR_NM>\n"
                               "\t<l1_nm>Employer &amp; Co</l1_nm>\n"
                               "</EMPR_NM>\n"
                               "<rpt_tcd>O</rpt_tcd>\n"
                               "   <unknown>x</unknown>\n"
                               "cty_nm>Ottawa</cty_nm>\n"
                               "\t\t<prov_cd>ON</prov_cd>\n");
    struct Case {
        int form;
        const char* tag;
        const char* value;
    };
    // One file is read against both forms: l1_nm belongs to each, while rpt_tcd reaches only the
    // transmitter's list. The empty bn15 shows that the line tagged bn is not taken for a longer
    // tag that starts alike.
    const Case cases[] = {
        {T4FormEmployer, "bn", "123456789RP0001"},
        {T4FormEmployer, "l1_nm", "Employer & Co"},
        {T4FormEmployer, "prov_cd", "ON"},
        {T4FormEmployer, "cty_nm", ""},
        {T4FormEmployer, "pstl_cd", ""},
        {T4FormTransmitter, "rpt_tcd", "O"},
        {T4FormTransmitter, "l1_nm", "Employer & Co"},
        {T4FormTransmitter, "bn15", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.form ? " of the employer form" : " of the transmitter form"));
        std::vector<T4SettingsField> fields = t4xml_defineSettingsFields(c.form);
        // Old values in every field show that a read clears those the file does not mention, such
        // as pstl_cd.
        for (T4SettingsField& f : fields)
            f.value = "stale";
        ASSERT_TRUE(t4xml_readSettings(folder.file("pyt4sum.01").c_str(), fields));
        EXPECT_EQ(valueOf(fields, c.tag), c.value);
    }
    std::vector<T4SettingsField> fields = t4xml_defineSettingsFields(T4FormEmployer);
    // The clearing must also happen when the file cannot be opened.
    fields[0].value = "stale";
    EXPECT_FALSE(t4xml_readSettings(folder.file("missing.01").c_str(), fields));
    EXPECT_EQ(fields[0].value, "");
}

TEST(T4Settings, EachFileIsReadAgainstItsOwnForm) {
    TempFolder folder;
    std::vector<T4SettingsField> transmitter = t4xml_defineSettingsFields(T4FormTransmitter);
    std::vector<T4SettingsField> employer = t4xml_defineSettingsFields(T4FormEmployer);
    ASSERT_EQ(transmitter.size(), 14u);
    ASSERT_EQ(employer.size(), 16u);
    transmitter[5].value = "Transmitting Ltd";
    employer[1].value = "Employing Ltd";
    std::string error;
    ASSERT_TRUE(t4xml_writeSettings(folder.file("pyt619.01").c_str(), transmitter, &error));
    ASSERT_TRUE(t4xml_writeSettings(folder.file("pyt4sum.01").c_str(), employer, &error));
    // Only one employer field has a value, yet all four parent elements appear: an element is
    // written even when its fields are all empty, while an empty field leaves no line.
    EXPECT_EQ(folder.read("pyt4sum.01"),
              "<EMPR_NM>\n\t<l1_nm>Employing Ltd</l1_nm>\n</EMPR_NM>\n<EMPR_ADDR>\n"
              "</EMPR_ADDR>\n<CNTC>\n</CNTC>\n<PPRTR_SIN>\n</PPRTR_SIN>\n");
    std::vector<T4SettingsField> t = t4xml_defineSettingsFields(T4FormTransmitter);
    std::vector<T4SettingsField> e = t4xml_defineSettingsFields(T4FormEmployer);
    ASSERT_TRUE(t4xml_readSettings(folder.file("pyt619.01").c_str(), t));
    ASSERT_TRUE(t4xml_readSettings(folder.file("pyt4sum.01").c_str(), e));
    EXPECT_EQ(valueOf(t, "l1_nm"), "Transmitting Ltd");
    EXPECT_EQ(valueOf(e, "l1_nm"), "Employing Ltd");
}

TEST(T4Settings, WriterNestsAndTrims) {
    TempFolder folder;
    XmlSettingsWriter writer;
    writer.Open(folder.file("out.01"));
    writer.WriteField("", "a", "  one  ");
    writer.WriteField("P", "b", "   ");
    writer.WriteField("P", "c", "two");
    // Opening Q directly nests it inside P. Had WriteField met Q as a new parent, it would have
    // closed P first and put Q beside it. The next field names Q, now the innermost element, so
    // nothing closes and it gets two tabs.
    writer.OpenElement("Q");
    writer.WriteField("Q", "d", "three");
    std::string error;
    ASSERT_TRUE(writer.Close(&error));
    EXPECT_EQ(folder.read("out.01"),
              "<a>one</a>\n<P>\n\t<c>two</c>\n\t<Q>\n\t\t<d>three</d>\n\t</Q>\n</P>\n");
    // Open only notes the path, so the missing folder shows up at Close. The same writer is used
    // again, as Open drops the earlier text.
    writer.Open(folder.file("no/such/folder/out.01"));
    EXPECT_FALSE(writer.Close(&error));
    EXPECT_FALSE(error.empty());
}

TEST(T4Settings, FieldsByTagAndWhatTheReturnRequires) {
    const std::vector<T4SettingsField> transmitter = t4xml_defineSettingsFields(T4FormTransmitter);
    const std::vector<T4SettingsField> employer = t4xml_defineSettingsFields(T4FormEmployer);
    struct Case {
        const std::vector<T4SettingsField>* form;
        const char* tag;
        int position;
        bool required;
    } cases[] = {{&transmitter, "rpt_tcd", 1, true},       {&transmitter, "l1_nm", 6, true},
                 {&transmitter, "cntc_nm", 10, true},      {&transmitter, "cntc_email_area", 14, true},
                 {&transmitter, "RepID", 8, false},        {&employer, "l1_nm", 2, true},
                 {&employer, "pprtr_1_sin", 15, false},    {&employer, "cntc_nm", 11, true}};
    for (const Case& c : cases) {
        const int at = t4xml_findField(*c.form, c.tag);
        // This must stop the test on a mismatch: a tag not found gives 0, and the index at - 1
        // below would then lie far outside the list.
        ASSERT_EQ(at, c.position) << c.tag;
        EXPECT_EQ((*c.form)[static_cast<size_t>(at - 1)].required, c.required) << c.tag;
    }
    // Each tag here belongs to the other form only, so it must give 0.
    EXPECT_EQ(t4xml_findField(transmitter, "bn"), 0);
    EXPECT_EQ(t4xml_findField(employer, "trnmtr_nbr"), 0);
}

} // namespace
