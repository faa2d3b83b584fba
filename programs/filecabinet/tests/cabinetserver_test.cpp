// The documents' mail through the application server itself: the program's records, the
// server's message through a fake sendmail, read back by Python's own e-mail parser.
#include "appserverfixture.h"
#include "cabinetmail.h"
#include "handover.h"

#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace {

// Every attachment of the message, written into the folder under its file name; one line per
// part on its output: "body <type>" or "attachment <name> <size>".
const char* const kParser = R"PY(import email, email.policy, os, sys
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
body = message.get_body(preferencelist=('html', 'plain'))
print('body', body.get_content_type())
print('text', body.get_content().replace('\n', ' ').strip())
print('to', message['To'])
print('reply-to', message['Reply-To'])
for part in message.iter_attachments():
    data = part.get_content()
    with open(os.path.join(sys.argv[2], part.get_filename()), 'wb') as out:
        out.write(data)
    print('attachment', part.get_filename(), part.get_content_type(), len(data))
)PY";

// Each test gets a clerk's session, three stub files in the temporary folder and a mail that names
// them by Windows paths. The session's two base paths tie these together: C:\QOR\pay\x in the mail
// is pay/x below the test folder.
class CabinetServerMail : public AppServerTest {
protected:
    void SetUp() override {
        // The base fixture comes first, as the lines below already work in its folder; old has to
        // be read before the directory changes.
        AppServerTest::SetUp();
        old = fs::current_path();
        fs::current_path(folder.path());
        // The users' temporary files are where the server reads the body file.
        ::chmod(folder.file("print").c_str(), 0700);
        // Starting from a default session keeps values of an earlier test out of this one.
        g_session = SessionEnvironment{};
        g_session.user = "clerk";
        g_session.password = "clerk-pass";
        g_session.userId = 7;
        g_session.userTempFolder = folder.file("print");
        g_session.winBasePath = "C:\\QOR";
        g_session.unixBasePath = folder.path().string();
        mail.subject = "Payment Slip Attached";
        mail.sender = "office@example.com";
        mail.recipient = "jane@example.com";
        mail.body = cabinet_bodyText("", 'S', "Public, Jane");
        for (const char* name : {"20260115-1234.pdf", "20260129-1301.pdf", "20260212-1388.pdf"}) {
            fs::create_directories(folder.path() / "pay/PAYSTUBS.01/00042");
            // Each file is 9 + 17 + 3000 + 7 = 3033 bytes. The run of 0x9C bytes is neither ASCII
            // nor valid UTF-8, so the file comes back whole only if the mail encodes it as binary
            // data.
            const std::string bytes = std::string("%PDF-1.4\n") + name + std::string(3000, '\x9c') + "\n%%EOF\n";
            folder.write(std::string("pay/PAYSTUBS.01/00042/") + name, bytes);
            documents[name] = bytes;
            mail.attachments.push_back(std::string("C:\\QOR\\pay\\PAYSTUBS.01\\00042\\") + name);
        }
    }
    // Undoes SetUp in reverse: the session and the working directory belong to the whole process
    // and would reach the next test.
    void TearDown() override {
        g_session = SessionEnvironment{};
        fs::current_path(old);
        AppServerTest::TearDown();
    }
    fs::path old;
    CabinetMail mail;
    std::map<std::string, std::string> documents;
};

TEST_F(CabinetServerMail, PythonsParserFindsEveryAttachment) {
    // Importing the module the parser needs tests for python3 and for its library at once; a
    // non-zero status skips the test.
    if (std::system("python3 -c 'import email.policy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is needed to read the message back";
    ASSERT_TRUE(start()) << log();
    ScriptedMessages messages;
    ASSERT_TRUE(cabinet_sendAdvancedEmail(mail)) << ::testing::PrintToString(messages.texts()) << log();
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    // Asserted rather than expected, because the checks below have nothing to read without this
    // file.
    ASSERT_TRUE(fs::exists(folder.file("bin/sendmail.message"))) << log();
    EXPECT_EQ(folder.read("bin/sendmail.args"), "-t -i\n");

    folder.write("parse.py", kParser);
    fs::create_directories(folder.path() / "parsed");
    int status = -1;
    // The paths stand in single quotes so that the shell passes each as one argument. Status
    // starts at -1, so a command that never sets it fails the next check.
    const std::string out = test_commandOutput("python3 '" + folder.file("parse.py") + "' '" +
                                                   folder.file("bin/sendmail.message") + "' '" +
                                                   folder.file("parsed") + "'",
                                               &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("body text/html\n"), std::string::npos) << out;
    // The parser turns line breaks of the body into blanks, which is why the whole letter can be
    // matched as one line.
    EXPECT_NE(out.find("text <html><body> <br>Dear Public, Jane<br>Please see attached Payment Slip<br><br></body></html>\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("to jane@example.com\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reply-to office@example.com\n"), std::string::npos) << out;
    for (const auto& [name, bytes] : documents) {
        // For the first stub this looks for "attachment 20260115-1234.pdf application/pdf 3033".
        // The line proves name, type and length; the comparison below proves the content.
        EXPECT_NE(out.find("attachment " + name + " application/pdf " + std::to_string(bytes.size()) + "\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(folder.read("parsed/" + name), bytes) << name;
    }
}

// Four attachments that must not be mailed: each has to give false, one message beginning with
// "Error: " and no file from the fake sendmail.
TEST_F(CabinetServerMail, ADocumentOutsideTheServersFoldersIsRefused) {
    struct Case {
        const char* what;
        std::string attachment;
    };
    folder.write("elsewhere.pdf", "%PDF-1.4\nkept outside the server's folders\n");
    // The link's own path lies in the stub folder and looks like any other document; just its
    // target is outside.
    fs::create_symlink(folder.file("elsewhere.pdf"), folder.path() / "pay/PAYSTUBS.01/00042/link.pdf");
    ASSERT_TRUE(start()) << log();
    for (const Case& c : {Case{"outside", folder.file("elsewhere.pdf")},
                          Case{"through a link", "C:\\QOR\\pay\\PAYSTUBS.01\\00042\\link.pdf"},
                          Case{"climbing out", "C:\\QOR\\pay\\..\\elsewhere.pdf"},
                          Case{"missing", "C:\\QOR\\pay\\PAYSTUBS.01\\00042\\20991231-1.pdf"}}) {
        // A new recorder for each case, so the expected count of one message does not include
        // those of the cases before.
        ScriptedMessages messages;
        // Replaces the three good files of SetUp, leaving this path as the one reason for a
        // refusal.
        mail.attachments = {c.attachment};
        EXPECT_FALSE(cabinet_sendAdvancedEmail(mail)) << c.what;
        ASSERT_EQ(messages.texts().size(), 1u) << c.what;
        EXPECT_EQ(messages.texts()[0].rfind("Error: ", 0), 0u) << c.what << ": " << messages.texts()[0];
        EXPECT_FALSE(fs::exists(folder.file("bin/sendmail.message"))) << c.what;
    }
}

} // namespace
