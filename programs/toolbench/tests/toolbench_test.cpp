/*
 * Runs the whole settings window on a client in a temporary folder, with and without the rest of
 * the suite. A test prepares files in the pay folder, starts the window, works its controls and
 * closes it, then compares the saved files byte for byte or checks the events that the fixture's
 * observer collected while pages were created, saved and closed. Files must be in place before the
 * start, because the pages take their values from them then. Tests that loop over cases rebuild
 * the fixture by hand between them, since the framework does so just once per test.
 */
#include "toolbenchfixture.h"

#include "qorcommon.h"

namespace {

// The iterator goes depth first, a parent before its children, so "Tools" comes right before the
// two entries below it.
std::vector<std::string> treeTexts(QTreeWidget* tree) {
    std::vector<std::string> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out.push_back((*it)->text(0).toStdString());
    return out;
}

TEST_F(Toolbench, TreeAndPagesOnBothRoads) {
    // This is the order of the tree, which differs from the order of creation checked next. It has
    // 16 entries against 15 created pages because "Tools" is a heading with no page of its own.
    const std::vector<std::string> suite = {"General Settings",      "Cheques",     "Default Printers",
                                            "Password",              "Payment Code Titles",
                                            "Benefits & Deductions", "GL Accounts", "Department Titles",
                                            "Job Titles",            "Auto Deposit", "T4 E-File",
                                            "Emailing",              "MICR Setup",  "Tools",
                                            "Set Provincial Tax Table", "Set TD1 Amounts"};
    EXPECT_EQ(utilities_creationOrder(false),
              (std::vector<std::string>{"General Settings", "Cheques", "Auto Deposit", "Benefits & Deductions",
                                        "Payment Code Titles", "Department Titles", "Job Titles", "T4 E-File",
                                        "Default Printers", "Password", "Set Provincial Tax Table", "MICR Setup",
                                        "Set TD1 Amounts", "GL Accounts", "Emailing"}));
    struct Case {
        Road road;
        size_t items;
        std::vector<std::string> created;
    };
    // Every page of the road is created, in the creation order.
    auto created = [](bool payAlone) {
        std::vector<std::string> out;
        // The ledger is opened before the first page is created, and just on the suite road;
        // payroll alone has no ledger file to open.
        if (!payAlone)
            out.push_back("open glmast");
        for (const std::string& title : utilities_creationOrder(payAlone))
            out.push_back("create " + title);
        return out;
    };
    const Case cases[] = {{Road::Suite, 16, created(false)}, {Road::PayAlone, 14, created(true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road == Road::Suite ? "suite" : "payroll-alone");
        // SetUp does not empty this list, so without the clear the second road would still hold
        // the creation and save events of the first.
        events.clear();
        CPayUtilitiesDlg& d = start(c.road);
        std::vector<std::string> texts = treeTexts(d.tree());
        std::vector<std::string> expected = suite;
        if (c.road == Road::PayAlone)
            std::erase_if(expected, [](const std::string& t) { return t == "Default Printers" || t == "MICR Setup"; });
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(texts.size(), c.items);
        EXPECT_EQ(events, c.created);
        QTreeWidgetItem* tools = d.treeItem("Tools");
        ASSERT_NE(tools, nullptr);
        EXPECT_TRUE(tools->isExpanded());
        EXPECT_EQ(tools->childCount(), 2);
        EXPECT_EQ(d.tree()->currentItem()->text(0), "General Settings");
        EXPECT_EQ(d.windowTitle(), "01 - Utilities (Sample Payroll Co.)");
        // A spare widget gets its size from the same call, so the test follows whatever that call
        // yields instead of fixing numbers of its own.
        QWidget sized;
        qor_setResolution(&sized, 1, 28);
        EXPECT_EQ(d.size(), sized.size()) << "the suite's window size 1";

        select("Auto Deposit");
        QWidget* page = d.page("Auto Deposit");
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        QRect box = d.settingsBox()->geometry();
        // The page sits inside the group box with 22 pixels free above, 2 at the left and 3 at the
        // right and bottom. A box at (200, 10) of 400 by 300 gives a page at (202, 32) of 395 by
        // 275.
        EXPECT_EQ(page->geometry(), QRect(box.left() + 2, box.top() + 22, box.width() - 5, box.height() - 25));
        EXPECT_STREQ(session_helpTopic(), "PAY_Utilities_Auto_Deposit");
        select("Tools");
        EXPECT_FALSE(page->isVisible());
        EXPECT_STREQ(session_helpTopic(), "PAY_Utilities_Tools");
        select("Set TD1 Amounts");
        EXPECT_STREQ(session_helpTopic(), "PAY_Utilities_Set_TD1_Amounts");
        if (c.road == Road::Suite) {
            select("MICR Setup");
            EXPECT_TRUE(d.page("MICR Setup")->isVisible());
        }
        closeDialog();
        TearDown();
        SetUp();
    }
}

TEST_F(Toolbench, EveryWayOfClosingRunsTheSameSteps) {
    // These saves are expected on both roads, in this order. The other pages record no save on
    // closing; MICR Setup, for one, writes by its own button.
    const std::vector<std::string> saves = {"save General Settings",      "save Cheques",
                                            "save Benefits & Deductions", "save Payment Code Titles",
                                            "save Department Titles",     "save Auto Deposit",
                                            "save T4 E-File"};
    enum Way { Button, Escape, CloseBox };
    for (Road road : {Road::Suite, Road::PayAlone})
        for (Way way : {Button, Escape, CloseBox}) {
            SCOPED_TRACE((road == Road::Suite ? "suite " : "payroll-alone ") + std::to_string(way));
            // Both files are taken away before the start, so finding the data file afterwards
            // proves that starting creates it.
            fs::remove(payFile("paysettings.01"));
            fs::remove(payFile("paysettings_idx.01"));
            CPayUtilitiesDlg& d = start(road);
            EXPECT_TRUE(fs::exists(payFile("paysettings.01"))) << "created when missing";
            // Dropping the events of the start leaves just those of the closing to compare.
            events.clear();
            if (way == Button)
                d.closeButton()->click();
            else if (way == Escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
            EXPECT_FALSE(d.isVisible());
            std::vector<std::string> expected = saves;
            // The printers are saved after the shared pages, and the ledger is closed last, once
            // no page has anything left to save.
            if (road == Road::Suite) {
                expected.push_back("save Default Printers");
                expected.push_back("close glmast");
            }
            EXPECT_EQ(events, expected);
            // Asked while the dialog object still exists, so it is the closing that shuts the
            // files and not the destructor.
            EXPECT_EQ(GETFIL(1, 3), -1) << "the files are closed";
            dialog.reset();
            TearDown();
            SetUp();
        }
}

TEST_F(Toolbench, WrongRecordSizesEndTheProgram) {
    // In this style the child is a newly started process that runs the test from its beginning,
    // not a forked copy that carries on from here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* data;
        const char* key;
        int length;
        const char* message;
    };
    // Each file is made one byte too short: 1472 against 1473 and 57 against 58. The brackets are
    // escaped because the message is matched as a regular expression.
    const Case cases[] = {
        {"paymast", "payidx", 1472, "Employee record Size is Incorrect \\(Actual:1472\\)\\(Expected:1473\\)"},
        {"payjobm", "payjobi", 57, "Job File Record Size is Incorrect \\(57\\)\\(58\\)"},
    };
    for (const Case& c : cases) {
        // A death test runs the test again up to its statement: each case starts from a whole client.
        SetUp();
        fs::remove(payFile(std::string(c.data) + ".01"));
        fs::remove(payFile(std::string(c.key) + ".01"));
        // The whole files are replaced by empty ones with the wrong record length, then closed so
        // that the program can open them itself.
        INTISAM(4, 4, 4);
        CREDAT(1, payFile(std::string(c.data) + ".01").c_str(), c.length, 8192, 3);
        CREIDX(2, payFile(std::string(c.key) + ".01").c_str(), 5, 0, 0, 0, 8192, 3);
        CLISAM();
        EXPECT_EXIT(
            {
                msg_setHandler({});
                start(Road::PayAlone);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.data;
    }
}

TEST_F(Toolbench, BankSettingsAreWrittenOnlyWhenChanged) {
    // Builds a file with just 12 of the 18 lines: "Royal", v2 to v11, then "N". The missing lines
    // must read as empty, or as "N" for the two lists.
    std::string twelve;
    for (int n = 1; n <= 12; ++n)
        twelve += n == 1 ? "Royal\n" : n == 12 ? "N\n" : "v" + std::to_string(n) + "\n";
    tmp.write("pay/paydepinfo.01", twelve);
    // A save replaces the file and so changes its inode. Comparing inodes also catches a rewrite
    // that leaves the same bytes.
    const ino_t before = inodeOf(payFile("paydepinfo.01"));
    start(Road::PayAlone);
    CAutoDepositPage* page = dialog->autoDepositPage();
    // Visits 13, 14, 15 and 17; the step of two passes over 16, which is a list and not an input.
    for (int line = 13; line <= 17; line += (line == 15 ? 2 : 1))
        EXPECT_EQ(page->input(line)->GetValueStr(), "") << line;
    EXPECT_STREQ(page->combo(16)->GetValue(), "N");
    EXPECT_STREQ(page->combo(18)->GetValue(), "N");
    closeDialog();
    EXPECT_EQ(tmp.read("pay/paydepinfo.01"), twelve);
    EXPECT_EQ(inodeOf(payFile("paydepinfo.01")), before) << "an unchanged page does not rewrite the file";

    start(Road::PayAlone);
    page = dialog->autoDepositPage();
    select("Auto Deposit");
    type(page->input(2), "123");
    EXPECT_EQ(page->input(2)->GetValueStr(), "1230000000");
    type(page->input(4), "ab1");
    type(page->input(8), "12345");
    closeDialog();
    std::string expected = "Royal\n1230000000\nv3\n00AB1\nv5\nv6\nv7\n000012345\nv9\nv10\nv11\nN\n\n\n\nN\n\nN\n";
    EXPECT_EQ(tmp.read("pay/paydepinfo.01"), expected) << "all 18 lines";
}

TEST_F(Toolbench, MissingBankSettingsShowDefaultsAndAreCreatedOnlyByAChange) {
    start(Road::PayAlone);
    CAutoDepositPage* page = dialog->autoDepositPage();
    // Defaults put in by the page do not count as a change, so closing leaves no file. Once one
    // list is changed, they are written along with it.
    EXPECT_EQ(page->input(5)->GetValueStr(), "200");
    EXPECT_EQ(page->input(7)->GetValueStr(), tmp.path().string());
    closeDialog();
    EXPECT_FALSE(fs::exists(payFile("paydepinfo.01")));

    start(Road::PayAlone);
    page = dialog->autoDepositPage();
    page->combo(1)->SetValue("CIBC");
    closeDialog();
    std::string text = tmp.read("pay/paydepinfo.01");
    EXPECT_EQ(text, "CIBC\n\n\n\n200\n\n" + tmp.path().string() + "\n\n\n\n\n\n\n\n\nN\n\nN\n");

    // A status other than "Y" is shown and saved as "N".
    std::string x = text;
    x.replace(x.find("\nN\n\nN\n"), 6, "\nX\n\nN\n");
    tmp.write("pay/paydepinfo.01", x);
    start(Road::PayAlone);
    page = dialog->autoDepositPage();
    EXPECT_STREQ(page->combo(16)->GetValue(), "N");
    EXPECT_STREQ(page->combo(16)->GetSelectedText(), "Production");
    closeDialog();
    EXPECT_EQ(tmp.read("pay/paydepinfo.01"), x) << "shown as N, nothing changed, nothing written";
    start(Road::PayAlone);
    page = dialog->autoDepositPage();
    page->combo(12)->SetValue("Y");
    closeDialog();
    EXPECT_EQ(tmp.read("pay/paydepinfo.01"), "CIBC\n\n\n\n200\n\n" + tmp.path().string() + "\n\n\n\n\nY\n\n\n\nN\n\nN\n")
        << "saved as N";
}

TEST_F(Toolbench, LayoutsOfTheBankFormats) {
    tmp.write("pay/pysetup.inf", "HEADOFFICEADP 01\n");
    start(Road::PayAlone);
    CAutoDepositPage* page = dialog->autoDepositPage();
    select("Auto Deposit");
    page->combo(1)->SetValue("Head Office");
    EXPECT_EQ(visibleLabels(page), (std::vector<std::string>{"Bank", "Client Name", "Transit Number",
                                                             "Institution Code", "Account Number"}));
    struct Case {
        const char* code;
        bool routing;
    };
    for (const Case& c : {Case{"Royal", true}, Case{"RBCSTD", true}, Case{"Montreal", false}, Case{"CIBC", false}}) {
        page->combo(1)->SetValue(c.code);
        EXPECT_EQ(visibleLabels(page).size(), 14u) << c.code;
        EXPECT_EQ(page->combo(18)->isEnabled(), c.routing) << c.code;
        EXPECT_FALSE(page->input(17)->isVisibleTo(page)) << c.code;
    }
    closeDialog();

    // This name begins with the other one, so a match on the beginning would wrongly list Head
    // Office. It also changes the labels of the client numbers.
    tmp.write("pay/pysetup.inf", "HEADOFFICEADP_MASTER 01\n");
    start(Road::PayAlone);
    page = dialog->autoDepositPage();
    select("Auto Deposit");
    EXPECT_EQ(page->combo(1)->findText("Head Office"), -1) << "listed only with HEADOFFICEADP";
    std::vector<std::string> labels = visibleLabels(page);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Deposit Client (PDS)"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Withdrawal Client (PAP)"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Deposit Client Number"), labels.end());
}

TEST_F(Toolbench, HeadOfficeTakesTheChequeFaceNumbers) {
    tmp.write("pay/pysetup.inf", "HEADOFFICEADP 01\n");
    tmp.write("pay/paymicr.01", "Acme Ltd\n\n\n\n\nFirst Bank\n\n\n\n\n12345-001\nC1234567C\nN\nN\n\n\n\n");
    struct Case {
        Road road;
        const char* typedAccount;
        const char* transit;
        const char* institution;
        const char* account;
        const char* name;
    };
    // On the suite road with no account typed, "12345-001" splits at the hyphen into transit and
    // institution, "C1234567C" loses its letters, and the name comes from the first line. A typed
    // account, 999, stops the whole takeover, name included. Payroll alone takes nothing over.
    const Case cases[] = {{Road::Suite, "", "12345", "001", "1234567", "Acme Ltd"},
                          {Road::Suite, "999", "", "", "999", "Client"},
                          {Road::PayAlone, "", "", "", "", "Client"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedAccount);
        start(c.road);
        CAutoDepositPage* page = dialog->autoDepositPage();
        // The name and account go in before the bank, because choosing Head Office is what
        // triggers the takeover and looks at the account.
        page->input(3)->SetValue("Client");
        page->input(15)->SetValue(c.typedAccount);
        page->combo(1)->SetValue("Head Office");
        EXPECT_EQ(page->input(13)->GetValueStr(), c.transit);
        EXPECT_EQ(page->input(14)->GetValueStr(), c.institution);
        EXPECT_EQ(page->input(15)->GetValueStr(), c.account);
        EXPECT_EQ(page->input(3)->GetValueStr(), c.name);
        dialog.reset();
        TearDown();
        SetUp();
        // SetUp empties the pay folder, so both files are written again for the next case.
        tmp.write("pay/pysetup.inf", "HEADOFFICEADP 01\n");
        tmp.write("pay/paymicr.01", "Acme Ltd\n\n\n\n\nFirst Bank\n\n\n\n\n12345-001\nC1234567C\nN\nN\n\n\n\n");
    }
}

TEST_F(Toolbench, MicrSettingsAreSavedByTheirButtonOnly) {
    start(Road::Suite);
    CMicrSetupPage* page = dialog->micrSetupPage();
    ASSERT_NE(page, nullptr);
    for (int n = 0; n < CMicrSetupPage::kInputs; ++n) {
        EXPECT_EQ(page->input(n)->GetValueStr(), "") << n;
        EXPECT_FALSE(page->input(n)->isEnabled()) << n;
    }
    EXPECT_STREQ(page->bordersList()->GetSelectedText(), "No");
    EXPECT_STREQ(page->signaturesList()->GetSelectedText(), "1");
    EXPECT_FALSE(page->bordersList()->isEnabled());
    EXPECT_EQ(page->modifyButton()->text(), "Modify");

    // One button does both jobs: the first click opens the fields and renames it "Save", the next
    // one writes the file and locks them again.
    page->modifyButton()->click();
    EXPECT_EQ(page->modifyButton()->text(), "Save");
    for (int n = 0; n < CMicrSetupPage::kInputs; ++n)
        EXPECT_TRUE(page->input(n)->isEnabled()) << n;
    EXPECT_TRUE(page->bordersList()->isEnabled());
    EXPECT_TRUE(page->signaturesList()->isEnabled());
    // The loop below reads kInputs entries, so this array needs a value for each input.
    const char* values[] = {"Acme Ltd",     "Acme Payroll", "1 Main St", "Suite 2",   "613-555-0100",
                            "613-555-0101", "First Bank",   "Main Branch", "2 Bank St", "Floor 3",
                            "K1A 0B1",      "12345-001",    "C1234567C"};
    for (int n = 0; n < CMicrSetupPage::kInputs; ++n)
        page->input(n)->SetValue(values[n]);
    page->bordersList()->SetValue("1");
    page->modifyButton()->click();
    EXPECT_EQ(page->modifyButton()->text(), "Modify");
    EXPECT_FALSE(page->input(0)->isEnabled());
    const std::string golden = "Acme Ltd|Acme Payroll\n1 Main St\nSuite 2\n613-555-0100\n613-555-0101\nFirst Bank\n"
                               "Main Branch\n2 Bank St\nFloor 3\nK1A 0B1\n12345-001\nC1234567C\nY\nN\n\n\n\n";
    EXPECT_EQ(tmp.read("pay/paymicr.01"), golden);

    page->modifyButton()->click();
    // With the second name empty the bar is left out as well.
    page->input(1)->SetValue("");
    page->modifyButton()->click();
    std::string text = tmp.read("pay/paymicr.01");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Acme Ltd");

    page->modifyButton()->click();
    page->input(0)->SetValue("Changed");
    closeDialog();
    EXPECT_EQ(tmp.read("pay/paymicr.01"), text) << "Modify without Save changes nothing";
}

TEST_F(Toolbench, UnwritableSettingsAreReportedAndTheWindowCloses) {
    tmp.write("pay/paydepinfo.01", "Royal\n");
    tmp.write("pay/paymicr.01", "Acme Ltd\n");
    start(Road::Suite);
    CAutoDepositPage* page = dialog->autoDepositPage();
    CMicrSetupPage* micr = dialog->micrSetupPage();
    // Changed while the folder can still be written, but nothing is saved until the window closes,
    // which happens under the guard.
    page->combo(1)->SetValue("CIBC");
    {
        Unwritable guard(pay);
        micr->modifyButton()->click();
        micr->input(0)->SetValue("Other Ltd");
        micr->modifyButton()->click();
        // ASSERT stops the test here if there is no message, since the next line reads the first
        // one.
        ASSERT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
        EXPECT_EQ(messages.texts()[0].rfind("Could not write " + payFile("paymicr.01") + "\n\n", 0), 0u)
            << messages.texts()[0];
        EXPECT_TRUE(micr->editing()) << "the page keeps its values";
        EXPECT_EQ(micr->input(0)->GetValueStr(), "Other Ltd");
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
    }
    // The close stops at the first file refused and saves no page.
    ASSERT_EQ(messages.texts().size(), 3u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.texts()[1].rfind("Could not write " + payFile("paydepinfo.01") + "\n\n", 0), 0u)
        << messages.texts()[1];
    // The first message came from the Save button and the other two from closing. The window
    // closes all the same, and both files keep their earlier text.
    EXPECT_EQ(messages.texts()[2], "None of the settings were saved");
    dialog.reset();
    EXPECT_EQ(tmp.read("pay/paydepinfo.01"), "Royal\n");
    EXPECT_EQ(tmp.read("pay/paymicr.01"), "Acme Ltd\n");
    for (const auto& entry : fs::directory_iterator(pay))
        EXPECT_EQ(entry.path().string().find(".XXXXXX"), std::string::npos);
}

} // namespace
