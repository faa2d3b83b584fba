/*
 * Runs charge entry for a patient against real ISAM files in a temporary folder: directly through
 * CChargeSession, through the quick rows window and through the full entry window. SetUp fills
 * client 01 with procedures, diagnoses, items and doctors; the tests then make charges and read
 * them back from disk with charges() and heads(). Those two start and end the ISAM kit themselves,
 * so they are called once the session is over. Windows are driven by steps handed to onModal
 * before the call that opens them. The death tests at the end do without the fixture, since there
 * the program is expected to exit.
 */
#include "balloon.h"
#include "chargefiles.h"
#include "chargesession.h"
#include "combobox.h"
#include "datapath.h"
#include "enterchargesdlg.h"
#include "handover.h"
#include "input.h"
#include "isam.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "postest.h"
#include "qorcommon.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StoredCharge {
    // The record's address as FindKey returns it, so that a test can tell a rewritten charge from
    // a newly added one.
    long address;
    std::string type, procedure, description, price, product, diagnostic, order, source, sourceId, doctor,
        status;
};

// Each test gets a new fixture object and with it a new work folder, so heads and display orders
// start from nothing.
class ChargesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"ar", "inv"}) {
            fs::create_directories(work_.path() / f);
            otherFixture_createClient(work_.path() / f, "01");
        }
        INTISAM(12, 12, 4);
        // The five tables are open at the same time, so each has a file number of its own.
        AddTable procedures(300, "arprocedure", kArProcedureRecord),
            diagnoses(310, "ardiagnose", kArDiagnoseRecord), items(320, "invmast", kInvMastRecord),
            extras(330, "invextra", kInvExtraRecord), labourers(340, "invlabourer", kInvLabourerRecord);
        for (AddTable* t : {&procedures, &diagnoses})
            ASSERT_TRUE(t->OpenFiles(dir("ar").c_str(), "01"));
        for (AddTable* t : {&items, &extras, &labourers})
            ASSERT_TRUE(t->OpenFiles(dir("inv").c_str(), "01"));
        // Field 4 decides the type a charge is stored with: blank here gives type 2, M on
        // procedure 93 gives type 3, even if the caller asked for the other one. The full entry
        // window test finds the product code of field 7 in its charge without typing it.
        procedures.add(
            {{1, "000000092"}, {2, "Contact lens fitting"}, {4, " "}, {5, "85.00"}, {7, "0000001"}});
        procedures.add({{1, "000000093"}, {2, "MSP eye exam"}, {4, "M"}, {5, "45.00"}, {7, "0000001"}});
        diagnoses.add({{1, "H521"}, {2, "Myopia"}});
        // Two ways for an item to be barred from sale: 7777 has D in its own record, 8888 has N in
        // its invextra record. Both lead to the same two messages in the first test.
        items.add({{2, "Old frames"}, {32, "D"}, {33, "000000000007777"}});
        items.add({{2, "Discontinued lens"}, {33, "000000000008888"}});
        extras.add({{1, "000000000007777"}, {57, "7777"}});
        extras.add({{1, "000000000008888"}, {29, "N"}, {57, "8888"}});
        labourers.add({{1, "00007"}, {2, "Dr. Patel"}});
        labourers.add({{1, "00012"}, {2, "Dr. Wong"}});
        for (AddTable* t : {&procedures, &diagnoses, &items, &extras, &labourers})
            t->CloseFiles();
        // The kit has to be ended here, because charges() and heads() start it again with INTISAM.
        CLISAM();
        test_handOverSuite(work_.path(), work_.path(),
                           {{"ar", work_.path() / "ar"}, {"inv", work_.path() / "inv"}});
        // The inputs' calendar and search buttons find their pictures from the work folder.
        test_installResourcePictures(work_.path());
        // The current folder belongs to the whole process. TearDown goes back to this one, so that
        // the next test does not inherit a folder that is gone once work_ is destroyed.
        previous_ = fs::current_path();
        fs::current_path(work_.path());
    }
    void TearDown() override {
        fs::current_path(previous_);
        test_clearHandOver();
    }
    std::string dir(const char* module) const { return (work_.path() / module).string() + "/"; }

    // The patient's charge lines in key order, and the head's line count (-1 without a head).
    std::vector<StoredCharge> charges(const std::string& patient, int* lineCount = nullptr) {
        INTISAM(12, 12, 4);
        std::vector<StoredCharge> out;
        CInvCharge c;
        CInvChargeHead h;
        // EXPECT and not ASSERT: a failing gtest ASSERT returns without a value, which compiles
        // only in a void function.
        EXPECT_TRUE(c.OpenFiles(dir("inv").c_str(), "01"));
        EXPECT_TRUE(h.OpenFiles(dir("inv").c_str(), "01"));
        // Key 18 is searched with the patient's number alone, and an address of 0 ends the walk.
        // The number has to be in its stored form of five digits: a session opened for "1" is read
        // back with "00001".
        for (long a = c.FindKey(18, patient.c_str()); a != 0; a = c.FindNextKey(18, patient.c_str())) {
            c.ReadRecord(1);
            out.push_back({a, c.GetField(CHG_ENTRY_TYPE), c.GetField(CHG_PROCEDURE),
                           c.GetField(CHG_DESCRIPTION), c.GetField(CHG_PRICE), c.GetField(CHG_PRODUCT_CODE),
                           c.GetField(CHG_DIAGNOSTIC_CODE), c.GetField(CHG_DISPLAY_ORDER),
                           c.GetField(CHG_SOURCE_FLAG), c.GetField(CHG_SOURCE_ID), c.GetField(CHG_DOCTOR),
                           c.GetField(CHG_STATUS)});
        }
        if (lineCount) {
            *lineCount = -1;
            // The search text is the patient, ACTIVE and one blank, as in "00001ACTIVE ". Without
            // a match -1 stays, so that a count of 0 still tells of a head.
            if (h.FindKey(21, (patient + "ACTIVE ").c_str()) != 0) {
                h.ReadRecord(1);
                *lineCount = h.GetFieldInt(CHH_LINE_COUNT);
            }
        }
        c.CloseFiles();
        h.CloseFiles();
        CLISAM();
        return out;
    }
    int heads(const std::string& patient) {
        INTISAM(12, 12, 4);
        CInvChargeHead h;
        EXPECT_TRUE(h.OpenFiles(dir("inv").c_str(), "01"));
        int n = 0;
        // Searches by the patient alone, without ACTIVE, so that a second head of the patient is
        // counted whatever its invoice text is.
        for (long a = h.FindKey(21, patient.c_str()); a != 0; a = h.FindNextKey(21, patient.c_str()))
            ++n;
        h.CloseFiles();
        CLISAM();
        return n;
    }

    TempFolder work_;
    fs::path previous_;
    ScriptedMessages messages_;
};

// One session takes all the cases in turn, so the test also shows what a refused charge leaves
// behind: no record and no used display order.
TEST_F(ChargesTest, TheChecksOfEachEntryTypeAndWhatIsStored) {
    struct Case {
        const char* name;
        // The type asked for: 0 item, 1 remark, 2 procedure, 3 MSP. The stored type can differ
        // from it.
        int type;
        std::vector<std::pair<int, std::string>> fields;
        // Compared in order; a barred item gives two, the reason first and then "Invalid Item".
        std::vector<std::string> messages;
        // nullptr marks a case that must be refused; the expected result of SaveCharge is derived
        // from it.
        const char* storedType; // when saved
    };
    const std::string inactive = "This item has been flagged as inactive and cannot be sold";
    const Case cases[] = {
        {"procedure 92", 2, {{CHG_PROCEDURE, "92"}, {CHG_PRODUCT_CODE, "0000001"}}, {}, "2"},
        {"unknown procedure",
         2,
         {{CHG_PROCEDURE, "99"}, {CHG_PRODUCT_CODE, "0000001"}},
         {"Invalid Procedure"},
         nullptr},
        {"MSP without a diagnosis",
         3,
         {{CHG_PROCEDURE, "93"}, {CHG_DIAGNOSTIC_CODE, "X"}, {CHG_PRODUCT_CODE, "0000001"}},
         {"Invalid Diagnostic Code"},
         nullptr},
        {"M procedure saved as a procedure",
         2,
         {{CHG_PROCEDURE, "93"}, {CHG_PRODUCT_CODE, "0000001"}},
         {},
         "3"},
        {"MSP of a plain procedure",
         3,
         {{CHG_PROCEDURE, "92"}, {CHG_DIAGNOSTIC_CODE, "H521"}, {CHG_PRODUCT_CODE, "1"}},
         {},
         "2"},
        {"unknown item",
         0,
         {{CHG_ITEM, "9999"}, {CHG_QUANTITY, "1"}, {CHG_PRODUCT_CODE, "1"}},
         {"Invalid Item"},
         nullptr},
        {"discontinued item",
         0,
         {{CHG_ITEM, "7777"}, {CHG_QUANTITY, "1"}, {CHG_PRODUCT_CODE, "1"}},
         {inactive, "Invalid Item"},
         nullptr},
        {"inactive item",
         0,
         {{CHG_ITEM, "8888"}, {CHG_QUANTITY, "1"}, {CHG_PRODUCT_CODE, "1"}},
         {inactive, "Invalid Item"},
         nullptr},
        {"no quantity",
         0,
         {{CHG_ITEM, "1234"}, {CHG_QUANTITY, "0"}, {CHG_PRODUCT_CODE, "1"}},
         {"Quantity is required"},
         nullptr},
        {"unknown product code",
         0,
         {{CHG_ITEM, "1234"}, {CHG_QUANTITY, "2"}, {CHG_PRODUCT_CODE, "0000009"}},
         {"Invalid Product Code"},
         nullptr},
        {"item", 0, {{CHG_ITEM, "000000000001234"}, {CHG_QUANTITY, "2"}, {CHG_PRODUCT_CODE, "1"}}, {}, "0"},
        {"remark", 1, {{CHG_DESCRIPTION, "Patient prefers mornings"}}, {}, "1"},
    };
    CChargeSession session;
    ASSERT_TRUE(session.Open({"1", "00007", 'C', "E000001", "", "0310C6"}));
    EXPECT_EQ(session.lineCounter(), 0) << "a new head";
    std::vector<std::string> saved;
    for (const Case& c : cases) {
        // The session has one charge record for all the cases. Without clearing it, the item or
        // quantity of an earlier case would still be set in the next one.
        session.charge().ClearFields();
        for (const auto& [field, text] : c.fields)
            session.charge().SetField(field, text.c_str());
        std::vector<std::string> messages;
        EXPECT_EQ(session.SaveCharge(c.type, true, &messages), c.storedType != nullptr) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        if (c.storedType)
            saved.push_back(c.storedType);
    }
    // Five of the twelve cases have a stored type; the seven refused ones leave the counter alone.
    EXPECT_EQ(session.lineCounter(), 5);
    session.Close();
    int lineCount = 0;
    const std::vector<StoredCharge> stored = charges("00001", &lineCount);
    EXPECT_EQ(lineCount, 5);
    ASSERT_EQ(stored.size(), saved.size());
    // The display order equals the position among the saved charges, not among the cases: the M
    // procedure is the fourth case but has order 1.
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].type, saved[i]) << i;
        EXPECT_EQ(stored[i].order, std::to_string(i)) << i;
        EXPECT_EQ(stored[i].source, "C");
        EXPECT_EQ(stored[i].sourceId, "E000001");
        EXPECT_EQ(stored[i].doctor, "00007");
        EXPECT_EQ(stored[i].status, "I");
    }
    EXPECT_EQ(stored[0].procedure, "000000092") << "looked up and stored as 000000092";
    EXPECT_EQ(heads("00001"), 1);
}

// Begins with a head whose counter stands at 4 and saves three rows, which take the orders 4, 5
// and 6 and leave the counter at 7.
TEST_F(ChargesTest, QuickRowsTakeTheNextDisplayOrders) {
    {
        CChargeSession session;
        ASSERT_TRUE(session.Open({"00002", "00007", 'E', "", "", ""}));
        // The orders expected below start at 4 only if this value outlives the session, which ends
        // with the block.
        session.head().lineCounter = 4;
    }
    // Set before opQuickAddCharge is called, because that call returns only after the window has
    // closed.
    onModal<CEnterChargesDlg>([](CEnterChargesDlg* d) {
        d->quickInput(0, 0)->SetValue("92");
        EXPECT_EQ(d->quickDescription(0, 0)->text(), "Contact lens fitting");
        d->quickInput(1, 0)->SetValue("93");
        d->quickInput(1, 1)->SetValue("Z99");
        EXPECT_EQ(d->quickDescription(1, 1)->text(), "") << "an unknown code shows nothing";
        // Row 2 stays empty. It gives no charge and uses no display order, so this row gets 6,
        // right after the 5 of row 1.
        d->quickInput(3, 0)->SetValue("1");
        // Row 1 still holds the unknown code, and that stops the whole window: the valid row 0 is
        // not saved yet, or it would turn up twice in the charges below.
        d->accept();
        ASSERT_FALSE(CBalloonMsgWnd::live().empty());
        EXPECT_EQ(CBalloonMsgWnd::live().back()->text(), "Invalid Diagnostic Code");
        EXPECT_EQ(CBalloonMsgWnd::live().back()->title(), "Invalid");
        EXPECT_TRUE(d->isVisible());
        d->quickInput(1, 1)->SetValue("H521");
        EXPECT_EQ(d->quickDescription(1, 1)->text(), "Myopia");
        d->accept();
    });
    EXPECT_EQ(opQuickAddCharge("00002", "00012", 'X', "S1", "D0001", "0311C6"), 1);
    int lineCount = 0;
    const std::vector<StoredCharge> stored = charges("00002", &lineCount);
    EXPECT_EQ(lineCount, 7);
    ASSERT_EQ(stored.size(), 3u);
    struct Expected {
        const char *order, *type, *procedure, *description, *price, *diagnostic;
    };
    // D0001 comes from the call and fills the rows whose diagnosis was left empty, while row 1
    // keeps the H521 typed into it. Row 1 is of type 3 because of the M in procedure 93.
    const Expected expected[] = {{"4", "2", "000000092", "Contact lens fitting", "85.00", "D0001"},
                                 {"5", "3", "000000093", "MSP eye exam", "45.00", "H521"},
                                 {"6", "2", "000000001", "Eye exam", "", "D0001"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].order, expected[i].order) << i;
        EXPECT_EQ(stored[i].type, expected[i].type) << i;
        EXPECT_EQ(stored[i].procedure, expected[i].procedure) << i;
        EXPECT_EQ(stored[i].description, expected[i].description) << i;
        EXPECT_EQ(stored[i].price, expected[i].price) << i;
        EXPECT_EQ(stored[i].diagnostic, expected[i].diagnostic) << i;
        EXPECT_EQ(stored[i].source, "E") << "any letter but C";
        EXPECT_EQ(stored[i].doctor, "00012");
    }
}

// Adds a charge through the window, then opens the same charge by its address and changes it.
TEST_F(ChargesTest, TheFullEntryWindowLooksUpAndSaves) {
    onModal<CEnterChargesDlg>([this](CEnterChargesDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Optometry - Enter Charges");
        // For a new charge the type is fixed at 2, so the procedure input shows and the item input
        // is hidden.
        EXPECT_FALSE(d->entryType()->isEnabled());
        EXPECT_STREQ(d->entryType()->GetValue(), "2");
        EXPECT_FALSE(d->input(CHG_PROCEDURE)->isHidden());
        EXPECT_TRUE(d->input(CHG_ITEM)->isHidden());
        // The two doctors are those added in SetUp. The list shows 00007 as 7, but the combo's
        // value keeps all five digits.
        ASSERT_EQ(d->doctorCombo()->count(), 2);
        EXPECT_EQ(d->doctorCombo()->itemDisplayText(0), " 7 - Dr. Patel");
        EXPECT_STREQ(d->doctorCombo()->GetValue(), "00012") << "the caller's doctor";
        // Typed first to tell two look-ups apart: the unknown procedure 99 leaves this text alone,
        // the known 92 replaces it.
        d->input(CHG_DESCRIPTION)->SetValue("typed");
        d->input(CHG_PROCEDURE)->SetValue("99");
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Invalid Procedure"});
        EXPECT_EQ(d->input(CHG_DESCRIPTION)->GetValueStr(), "typed") << "kept for an unknown code";
        d->input(CHG_PROCEDURE)->SetValue("92");
        EXPECT_EQ(d->input(CHG_DESCRIPTION)->GetValueStr(), "Contact lens fitting");
        d->input(CHG_REFERRING_DOCTOR)->SetValue("1");
        EXPECT_EQ(d->description(CHG_REFERRING_DOCTOR)->text(), "Smith, Jane");
        d->input(CHG_NOTE)->SetValue("Left eye");
        d->accept();
    });
    // Address 0 asks for a new charge; the result is the address under which it was stored, and
    // the second call below passes it back in.
    const int address = opEditCharge("00003", "00012", 'C', "E000009", 0, "");
    ASSERT_GT(address, 0);
    std::vector<StoredCharge> stored = charges("00003");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].address, address);
    EXPECT_EQ(stored[0].description, "Contact lens fitting");
    EXPECT_EQ(stored[0].product, "0000001");

    // An existing charge keeps its type; MSP is offered with it.
    onModal<CEnterChargesDlg>([](CEnterChargesDlg* d) {
        EXPECT_EQ(d->entryType()->count(), 4);
        EXPECT_EQ(d->input(CHG_PROCEDURE)->GetValueStr(), "000000092");
        d->input(CHG_DESCRIPTION)->SetValue("Refitting");
        d->accept();
    });
    // The same address and still a single record: the charge is rewritten in place, not added
    // again.
    EXPECT_EQ(opEditCharge("00003", "00012", 'C', "E000009", address, ""), address);
    stored = charges("00003");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].description, "Refitting");
}

TEST_F(ChargesTest, AnotherUserHoldingThePatientsHeadIsTold) {
    long head = 0;
    {
        // Open adds the head, which gives the test a record to lock. The block ends the session
        // before LockHolder takes that record.
        CChargeSession session;
        ASSERT_TRUE(session.Open({"00004", "00007", 'E', "", "", ""}));
        head = session.head().GetRecordAddress();
    }
    LockHolder other(QORKIT, dir("inv") + "invchargeHead.01", head);
    ASSERT_TRUE(other.locked());
    // Both calls give up with -1 and one message each. No onModal step is set, so neither may get
    // as far as opening its window.
    EXPECT_EQ(opEditCharge("00004", "00007", 'E', "", 0, ""), -1);
    EXPECT_EQ(opQuickAddCharge("00004", "00007", 'E', "", "", ""), -1);
    EXPECT_EQ(messages_.texts(),
              (std::vector<std::string>{"Another user is processing charges for this patient",
                                        "Another user is processing charges for this patient"}));
    EXPECT_TRUE(charges("00004").empty());
}

// Another program adds the new patient's head between this one's look-up and its add: this one
// takes that head instead of ending, and the patient keeps one head.
class RacedSession : public CChargeSession {
public:
    explicit RacedSession(std::string folder) : folder_(std::move(folder)) {}
    bool raced = false;

protected:
    void beforeHeadAdded() override {
        // Opens the head file a second time, under file numbers of its own, while the session is
        // in the middle of Open. If that fails, the ASSERT returns with raced still false, which
        // the test then reports.
        CQOR_CtreeDB other;
        other.SetFile(420, "invchargeHead");
        other.SetFieldTable(&kInvChargeHeadRecord);
        other.AddKey(421, &kInvChargeHeadRecord.keys[1], "Charges Customer+Invoice Key");
        ASSERT_TRUE(other.OpenFiles(folder_.c_str(), "01"));
        other.ClearFields();
        other.SetField(CHH_CUSTOMER, "00005");
        other.SetField(CHH_INVOICE, "ACTIVE");
        // Tells this head from one the session adds itself, whose count would be 0.
        other.SetField(CHH_LINE_COUNT, "3");
        raced = other.WriteRecord(true);
        other.CloseFiles();
    }

private:
    std::string folder_;
};

TEST_F(ChargesTest, AHeadAnotherProgramAddedFirstIsTaken) {
    {
        RacedSession session(dir("inv"));
        ASSERT_TRUE(session.Open({"00005", "00007", 'E', "", "", ""}));
        EXPECT_TRUE(session.raced);
        EXPECT_EQ(session.lineCounter(), 3) << "the other program's head";
    }
    // The session's own attempt to add must not have left a second record behind.
    EXPECT_EQ(heads("00005"), 1);
    EXPECT_TRUE(messages_.texts().empty()) << messages_.texts().front();
}

// The reference files: created when missing, or ending the program on another record length.
TEST(ChargeFilesDeathTest, ReferenceFilesCreatedOrChecked) {
    // In this style gtest starts the test program anew for each EXPECT_EXIT and repeats the test
    // up to that point, so the child process makes its own folder and files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        TempFolder folder;
        INTISAM(12, 12, 4);
        MKN_SETUP(folder.dir().c_str(), "01");
        for (OtherFileId f : {OtherArProcedure, OtherArDiagnose, OtherInvLabourer}) {
            chargeRef_open(f);
            otherFile_close(f);
        }
        for (const char* name : {"arprocedure.01", "arprocedure_id.01", "ardiagnose.01", "invlabourer_id.01"})
            EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
        // Unlike the three files above, arrefdoc is not created when it is absent: opening it ends
        // the program with code 1 and names the file.
        EXPECT_EXIT(chargeRef_open(OtherArRefDoc), ::testing::ExitedWithCode(1), "arrefdoc");
        CLISAM();
    }
    struct Case {
        OtherFileId file;
        const char* stem;
        int length;
        // A regular expression, hence the escaped brackets. The first number is the length the
        // file was made with, the second the expected one, such as 127 against 126.
        const char* message;
    };
    const Case cases[] = {
        {OtherArProcedure, "arprocedure", 127, "Procedure record Size is Incorrect \\(127\\)\\(126\\)"},
        {OtherArDiagnose, "ardiagnose", 91, "AR Diagnose record Size is Incorrect \\(91\\)\\(90\\)"},
        {OtherArRefDoc, "arrefdoc", 383, "RefDoc record Size is Incorrect \\(383\\)\\(382\\)"},
        {OtherInvLabourer, "invlabourer", 322, "INV Labourer record Size is Incorrect \\(322\\)\\(321\\)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        INTISAM(12, 12, 4);
        ASSERT_EQ(CREDAT(450, folder.file(std::string(c.stem) + ".01").c_str(), c.length, 4096, 3), 0);
        ASSERT_EQ(CREIDX(451, folder.file(std::string(c.stem) + "_id.01").c_str(), 9, 0, 0, 0, 4096, 3), 0);
        // Both files are closed again so that chargeRef_open can open them under its own numbers.
        CLSFIL(450, 3);
        CLSFIL(451, 3);
        MKN_SETUP(folder.dir().c_str(), "01");
        EXPECT_EXIT(chargeRef_open(c.file), ::testing::ExitedWithCode(1), c.message) << c.stem;
        CLISAM();
    }
}

} // namespace
