/*
 * Drives the password, TD1 and e-mail pages through their own widgets, then reads the client's
 * files back to see what was stored. Most tests use the Toolbench fixture: start opens the dialog,
 * the test fills inputs and clicks a button, and messages holds the texts of the boxes shown.
 * Answers to those boxes are set before the click, because the page's handler runs inside it. Page
 * and test share the program's one employee record, so a test looks an employee up again before
 * checking the fields.
 */
#include "toolbenchfixture.h"

#include "companypages.h"
#include "companysettings.h"
#include "isam.h"
#include "payname.h"
#include "paymast.h"
#include "settingsstore.h"
#include "toolpages.h"

#include <QPlainTextEdit>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

// Reads the file again on each call, so the result is what was stored and not what the page left
// in memory.
std::string line9(const std::string& path) {
    payname_readLines(path.c_str());
    return payname_line(9);
}

// The rows form a chain and cannot be reordered: "Secret" set by the first row is what "SECRET"
// must open in the second. The refused rows keep "Other" in place, so the row after them can still
// use it as its old password.
TEST_F(Toolbench, PasswordChanges) {
    struct Case {
        const char* name;
        const char* oldText;
        const char* newText;
        const char* confirm;
        const char* message;
        const char* opens; // a text the stored line accepts afterwards, null: line 9 empty
    };
    // Each case starts from the stored line the one before left.
    const Case cases[] = {
        {"no password yet", "", "Secret", "Secret", "Password changed", "secret"},
        {"other capitals", "SECRET", "Other", "Other", "Password changed", "OTHER"},
        {"wrong old", "secret", "x", "x", "Old Password is incorrect", "other"},
        {"no match", "other", "a", "b", "Passwords do not match", "other"},
        {"looks like a hash", "Other", "$qp1$ABC$DEF", "$qp1$ABC$DEF", "Password changed", "$QP1$abc$def"},
        {"only the mark", "$qp1$abc$def", "$qp1$", "$qp1$", "Password changed", "$QP1$"},
        {"removed", "$qp1$", "", "", "Password changed", nullptr},
    };
    start(Road::PayAlone);
    auto* page = static_cast<CPasswordPage*>(dialog->page("Password"));
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        messages.clear();
        const std::string before = tmp.read("pay/payname.01");
        page->oldPassword()->SetValue(c.oldText);
        page->newPassword()->SetValue(c.newText);
        page->confirmPassword()->SetValue(c.confirm);
        page->applyButton()->click();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.name;
        const std::string stored = line9(payFile("payname.01"));
        if (c.opens) {
            // rfind with position 0 can match only at the start, so 0 means the line begins with
            // the mark and a miss gives npos.
            EXPECT_EQ(stored.rfind("$qp1$", 0), 0u) << c.name << ": never a clear password";
            EXPECT_TRUE(payname_checkPassword(c.opens, stored.c_str())) << c.name;
            // Needed for the rows whose new text itself starts with the mark: stored as typed,
            // "$qp1$ABC$DEF" would still pass the prefix check above.
            EXPECT_NE(stored, c.newText) << c.name << ": stored as its hash";
        } else {
            EXPECT_EQ(stored, "") << c.name;
        }
        if (std::string(c.message) != "Password changed")
            EXPECT_EQ(tmp.read("pay/payname.01"), before) << c.name << ": the file is untouched";
        else
            EXPECT_EQ(page->newPassword()->GetValueStr(), "") << c.name << ": the inputs are cleared";
    }
}

// A password stored in clear must still open the page, whatever its capitals. The new password
// repeats the old text, so only the stored form can differ: the line has to go from "Secret" to a
// text with the hash mark.
TEST_F(Toolbench, OlderClearPasswordIsCheckedCaseBlindAndReplacedByAHash) {
    setCompanyLine(payFile("payname.01"), 9, "Secret");
    ASSERT_EQ(line9(payFile("payname.01")), "Secret");
    start(Road::PayAlone);
    auto* page = static_cast<CPasswordPage*>(dialog->page("Password"));
    page->oldPassword()->SetValue("sECRET");
    page->newPassword()->SetValue("Secret");
    page->confirmPassword()->SetValue("Secret");
    page->applyButton()->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Password changed"});
    EXPECT_EQ(line9(payFile("payname.01")).rfind("$qp1$", 0), 0u);
}

// Two separate writes fail here, the password page's own and the one made when the dialog closes.
// Of the three boxes expected, the first comes from Apply and the other two from closing.
TEST_F(Toolbench, UnwritableCompanyFileChangesNothing) {
    const std::string before = tmp.read("pay/payname.01");
    start(Road::PayAlone);
    auto* password = static_cast<CPasswordPage*>(dialog->page("Password"));
    password->newPassword()->SetValue("Secret");
    password->confirmPassword()->SetValue("Secret");
    auto* general = static_cast<CGeneralSettingsPage*>(dialog->page("General Settings"));
    select("General Settings");
    // An edit on another page gives the closing dialog something to save.
    type(general->input(0), "Acme Ltd");
    {
        // The guard's block spans both the click and the close, so both writes meet the unwritable
        // folder; the file is compared after the block.
        Unwritable guard(pay);
        password->applyButton()->click();
        closeDialog();
    }
    const std::vector<std::string> texts = messages.texts();
    // The close-time save meets the same folder at the T4 E-File page's file, before the one write
    // of the company record, and saves nothing.
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Could not write " + payFile("payname.01") + "\n\n", 0), 0u)
        << texts[0] << ": no \"Password changed\"";
    EXPECT_EQ(texts[1].rfind("Could not write " + payFile("pyt619.01") + "\n\n", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "None of the settings were saved");
    EXPECT_EQ(tmp.read("pay/payname.01"), before);
}

// Only a count of 1 takes the singular; 0 is worded like the larger counts.
TEST(CompanySettings, CountMessages) {
    EXPECT_EQ(td1_countMessage(0), "0 Employees modified");
    EXPECT_EQ(td1_countMessage(1), "1 Employee modified");
    EXPECT_EQ(td1_countMessage(3), "3 Employees modified");
}

// Goes through the page in the order a user would: the proposed amounts, a missing amount, a
// refused confirmation, then accepted runs with different numbers of terminated employees.
TEST_F(Toolbench, TD1AmountsOfActiveEmployees) {
    start(Road::PayAlone);
    auto* page = static_cast<CTd1AmountsPage*>(dialog->page("Set TD1 Amounts"));
    ASSERT_NE(page, nullptr);
    // These figures come from the tax tables that Initialize loads for the test client, so they
    // change when the client's province or tax year does.
    EXPECT_EQ(page->federal()->GetValueStr(), "16452") << "Ontario 2026";
    EXPECT_EQ(page->provincial()->GetValueStr(), "12989");

    page->federal()->SetValue("");
    page->applyButton()->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Federal TD1 cannot be empty"});

    messages.clear();
    page->federal()->SetValue("15000");
    page->provincial()->SetValue("12000");
    // Set before the click, since click() returns only after the handler and its box are done.
    messages.answer(AnswerNo);
    page->applyButton()->click();
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirm");
    EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo) << "overwrites every active employee's amounts";
    // Looks the employee up by account number and unpacks the record again; without this the
    // fields could be left over from an earlier use of the shared record.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00001");
    paymast_unpackFields(1);
    EXPECT_STRNE(paymast_field(EMP_TD1_FEDERAL), "15000") << "No changes nothing";

    struct Case {
        int terminated; // employees from the first one given a term date
        const char* message;
    };
    // Each row writes all three employees anew, so unlike the password cases these do not depend
    // on each other. With 2 terminated, employees 1 and 2 get a term date and only employee 3
    // counts as active.
    for (const Case& c : {Case{0, "3 Employees modified"}, Case{2, "1 Employee modified"}, Case{3, "0 Employees modified"}}) {
        for (int e = 1; e <= 3; ++e) {
            // The account key is the number padded to five digits: 1 becomes "00001", which fits
            // the 8 bytes with its closing null.
            char key[8];
            std::snprintf(key, sizeof key, "%05d", e);
            paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, key);
            paymast_unpackFields(1);
            std::strcpy(paymast_field(EMP_TERM_DATE), e <= c.terminated ? "010126" : "");
            // The two start values differ from each other and from the new amounts, so a skipped
            // employee can be told from a changed one and swapped fields would show.
            std::strcpy(paymast_field(EMP_TD1_FEDERAL), "1");
            std::strcpy(paymast_field(EMP_TD1_PROVINCIAL), "2");
            paymast_saveRecord(0);
        }
        messages.clear();
        page->federal()->SetValue("15000");
        page->provincial()->SetValue("12000");
        messages.answer(AnswerYes);
        page->applyButton()->click();
        // One box asks and one reports. ASSERT stops the test here because the next lines index
        // the second one.
        ASSERT_EQ(messages.texts().size(), 2u) << c.message;
        EXPECT_EQ(messages.texts()[1], c.message);
        EXPECT_EQ(messages.shown()[1].caption, "Complete");
        EXPECT_TRUE(page->federal()->IsEmpty(1)) << "cleared";
        for (int e = 1; e <= 3; ++e) {
            char key[8];
            std::snprintf(key, sizeof key, "%05d", e);
            paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, key);
            paymast_unpackFields(1);
            // With c.terminated at 2, employees 1 and 2 must still read "1" and "2", while
            // employee 3 reads "15000" and "12000".
            const bool active = e > c.terminated;
            EXPECT_STREQ(paymast_field(EMP_TD1_FEDERAL), active ? "15000" : "1") << c.message << " " << e;
            EXPECT_STREQ(paymast_field(EMP_TD1_PROVINCIAL), active ? "12000" : "2") << c.message << " " << e;
        }
    }
}

// Employee 00002 is locked while the page updates all three. The first round frees the lock and
// answers OK, the second answers Cancel; the middle employee is the held one, so there is one
// before it that a stopped pass could have changed by mistake.
TEST_F(Toolbench, TD1WaitsForAnEmployeeAnotherProgramHolds) {
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "OK" : "Cancel");
        start(Road::PayAlone);
        auto* page = static_cast<CTd1AmountsPage*>(dialog->page("Set TD1 Amounts"));
        LockHolder holder(QORKIT, payFile("paymast.01"), EQLKEY(PAYMAST_ACCOUNT_KEY, "00002"));
        ASSERT_TRUE(holder.locked());
        std::vector<std::pair<std::string, std::string>> shown;
        // The fixture's prepared answers are not enough here, as the reply to the locked box must
        // also release the lock. The handler therefore decides by caption, and it holds references
        // to locals of this round.
        MessageHandler previous = msg_setHandler([&](const std::string& text, const std::string& caption, int) {
            shown.emplace_back(text, caption);
            if (caption == "Employee Locked") {
                if (!retry)
                    return int(AnswerCancel);
                // The lock goes before OK is returned; otherwise the retry would meet it again and
                // ask once more.
                holder.release();
                return int(AnswerOk);
            }
            return caption == "Confirm" ? int(AnswerYes) : int(AnswerOk);
        });
        page->federal()->SetValue("15000");
        page->provincial()->SetValue("12000");
        page->applyButton()->click();
        // Put back before shown and holder go out of scope, since the handler refers to both.
        msg_setHandler(previous);
        // The three boxes are the confirmation, the locked employee and the final count.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[1], std::make_pair(std::string("Employee number 00002 is in use, OK to retry"),
                                           std::string("Employee Locked")));
        // Stopped at a held employee, the pass changes none: the amounts are set for all or none.
        EXPECT_EQ(shown[2].first, retry ? "3 Employees modified" : "0 Employees modified");
        for (const char* key : {"00001", "00002", "00003"}) {
            paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, key);
            paymast_unpackFields(1);
            // One comparison serves both rounds: after OK each of the three must have the new
            // amount, after Cancel none may, not even 00001, which was free.
            EXPECT_EQ(std::string(paymast_field(EMP_TD1_FEDERAL)) == "15000", retry) << key;
        }
        // After Cancel the lock is still held at this point and has to go before the dialog closes
        // its files.
        holder.release();
        closeDialog();
        // The framework sets the fixture up only once per test, so the second round gets fresh
        // client files by hand. Ending on SetUp keeps the calls paired with the framework's own
        // final TearDown.
        TearDown();
        SetUp();
    }
}

// Follows one stored body through viewing, editing, applying and the two ways of giving up an
// edit.
TEST_F(Toolbench, EmailBodies) {
    start(Road::PayAlone);
    auto* page = static_cast<CEmailingPage*>(dialog->page("Emailing"));
    ASSERT_NE(page, nullptr);
    // Until a kind of mail is chosen there is no body to edit.
    EXPECT_FALSE(page->editButton()->isEnabled());
    // Asks the store directly, past the page's own copy. The fallback "none" tells a missing body
    // from an empty one.
    auto stored = [&](const char* kind) {
        CSettingsStore& store = dialog->files().store();
        return std::string(store.GetValue(5, "EMAILING", kind, "EMAILBODY", "none"));
    };
    page->kinds()->SetValue("PAYSTUB");
    // The preview returns rendered text: the bold tags are gone, and a break tag followed by a
    // line feed counts as one line end.
    EXPECT_EQ(page->preview()->toPlainText().toStdString(),
              "Dear %employeeName%\nPlease see attached Payment Slip\n\nThank You");
    page->kinds()->SetValue("T4SLIP");
    EXPECT_NE(page->preview()->toPlainText().indexOf("T4 Slip"), -1);

    page->kinds()->SetValue("PAYSTUB");
    page->editButton()->click();
    EXPECT_TRUE(page->editing());
    EXPECT_EQ(page->editButton()->text(), "Apply");
    EXPECT_TRUE(page->cancelButton()->isEnabled());
    // The editor drops only the break tags and shows other markup, such as the bold tags, as text
    // that can be edited.
    EXPECT_EQ(page->editor()->toPlainText().toStdString(),
              "Dear %employeeName%\nPlease see attached Payment Slip\n\n<b>Thank You</b>");
    page->editButton()->click();
    EXPECT_EQ(stored("PAYSTUB"),
              "Dear %employeeName%<br>\nPlease see attached Payment Slip<br>\n<br>\n<b>Thank You</b>")
        << "Edit and Apply store the default";

    page->editButton()->click();
    page->editor()->setPlainText("one\ntwo\nthree");
    page->editButton()->click();
    // A break tag goes back in front of each line feed, so the last line, which has none after it,
    // gets no tag.
    EXPECT_EQ(stored("PAYSTUB"), "one<br>\ntwo<br>\nthree");

    page->editButton()->click();
    page->editor()->setPlainText("changed");
    page->cancelButton()->click();
    EXPECT_FALSE(page->editing());
    EXPECT_EQ(stored("PAYSTUB"), "one<br>\ntwo<br>\nthree") << "Cancel stores nothing";
    page->editButton()->click();
    page->editor()->setPlainText("changed");
    // Changing the kind in the middle of an edit drops the typed text, just as Cancel does.
    page->kinds()->SetValue("T4SLIP");
    EXPECT_FALSE(page->editing());
    EXPECT_EQ(stored("PAYSTUB"), "one<br>\ntwo<br>\nthree") << "switching the kind stores nothing";
    // T4SLIP was only looked at, with its default body; showing a default must not write it to the
    // store.
    EXPECT_EQ(dialog->files().store().FindKey(121, CSettingsStore::KeyText(5, "EMAILING", "T4SLIP", "EMAILBODY").c_str()),
              0)
        << "no T4 body was stored";
}

// Feeds the preview a script, a remote picture and a link, and checks that none of them has an
// effect. A small subclass then shows which clicked links are passed on as commands.
TEST_F(Toolbench, PreviewIsInert) {
    start(Road::PayAlone);
    auto* page = static_cast<CEmailingPage*>(dialog->page("Emailing"));
    CHTMLCtrl* preview = page->preview();
    preview->SetHtml("<p>Hi</p><script>alert(1)</script><img src=\"http://example.invalid/a.png\">"
                     "<a href=\"http://example.invalid/\">x</a>",
                     false);
    // Shown, the preview lays the text out and asks for its picture: the ask is refused.
    select("Emailing");
    // Layout and painting wait in the event queue, and the picture is asked for only when they
    // run.
    QApplication::processEvents();
    const std::vector<std::string>& refused = preview->refusedResources();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(refused.empty()) << "the picture was never asked for";
    for (const std::string& url : refused)
        EXPECT_EQ(url, "http://example.invalid/a.png");
    EXPECT_TRUE(preview->document()->resource(QTextDocument::ImageResource, QUrl("http://example.invalid/a.png")).isNull());
    EXPECT_EQ(preview->toPlainText().indexOf("alert"), -1) << "the script is not text either";
    EXPECT_FALSE(preview->openLinks());
    EXPECT_FALSE(preview->openExternalLinks());
    EXPECT_EQ(preview->toPlainText().indexOf("Hi"), 0);

    // Overrides the command hook to record what it receives, because the base class does nothing
    // with a command.
    struct AppCtrl : CHTMLCtrl {
        using CHTMLCtrl::CHTMLCtrl;
        void OnAppCommand(const std::string& c) override { commands.push_back(c); }
        std::vector<std::string> commands;
    } ctrl(nullptr);
    // Emitting the signal stands in for a mouse click. The first link arrives as "open/1", without
    // its scheme, and the second must not arrive at all.
    emit ctrl.anchorClicked(QUrl("APP:open/1"));
    emit ctrl.anchorClicked(QUrl("http://example.invalid/"));
    EXPECT_EQ(ctrl.commands, std::vector<std::string>{"open/1"});
    EXPECT_EQ(ctrl.source(), QUrl()) << "no link is followed";
    // The byte E9 is an accented e in the ANSI code page; it has to come back as that one letter
    // after passing through its HTML entity.
    ctrl.SetHtml("caf\xe9", true);
    EXPECT_EQ(ctrl.toPlainText(), QString::fromUtf8("café"));
}

} // namespace
