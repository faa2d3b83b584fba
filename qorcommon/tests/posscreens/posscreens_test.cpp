// Pictures of the notes list and the charge window, for a person to look at (under the xvfb
// fixture only).
#include "chargefiles.h"
#include "datapath.h"
#include "enterchargesdlg.h"
#include "handover.h"
#include "input.h"
#include "isam.h"
#include "notefile.h"
#include "notesdlg.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "postest.h"
#include "qorcommon.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PosScreens, NotesListAndChargeWindow) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder work;
    ScriptedMessages messages;
    // Both modules need the files of client 01 in place before any records are added to them.
    for (const char* f : {"ar", "inv"}) {
        fs::create_directories(work.path() / f);
        otherFixture_createClient(work.path() / f, "01");
    }
    INTISAM(12, 12, 4);
    MKN_SETUP((work.path() / "ar").c_str(), "01");
    note_openFiles(2);
    struct Note {
        const char* stamp;
        const char* text;
    };
    // Stamps are year, month, day, hour, minute and second run together: 20260312101500 is 12
    // March 2026 at 10:15:00.
    for (const Note& n : {Note{"20260312101500", "Called about the new frames.\nWill come in on Friday."},
                          Note{"20260314143000", "Prefers morning appointments."},
                          Note{"20260315091000", "Paid the balance by card.\nReceipt e-mailed."}}) {
        note_clearFields();
        note_setField(NOTE_TYPE, "C");
        // Stored padded with zeros, while the window below is asked for plain 123.
        note_setField(NOTE_IDENTIFIER, "000000000000123");
        note_setField(NOTE_CREATED_USER, "clerk");
        note_setField(NOTE_CREATED_STAMP, n.stamp);
        note_setField(NOTE_DATA, n.text);
        note_writeRecord(true);
    }
    note_closeFiles();
    // The keys take the numbers right after the file number, so 300 and 340 leave room between the
    // two tables.
    AddTable procedures(300, "arprocedure", kArProcedureRecord);
    ASSERT_TRUE(procedures.OpenFiles((work.path() / "ar").string().c_str(), "01"));
    procedures.add({{1, "000000092"}, {2, "Contact lens fitting"}, {5, "85.00"}, {7, "0000001"}});
    procedures.CloseFiles();
    AddTable labourers(340, "invlabourer", kInvLabourerRecord);
    ASSERT_TRUE(labourers.OpenFiles((work.path() / "inv").string().c_str(), "01"));
    labourers.add({{1, "00007"}, {2, "Dr. Patel"}});
    labourers.CloseFiles();
    // The kit is stopped once the records are written, so neither window opens with the test's own
    // kit still running.
    CLISAM();
    test_handOverSuite(work.path(), work.path(), {{"ar", work.path() / "ar"}, {"inv", work.path() / "inv"}});
    test_installResourcePictures(work.path());
    const fs::path previous = fs::current_path();
    // The pictures were installed under the work folder, which is made the current directory while
    // the windows are up. The old one is put back at the end, before the folder is removed.
    fs::current_path(work.path());

    std::string notesShot, chargeShot;
    // The step is queued ahead of cmbNotes, which does not return until the step rejects the
    // window. The charge window below works the same way.
    onModal<CNotesDlg>([&notesShot](CNotesDlg* d) {
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        // Exposure only means that the window is on screen; the pause gives it time to finish
        // painting before the picture is taken.
        QTest::qWait(400);
        notesShot = testScreenshot(d, "qorcommon-notes");
        d->reject();
    });
    cmbNotes(2, "123", 'C', 0);
    onModal<CEnterChargesDlg>([&chargeShot](CEnterChargesDlg* d) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        // Typing 92 refers to the procedure stored above as 000000092.
        d->input(CHG_PROCEDURE)->SetValue("92");
        d->input(CHG_NOTE)->SetValue("Left eye only");
        QTest::qWait(400);
        chargeShot = testScreenshot(d, "qorcommon-charges");
        d->reject();
    });
    opEditCharge("00001", "00007", 'E', "E000001", 0, "");
    EXPECT_FALSE(notesShot.empty());
    EXPECT_FALSE(chargeShot.empty());
    test_clearHandOver();
    fs::current_path(previous);
}
