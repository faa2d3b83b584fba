/*
 * Opens the alternate items dialog on a small inventory client and checks its rows, the refusal to
 * accept without a selection, and the item number that _showItemAlternates returns. The fixture
 * creates the data files and the control file that leads to them; each test step is queued before
 * the call, because the dialog is modal. Messages go to a scripted handler, so they do not block
 * the dialog.
 */
#include "datapath.h"
#include "isam.h"
#include "itemalternatesdlg.h"
#include "otherfiles.h"
#include "payrollfixture.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

class ItemAlternatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(work_.path());
        fs::create_directory(work_.path() / "inv");
        // The kit is started before the client is created, since creating it writes indexed files.
        INTISAM(12, 12, 4);
        otherFixture_createClient(work_.path() / "inv", "01");
        // Both modules point at the same folder, as the client's inventory and vendor files are
        // created there together.
        std::ofstream(work_.file("qor.ctl")) << "inv=" << (work_.path() / "inv").string() << "/\nap="
                                             << (work_.path() / "inv").string() << "/"
                                             << "\nwinbasepath=" << work_.path().string() << "\n";
        setenv("QORCTLFILE", work_.file("qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORUSER", "clerk", 1);
        setenv("QORINVCL", "01", 1);
        setenv("QORAPCL", "01", 1);
    }
    void TearDown() override {
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORUSER", "QORINVCL", "QORAPCL"})
            unsetenv(name);
        fs::current_path(previous_);
    }
    static void onDialog(std::function<void(CItemAlternatesDlg*)> step) {
        // Fires inside the dialog's event loop, so the step can work on the open dialog while
        // _showItemAlternates is still waiting.
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<CItemAlternatesDlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no Alternate Items dialog";
                return;
            }
            step(dialog);
        });
    }
    TempFolder work_;
    fs::path previous_;
    ScriptedMessages messages_;
};

TEST_F(ItemAlternatesTest, TheGroupsItemsWithTheirFacts) {
    onDialog([](CItemAlternatesDlg* dialog) {
        CReportCtrl* list = dialog->list();
        ASSERT_EQ(list->GetRowCount(), 3);
        EXPECT_EQ(list->GetItemText(0, 1), "Copy paper, letter");
        EXPECT_EQ(list->GetCellValue(0, 3), "36") << "on hand less committed";
        EXPECT_EQ(list->GetCellValue(0, 5), "10    - Prairie Paper Co.");
        EXPECT_EQ(list->GetCellValue(1, 3), "-1") << "no floor at 0";
        EXPECT_EQ(list->GetCellValue(1, 5), "") << "no vendor";
        // An item of the group that has no record keeps its row and is marked instead of being
        // left out.
        EXPECT_EQ(list->GetItemText(2, 1), "-- Not Found --");
        // Without a selection accept() shows a message and leaves the dialog open, so the same
        // step can select a row and try again.
        dialog->accept(); // nothing selected
        EXPECT_TRUE(dialog->isVisible());
        list->SetRowState(0, RPT_SELECT | RPT_FOCUS);
        dialog->accept();
    });
    EXPECT_STREQ(_showItemAlternates("000000000001234"), "000000000001234");
    // Two accept() calls ran but there is one message, so the second one, with row 0 selected,
    // passed without complaint.
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Please select an Item");
    EXPECT_EQ(messages_.shown()[0].caption, "Item");
    onDialog([](CItemAlternatesDlg* dialog) { dialog->reject(); });
    EXPECT_STREQ(_showItemAlternates("000000000001234"), "000000000000000");
}

} // namespace
