// The Auto CloseOut Configuration dialog offscreen through the message seam and a scripted
// question box: the clients listed, their row texts and colours, Enable and Disable with their
// notes, Set EMail, and the list written at Close with the server's own lines kept.

#include "autoclose.h"
#include "autocloseconfigdlg.h"
#include "autocloserows.h"
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "hostconnection.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "text.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One question as the dialog asked it, kept so that the test can check titles, prompts and limits
// afterwards.
struct Asked {
    std::string title, prompt, preset;
    int length;
    bool required;
};
// Answers are taken from the front, one for each question, so a test lists them in the order the
// dialog will ask.
std::deque<std::string> g_answers; // "\x1b" cancels
std::vector<Asked> g_asked;

// Stands in for the modal question box: 1 means answered, 0 cancelled. An empty queue also
// cancels, so an unexpected question ends at once instead of waiting for a user.
int scriptedBox(QuestionRecord* q) {
    // Recorded before the answer is looked at, so cancelled questions count in g_asked too. Bit 1
    // of boxFlags marks an answer as required.
    g_asked.push_back({q->title, q->prompt, q->defaultAnswer, q->length, (q->boxFlags & 1) != 0});
    if (g_answers.empty() || g_answers.front() == "\x1b") {
        if (!g_answers.empty())
            g_answers.pop_front();
        return 0;
    }
    // The answer goes into a fixed buffer in the record, hence the bounded copy.
    text_copyBounded(q->answer, g_answers.front().c_str(), sizeof q->answer);
    g_answers.pop_front();
    return 1;
}

std::string companyFile(const std::string& name, const std::string& glClient, const std::string& glFolder,
                        bool backup) {
    std::vector<std::string> lines(23);
    lines[0] = name;
    lines[13] = glClient;
    lines[14] = glFolder;
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    if (backup) {
        // The backup mark has to start at byte 510, so the text is filled with blanks up to there
        // first.
        text.resize(510, ' ');
        text += "BACKUP 121526 ";
    }
    return text;
}

// Lays out a whole installation with its control file, environment, client files and close list,
// then fixes today's date. The dialog reads these when a test calls Start, so a test can still
// change the files before that.
class AutoCloseConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "install");
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        in = closeoutFixture_createInstallation(tmp.path() / "install", o);
        tmp.write("qor.ctl", "winbasepath=" + in.base.string() + "\ngl=" + in.folder[1].string() +
                                 "\nar=" + in.folder[2].string() + "\nap=" + in.folder[3].string() +
                                 "\ninv=" + in.folder[4].string() + "\npay=" + in.folder[5].string() +
                                 "\nserver=127.0.0.1\nserverport=1\n");
        // The login name is needed twice: as QORUSER, and in the notes the test expects, which the
        // dialog prefixes with the user.
        const passwd* pw = getpwuid(geteuid());
        user = pw ? pw->pw_name : "nouser";
        setenv("QORUSER", user.c_str(), 1);
        setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
        for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL"})
            setenv(name, "01", 1);
        setenv("QORFOCUSMENU", "NO", 1);
        setenv("QORUNIXPATH", "/usr/qor/base", 1);
        HostSettings host;
        // The control file names port 1 on the loopback address, so a short timeout limits what a
        // failed connection can cost the test.
        host.timeoutSeconds = 2;
        host_setSettings(host);
        const std::string inv = in.folder[4].string();
        const std::string gl = in.folder[1].string();
        // 01 of the fixture (GL period 5, fiscal year from April); 02 a backup copy; 07 without the
        // option; 100 on GL client 02 in its last period; 500 and a name that is no number.
        tmp.write("install/inv/invname.02", companyFile("Backup Stores", "01", gl, true));
        tmp.write("install/inv/invname.07", companyFile("Seventh Store", "01", gl, false));
        tmp.write("install/inv/invname.100", companyFile("Hundredth Store", "02", gl, false));
        tmp.write("install/inv/invname.500", companyFile("Too Far", "01", gl, false));
        tmp.write("install/inv/invname.bak", companyFile("Not A Client", "01", gl, false));
        tmp.write("install/gl/gldate.02", "0\n0\n4\n12\n25\n");
        // One character for each client number from 0 to 500, hence 501 of them. Client 07 keeps
        // its '0' and so must not be listed, although it has a company file.
        std::string flags(501, '0');
        for (int c : {1, 2, 100, 500})
            flags[static_cast<size_t>(c)] = '1';
        // Only client 01 has this flag, which is why enabling it brings up the question when to
        // run, while client 100 would go straight to the note.
        std::string onDemand(501, '0');
        onDemand[1] = '1';
        tmp.write("install/base/qorsetup.inf", "AUTOPERIODSEAL " + flags + "\nONDEMANDPERIODSEAL " + onDemand + "\n");
        tmp.write("install/base/qorClose/qorClose.config",
                  "# kept by the server\n<client>\nclient=01\nenabled=N\ncomment=old note\nemail=old@example.com\n"
                  "</client>\n<client>\nclient=100\nenabled=Y\ncomment=a: monthly\nemail=\n</client>\n");
        // Replaces one entry in a copy of the current services, so the rest of them go on working;
        // the former set is kept for TearDown.
        QorServices services = qor_services();
        services.questionBoxEx = scriptedBox;
        previous = qor_setServices(services);
        g_answers.clear();
        g_asked.clear();
        // Today in March: the fiscal year of both clients ends this month.
        std::tm march{};
        // Years count from 1900 and months from 0, so this is 15 March 2026. Noon, with daylight
        // saving left to mktime, keeps the date clear of a shift across midnight.
        march.tm_year = 126;
        march.tm_mon = 2;
        march.tm_mday = 15;
        march.tm_hour = 12;
        march.tm_isdst = -1;
        date_setNow(std::mktime(&march));
    }
    void TearDown() override {
        qor_setServices(previous);
        date_setNow(0);
        for (const char* name : {"QORUSER", "QORCTLFILE", "QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL",
                                 "QORFOCUSMENU", "QORUNIXPATH"})
            unsetenv(name);
        host_setSettings(HostSettings{});
        g_autoCloseList.clear();
        g_session = SessionEnvironment{};
        g_closeout = CloseoutState{};
        // The working folder belongs to the whole process, so it is put back for later tests.
        fs::current_path(old);
    }
    // The six column texts of one row: client, state, fiscal year end, GL period, note and e-mail.
    std::vector<std::string> row(CAutoCloseConfigDlg& d, int r) {
        std::vector<std::string> out;
        for (int c = 0; c < 6; ++c)
            out.push_back(d.list()->topLevelItem(r)->text(c).toStdString());
        return out;
    }
    // Makes the row both current and selected, so it does not matter which of the two the dialog
    // goes by.
    void choose(CAutoCloseConfigDlg& d, int r) {
        d.list()->setCurrentItem(d.list()->topLevelItem(r));
        d.list()->topLevelItem(r)->setSelected(true);
    }
    fs::path old;
    TempFolder tmp;
    CloseoutInstallation in;
    QorServices previous;
    std::string user;
};

TEST_F(AutoCloseConfigTest, ClientsTheirRowsAndTheChangesWrittenAtClose) {
    ScriptedMessages messages;
    // Answers are indexes into the labels from 0, so 1 picks the second button. It is queued now
    // because the message box is answered the moment it is shown.
    messages.answer(1); // the run question of client 01: "Run Tonight Only"
    CAutoCloseConfigDlg d;
    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(messages.texts().empty());
    // Of six inventory company files two remain: 02 is a backup, 07 has no flag, "bak" is no
    // number, and 500 is dropped even though its flag is set.
    ASSERT_EQ(d.list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(d, 0), (std::vector<std::string>{"01  - Tessaly Stores", "No", "March 31", "5", "old note",
                                                   "old@example.com"}));
    EXPECT_EQ(row(d, 1), (std::vector<std::string>{"100 - Hundredth Store", "Yes", "March 31", "12", "a: monthly", ""}));
    // Client 01, in period 5 while its fiscal year ends this month, has its year-end cell yellow;
    // client 100, in period 12, has its period cell green.
    EXPECT_EQ(d.list()->topLevelItem(0)->background(2).color(), QColor(255, 255, 0));
    EXPECT_EQ(d.list()->topLevelItem(1)->background(3).color(), QColor(0, 255, 0));
    EXPECT_EQ(d.list()->topLevelItem(1)->background(0).style(), Qt::NoBrush);
    // With no row chosen there is no client to act on, so both buttons are off.
    EXPECT_FALSE(d.enableButton()->isEnabled());
    EXPECT_FALSE(d.emailButton()->isEnabled());

    choose(d, 0);
    EXPECT_EQ(d.enableButton()->text(), "Enable Auto Close");
    EXPECT_TRUE(d.emailButton()->isEnabled());
    g_answers = {"night run"};
    d.enableButton()->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "When would you like to run the Close Outs?\n\n");
    EXPECT_EQ(messages.shown()[0].caption, "Auto Month Ends");
    EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Run Monthly", "Run Tonight Only", "Cancel"}));
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].title, "Enable Auto Close");
    EXPECT_EQ(g_asked[0].prompt, "Optional Note");
    EXPECT_EQ(g_asked[0].length, 60);
    EXPECT_FALSE(g_asked[0].required);
    // Enabling replaces the old note and also empties the e-mail column, which held an address
    // before.
    EXPECT_EQ(row(d, 0), (std::vector<std::string>{"01  - Tessaly Stores", "Tonight", "March 31", "5",
                                                   user + ": night run", ""}));
    EXPECT_EQ(d.enableButton()->text(), "Disable Auto Close");

    // A cancelled reason changes nothing; a given one disables.
    g_answers = {"\x1b", "audit"};
    // This click takes the escape answer and leaves the state at "Tonight"; the second click takes
    // "audit" and disables.
    d.enableButton()->click();
    EXPECT_EQ(row(d, 0)[1], "Tonight");
    d.enableButton()->click();
    // Three questions so far: the note, the cancelled reason and the given one, so the last is at
    // index 2.
    ASSERT_EQ(g_asked.size(), 3u);
    EXPECT_EQ(g_asked[2].title, "Disable Auto Close");
    EXPECT_EQ(g_asked[2].prompt, "Enter reason for disabling");
    EXPECT_TRUE(g_asked[2].required);
    EXPECT_EQ(row(d, 0)[1], "No");
    EXPECT_EQ(row(d, 0)[4], user + ": audit");
    EXPECT_EQ(d.enableButton()->text(), "Enable Auto Close");

    g_answers = {"close@example.com"};
    d.emailButton()->click();
    ASSERT_EQ(g_asked.size(), 4u);
    EXPECT_EQ(g_asked[3].title, "Set EMail Address");
    EXPECT_EQ(g_asked[3].prompt, "Address to email close out summary");
    EXPECT_EQ(g_asked[3].length, 40);
    EXPECT_EQ(row(d, 0)[5], "close@example.com");

    // The hundredth client has no run question: enabling it again asks only for the note.
    choose(d, 1);
    EXPECT_EQ(d.enableButton()->text(), "Disable Auto Close");
    // The changes live in memory until Close; up to here the file holds no note with this user's
    // name.
    EXPECT_EQ(tmp.read("install/base/qorClose/qorClose.config").find(user), std::string::npos);
    d.closeButton()->click();
    // The whole file is compared: the leading comment line survives, client 01 has its new note
    // and address, and client 100 is as it was. Client 01 is back at N because it was disabled
    // again.
    EXPECT_EQ(tmp.read("install/base/qorClose/qorClose.config"),
              "# kept by the server\n<client>\nclient=01\nenabled=N\ncomment=" + user +
                  ": audit\nemail=close@example.com\n</client>\n<client>\nclient=100\nenabled=Y\ncomment=a: "
                  "monthly\nemail=\n</client>\n");
    // The single box is the run question; closing and writing added none.
    EXPECT_EQ(messages.shown().size(), 1u);
}

// Start still succeeds with the list file gone and no client flagged: it reports both in turn and
// leaves an empty list.
TEST_F(AutoCloseConfigTest, WithoutTheListOrAnyClient) {
    fs::remove(tmp.file("install/base/qorClose/qorClose.config"));
    tmp.write("install/base/qorsetup.inf", "");
    ScriptedMessages messages;
    CAutoCloseConfigDlg d;
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"qorClose.config file not found", "No clients have Auto Periodseal enabled"}));
    EXPECT_EQ(messages.shown()[1].caption, "qorsetup");
    EXPECT_EQ(d.list()->topLevelItemCount(), 0);
    // Nothing changed: Close writes no file.
    d.closeButton()->click();
    // The file was removed at the start, so its absence shows that Close did not create one.
    EXPECT_FALSE(fs::exists(tmp.file("install/base/qorClose/qorClose.config")));
}

} // namespace
