/*
 * Checks the records that the localq functions leave for the agent in a queue folder, byte for
 * byte, and the reply file that comes back. The fixture makes a temporary folder the queue of user
 * 7, which gives the file names qorq.7, osxqorq.7 and qorc2s.7. A request that sends a file first
 * copies it into the folder and then appends a record that names the copy. Failures show up as a
 * false result, and ScriptedMessages collects what the user would have been told.
 */
#include "localqueue.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LocalQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_session;
        g_session.remoteQueue = folder_.path().string();
        g_session.userId = 7;
        g_session.remoteIsMac = 0;
        // The file that the tests send. It lies in the queue folder itself, but requests copy it
        // under the name they are given.
        folder_.write("source.pdf", "%PDF-1.4 data");
    }
    void TearDown() override { g_session = saved_; }

    std::string requests() const { return folder_.read("qorq.7"); }
    bool has(const std::string& name) const { return std::filesystem::exists(folder_.path() / name); }

    TempFolder folder_;
    SessionEnvironment saved_;
    ScriptedMessages messages_;
};

TEST_F(LocalQueueTest, RecordsOfEveryAction) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so the source path,
        // known only at run time, comes in as an argument.
        bool (*write)(const std::string& source);
        std::string record;
        const char* copied; // the file the request put into the folder
    };
    // The last argument of localq_requestPdf picks the action: 0 gives OpenPDF and 1 gives
    // PrintPDF.
    const Case cases[] = {
        {"open a PDF", [](const std::string& s) { return localq_requestPdf("Stubs.pdf", s.c_str(), 0); },
         "START\n<ACTION>OpenPDF</ACTION>\n<DATA>Stubs.pdf</DATA>\n<ARG1></ARG1>\nEND\n", "Stubs.pdf"},
        {"print a PDF", [](const std::string& s) { return localq_requestPdf("Stubs.pdf", s.c_str(), 1); },
         "START\n<ACTION>PrintPDF</ACTION>\n<DATA>Stubs.pdf</DATA>\n<ARG1></ARG1>\nEND\n", "Stubs.pdf"},
        {"print raw",
         [](const std::string& s) { return localq_requestPrintRaw("printtmp.7", s.c_str(), "HP LaserJet"); },
         "START\n<ACTION>PrintRAW</ACTION>\n<DATA>printtmp.7</DATA>\n<ARG1>HP LaserJet</ARG1>\nEND\n",
         "printtmp.7"},
        {"e-mail without a body file",
         [](const std::string& s) {
             // An empty body path leaves the BODYFILE line out of the record.
             return localq_requestEmail(s.c_str(), "Stubs.pdf", "", "Cheque Stubs", "a@b.ca");
         },
         "START\n<ACTION>Email</ACTION>\n<DEST>a@b.ca</DEST>\n<SUBJECT>Cheque "
         "Stubs</SUBJECT>\n<FILE>Stubs.pdf</FILE>\n"
         "END\n",
         "Stubs.pdf"},
        {"e-mail with a body file",
         [](const std::string& s) {
             // The body is copied as body.html whatever its source is called; here source.pdf
             // serves as both attachment and body.
             return localq_requestEmail(s.c_str(), "Stubs.pdf", s.c_str(), "Cheque Stubs", "a@b.ca");
         },
         "START\n<ACTION>Email</ACTION>\n<DEST>a@b.ca</DEST>\n<SUBJECT>Cheque "
         "Stubs</SUBJECT>\n<FILE>Stubs.pdf</FILE>\n"
         "<BODYFILE>body.html</BODYFILE>\nEND\n",
         "body.html"},
        {"save a file",
         [](const std::string&) {
             // A save request names a file but puts none into the folder, hence the null for the
             // copied file.
             return localq_requestFileSave("t4.xml", "xml", "Save T4", "XML (*.xml)|*.xml||");
         },
         "START\n<ACTION>FileSave</ACTION>\n<FNAME>t4.xml</FNAME>\n<EXT>xml</EXT>\n<FILTER>XML "
         "(*.xml)|*.xml||</FILTER>\n"
         "<TITLE>Save T4</TITLE>\nEND\n",
         nullptr},
    };
    // Records are appended, so the request file is removed before each case; otherwise the second
    // comparison would also see the first record.
    for (const Case& c : cases) {
        ::unlink(folder_.file("qorq.7").c_str());
        EXPECT_TRUE(c.write(folder_.file("source.pdf"))) << c.name;
        EXPECT_EQ(requests(), c.record) << c.name;
        if (c.copied) {
            EXPECT_EQ(folder_.read(c.copied), "%PDF-1.4 data") << c.name;
        }
    }
    EXPECT_TRUE(messages_.texts().empty());
    struct stat st;
    ASSERT_EQ(::stat(folder_.file("qorq.7").c_str(), &st), 0);
    // The mask drops the file type bits; what is left is read and write for owner and group,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST_F(LocalQueueTest, RequestsAccumulateAndWaitForTheAgent) {
    localq_writeRequest("OpenPDF", "a.pdf", "");
    localq_writeRequest("OpenPDF", "b.pdf", "");
    EXPECT_EQ(requests(), "START\n<ACTION>OpenPDF</ACTION>\n<DATA>a.pdf</DATA>\n<ARG1></ARG1>\nEND\n"
                          "START\n<ACTION>OpenPDF</ACTION>\n<DATA>b.pdf</DATA>\n<ARG1></ARG1>\nEND\n");
}

// An empty queue path means there is no queue, which is a normal state: calls return false or an
// empty name without a message.
TEST_F(LocalQueueTest, WithoutAQueueNothingIsWrittenOrShown) {
    g_session.remoteQueue.clear();
    EXPECT_FALSE(localq_writeRequest("OpenPDF", "a.pdf", ""));
    EXPECT_FALSE(localq_open(0, 0));
    EXPECT_EQ(localq_fileName(0), "");
    EXPECT_FALSE(has("qorq.7"));
    EXPECT_TRUE(messages_.texts().empty());
}

TEST_F(LocalQueueTest, ABusyRequestFileDropsTheRequest) {
    // The agent holds the lock of the first 4 bytes.
    int fd = ::open(folder_.file("qorq.7").c_str(), O_RDWR | O_CREAT, 0660);
    ASSERT_GE(fd, 0);
    // The zeroed fields make the lock start at offset 0 of the file, and F_OFD_SETLK requires
    // l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_len = 4;
    // This kind of lock belongs to the open file, not to the process, so it also blocks the code
    // under test, which runs in the same process. An ordinary F_SETLK lock would not conflict with
    // another one of this process.
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_FALSE(localq_writeRequest("OpenPDF", "a.pdf", ""));
    ::close(fd);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].caption, "Error:LocalQueue(2)");
    // Searching backwards from position 0 tests the beginning of the text, so whatever follows the
    // blank line is left open.
    EXPECT_EQ(
        messages_.shown()[0].text.rfind("Cannot access local resources, Local Queue out of Sync\n\n", 0), 0u);
    EXPECT_EQ(requests(), "");

    // A queue folder that is gone cannot be opened at all.
    messages_.clear();
    // The caption tells the two failures apart: (2) when the lock is taken, (1) when the file
    // cannot be opened.
    g_session.remoteQueue = folder_.file("gone");
    EXPECT_FALSE(localq_writeRequest("OpenPDF", "a.pdf", ""));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].caption, "Error:LocalQueue(1)");
}

TEST_F(LocalQueueTest, RefusedRecordsAreNotWritten) {
    // The line break in the subject would start a new line inside the record.
    EXPECT_FALSE(localq_requestEmail(folder_.file("source.pdf").c_str(), "Stubs.pdf", "", "Stubs\nBCC: x@y",
                                     "a@b.ca"));
    // A failed copy also stops the record, so the agent is not sent after a file that did not
    // arrive.
    EXPECT_FALSE(localq_requestPdf("Stubs.pdf", folder_.file("missing.pdf").c_str(), 0));
    // A target name that leads out of the folder is refused too, and is reported as a failed copy
    // of the source.
    EXPECT_FALSE(localq_requestPdf("../Stubs.pdf", folder_.file("source.pdf").c_str(), 0));
    EXPECT_FALSE(has("qorq.7"));
    EXPECT_EQ(
        messages_.texts(),
        (std::vector<std::string>{"A text of this request holds a line break and cannot be sent.",
                                  "Could not copy " + folder_.file("missing.pdf") + " to the local queue",
                                  "Could not copy " + folder_.file("source.pdf") + " to the local queue"}));
}

TEST_F(LocalQueueTest, OnAMacRecordsJoinTheAgentsFile) {
    // For a Mac the records end up in osxqorq.7, and qorq.7 must be gone after each write.
    g_session.remoteIsMac = 1;
    localq_writeRequest("OpenPDF", "a.pdf", "");
    EXPECT_FALSE(has("qorq.7"));
    // The agent has not read the first request yet: the second joins it.
    localq_writeRequest("OpenPDF", "b.pdf", "");
    EXPECT_FALSE(has("qorq.7"));
    EXPECT_EQ(folder_.read("osxqorq.7"),
              "START\n<ACTION>OpenPDF</ACTION>\n<DATA>a.pdf</DATA>\n<ARG1></ARG1>\nEND\n"
              "START\n<ACTION>OpenPDF</ACTION>\n<DATA>b.pdf</DATA>\n<ARG1></ARG1>\nEND\n");
}

TEST_F(LocalQueueTest, TheReplyFile) {
    EXPECT_FALSE(localq_open(1, 0)) << "no reply yet";
    EXPECT_TRUE(messages_.texts().empty());
    folder_.write("qorc2s.7", "C:\\Users\\jdoe\\t4.xml\n");
    ASSERT_TRUE(localq_open(1, 0));
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, localq_stream(1)), nullptr);
    EXPECT_STREQ(line, "C:\\Users\\jdoe\\t4.xml\n");
    // The second argument of localq_close asks for the file to be deleted, so an answer is not
    // read twice.
    localq_close(1, 1);
    EXPECT_FALSE(has("qorc2s.7"));
    folder_.write("qorc2s.7", "old");
    // With 1 as its second argument localq_open succeeds and the old reply disappears from the
    // folder.
    EXPECT_TRUE(localq_open(1, 1));
    EXPECT_FALSE(has("qorc2s.7"));
}

} // namespace
