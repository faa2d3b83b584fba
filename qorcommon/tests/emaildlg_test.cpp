/*
 * Runs the e-mail address dialog through _email_getaddress, which blocks until the dialog closes.
 * Each test therefore queues a step first; the step runs inside the dialog's event loop, fills or
 * reads the fields and closes it. Results come back in the caller's character buffers and the
 * return value, 1 for accepted and 0 for cancelled. The folder and client are global settings that
 * must be made before the call. Refusals are checked through the messages recorded meanwhile.
 */
#include "emaildlg.h"
#include "qorcommon.h"

#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace {

// Call this before the function that opens the dialog. The zero timer cannot fire until an event
// loop runs, and the first one to run is the modal dialog's own, so by then the dialog is the
// active modal widget.
void onDialog(std::function<void(CEmailDlg*)> step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<CEmailDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no Email dialog shown";
            return;
        }
        // With the dialog as context object the timer is dropped if the dialog is destroyed first,
        // so the lambda cannot reach a deleted dialog.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); }); // never left hanging
        step(dialog);
    });
}

// fromLatin1 maps each byte to one character, so the byte E9 in a test text reaches the field as a
// single character above 127.
void fill(CEmailDlg* d, const char* address, const char* subject, const char* attachment, bool pdf) {
    d->addressCombo()->setEditText(QString::fromLatin1(address));
    d->subjectEdit()->setText(QString::fromLatin1(subject));
    d->attachmentEdit()->setText(QString::fromLatin1(attachment));
    (pdf ? d->pdfButton() : d->textButton())->setChecked(true);
}

class EmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both settings are needed before _email_getaddress, which otherwise ends the process, as
        // the last test shows.
        folder_ = temp_.path().string();
        _email_setpath(folder_.c_str());
        _email_setclient("03");
    }
    TempFolder temp_;
    std::string folder_;
};

} // namespace

TEST_F(EmailTest, TheAddressBookOffersItsAddressesSorted) {
    // A book holds pairs of lines, a name and then its address, and either line ending is
    // accepted. The last pair, X and ab, yields no address.
    std::ofstream(folder_ + "/email.03") << "Payroll Desk\r\npayroll@example.com\r\nOffice\noffice@example.com\nX\nab\n";
    std::ofstream(folder_ + "/email.qor") << "Common\ncommon@example.com\n";
    // The reader keeps the order of the file; sorting happens in the dialog, as the list compared
    // further down shows. The common book is not merged in when the client has its own.
    EXPECT_EQ(email_readAddressBook(folder_, "03"),
              (std::vector<std::string>{"payroll@example.com", "office@example.com"}));
    EXPECT_EQ(email_readAddressBook(folder_, "04"), (std::vector<std::string>{"common@example.com"}))
        << "the common book when the client has none";
    EXPECT_TRUE(email_readAddressBook(folder_ + "/none", "03").empty());

    std::vector<std::string> listed;
    onDialog([&listed](CEmailDlg* d) {
        for (int i = 0; i < d->addressCombo()->count(); ++i)
            listed.push_back(d->addressCombo()->itemText(i).toStdString());
        EXPECT_TRUE(d->pdfButton()->isChecked());
        EXPECT_EQ(d->addressCombo()->currentText(), "boss@example.com");
        d->reject();
    });
    // The format buffer holds three letters and the terminator, enough for "PDF". Its "x" is a
    // marker that shows whether Cancel wrote to it.
    char address[91] = "boss@example.com", subject[84] = "Stubs", attachment[21] = "", format[4] = "x";
    EXPECT_EQ(_email_getaddress(address, subject, attachment, format), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"office@example.com", "payroll@example.com"}));
    EXPECT_STREQ(address, "boss@example.com") << "Cancel leaves the buffers as they were";
    EXPECT_STREQ(format, "x");
}

TEST_F(EmailTest, FieldsAreCheckedInOrderAndTheFormatComesBack) {
    struct Case {
        const char* name;
        const char* address;
        const char* subject;
        const char* attachment;
        bool pdf;
        const char* message; // empty: accepted
        const char* caption;
    };
    // Each refused row breaks a single rule, so the one message shown identifies the rule. In the
    // row with \xE9t\xE9 the first escape ends before the t, because t is not a hex digit.
    const Case cases[] = {
        {"no address", "", "Stubs", "stubs", true, "Please fill in an email address", "Address Needed"},
        {"blank in the address", "a b@example.com", "Stubs", "stubs", true,
         "Email Address is formatted incorrectly", "Invalid"},
        {"slash in the address", "a/b@example.com", "Stubs", "stubs", true,
         "Email Address is formatted incorrectly", "Invalid"},
        {"semicolon in the address", "a;b@example.com", "Stubs", "stubs", true,
         "Email Address is formatted incorrectly", "Invalid"},
        {"slash in the attachment", "a@example.com", "Stubs", "pay/stubs", true,
         "Attachment name contains invalid characters\nPlease use Letters, Numbers and Spaces only", "Invalid"},
        {"quote in the subject", "a@example.com", "Pay \"stubs\"", "stubs", true,
         "Subject name contains invalid characters", "Invalid"},
        {"apostrophe in the subject", "a@example.com", "Bob's stubs", "stubs", true,
         "Subject name contains invalid characters", "Invalid"},
        {"code 128 up in the subject", "a@example.com", "Pay \xE9t\xE9", "stubs", true,
         "Subject name contains invalid characters", "Invalid"},
        {"PDF without a name", "a@example.com", "Stubs", "", true, "For PDF, attachment filename is required",
         "Error"},
        {"blank in the attachment passes", "a@example.com", "Stubs", "pay stubs", true, "", ""},
        {"text without a name passes", "a@example.com", "Stubs", "", false, "", ""},
    };
    for (const Case& c : cases) {
        // A new recorder for each case makes the count of messages start at none.
        ScriptedMessages messages;
        bool accepted = false;
        // The locals can be captured by reference because the step runs during the
        // _email_getaddress call below, while they still exist.
        onDialog([&](CEmailDlg* d) {
            fill(d, c.address, c.subject, c.attachment, c.pdf);
            d->findChild<QPushButton*>("5026")->click();
            // An accepted dialog is hidden by the time click() returns; a refused one stays open
            // for correction. It must then be rejected here, or the call below would wait for the
            // five-second timer.
            accepted = !d->isVisible();
            if (!accepted)
                d->reject();
        });
        // The "?" shows that the text format is really written back as an empty string and not
        // just left alone.
        char address[91] = "", subject[84] = "", attachment[21] = "", format[4] = "?";
        const int result = _email_getaddress(address, subject, attachment, format);
        if (*c.message) {
            EXPECT_EQ(result, 0) << c.name;
            ASSERT_EQ(messages.shown().size(), 1u) << c.name;
            EXPECT_EQ(messages.shown()[0].text, c.message) << c.name;
            EXPECT_EQ(messages.shown()[0].caption, c.caption) << c.name;
        } else {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_TRUE(messages.shown().empty()) << c.name;
            EXPECT_STREQ(address, c.address) << c.name;
            EXPECT_STREQ(attachment, c.attachment) << c.name;
            EXPECT_STREQ(format, c.pdf ? "PDF" : "") << c.name;
        }
    }
}

// A plain TEST, because the EmailTest fixture would make both settings.
TEST(EmailSetters, WithoutThemTheProgramEnds) {
    _email_setpath("");
    _email_setclient("");
    char address[91] = "", subject[84] = "", attachment[21] = "", format[4] = "";
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test run. It
    // checks both the exit code 1 and the message on stderr.
    EXPECT_EXIT(_email_getaddress(address, subject, attachment, format), ::testing::ExitedWithCode(1),
                "_email_setpath or _email_setclient not run.. cannot continue");
}
