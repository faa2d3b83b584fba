/*
 * Checks that a printer list is filled from a control file and a Windows printer list, that stored
 * slot numbers become selections, and that a saved file lands in the session's queue folder. SetUp
 * points the data path, the session and PATH at a temporary folder before a combo loads, and
 * TearDown puts the session and PATH back. The expected entries are the names written by SetUp
 * plus the combo's own bracketed ones.
 */
#include "datapath.h"
#include "printercombo.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "windowhelpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PrinterComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_session;
        savedPath_ = getenv("PATH") ? getenv("PATH") : "";
        std::filesystem::create_directories(folder_.path() / "bin");
        // The bin folder is empty, so programs looked up through PATH are not found, whatever the
        // machine has installed.
        setenv("PATH", folder_.file("bin").c_str(), 1);
        MKN_SETUP(folder_.dir().c_str(), "01");
        g_session.remoteQueue = folder_.file("queue");
        g_session.ccVersion = 1.08;
        g_session.sessionState = 0;
        std::filesystem::create_directories(folder_.path() / "queue");
        folder_.write("queue/printer.info", "HP LaserJet\nBrother\n");
        // Queues come first and their display names after the blank lines, paired by position: lp1
        // is the second queue and "Cheques" the second name. The name "not used" keeps lp2 out of
        // the list.
        std::string control = "v1\nlp0\nlp1\nlp2\n\n\n\n\n\n\nOffice Laser\nCheques\nnot used\n";
        folder_.write("qorctl.01", control);
    }
    void TearDown() override {
        g_session = saved_;
        setenv("PATH", savedPath_.c_str(), 1);
    }
    std::vector<std::string> items(const CPrinterCombo& combo) const {
        std::vector<std::string> out;
        for (int i = 0; i < combo.count(); ++i)
            out.push_back(combo.itemText(i).toStdString());
        return out;
    }

    TempFolder folder_;
    SessionEnvironment saved_;
    std::string savedPath_;
    ScriptedMessages messages_;
};

TEST_F(PrinterComboTest, FillsAndSelectsByStoredSlots) {
    CPrinterCombo combo;
    combo.SetToggle(true);
    QSignalSpy changed(&combo, &CPrinterCombo::destinationChanged);
    combo.LoadForModule(4, "Unix", 2);
    EXPECT_EQ(items(combo), (std::vector<std::string>{"Office Laser", "Cheques", "<E-Mail>",
                                                      "<E-Mail with Desktop Program>", "<Local>", "<PDF>",
                                                      "<Load Windows Printers>"}));
    EXPECT_EQ(combo.currentText().toStdString(), "Cheques");
    EXPECT_EQ(combo.selectedDestination(), "lp1");
    EXPECT_EQ(combo.destinations().moduleKey, "inv");
    EXPECT_EQ(changed.count(), 1);

    // Negative slots stand for the bracketed entries: -1 is PDF, -2 e-mail and -4 Local.
    // GetSelectedSlot(1) gives the stored number back, GetSelectedSlot(0) the position in the
    // list.
    combo.SelectSlot(-1);
    EXPECT_EQ(combo.selectedDestination(), "<PDF>") << "a stored screen choice";
    combo.SelectSlot(-2);
    EXPECT_TRUE(combo.emailSelected());
    combo.SelectSlot(-4);
    EXPECT_EQ(combo.GetSelectedSlot(1), -4);
    EXPECT_EQ(combo.GetSelectedSlot(0), combo.destinations().pseudoIndex[PseudoLocal]);
    EXPECT_EQ(combo.IsPseudoDestination(combo.GetSelectedSlot(0)), 1);
    EXPECT_EQ(combo.PseudoDestinationIndex(1), -1);
}

TEST_F(PrinterComboTest, TheToggleSwitchesBetweenThePrinterLists) {
    CPrinterCombo combo;
    combo.SetToggle(true);
    combo.LoadForModule(5, "Unix", 1);
    combo.setCurrentIndex(combo.findText("<Load Windows Printers>"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it.
    emit combo.activated(combo.currentIndex());
    EXPECT_TRUE(combo.destinations().windowsPrinters);
    EXPECT_EQ(items(combo), (std::vector<std::string>{"HP LaserJet", "Brother", "<Load Linux Printers>"}));
    EXPECT_EQ(combo.destinations().moduleKey, "pay");

    combo.setCurrentIndex(combo.findText("<Load Linux Printers>"));
    emit combo.activated(combo.currentIndex());
    EXPECT_FALSE(combo.destinations().windowsPrinters);
    EXPECT_EQ(items(combo).front(), "Office Laser");
    EXPECT_EQ(combo.GetSelectedSlot(1), -1) << "slot 0 selects nothing";
}

TEST_F(PrinterComboTest, SaveTargets) {
    EXPECT_EQ(std::string(file_saveDialog("t4.xml", "xml", "Save T4", "", nullptr)),
              folder_.file("queue") + "/t4.xml");
    EXPECT_EQ(file_dialogNameFilters("", "xml"), QStringList{"xml Files (*.xml)"});
    // The piped text alternates descriptions and patterns; only the descriptions become name
    // filters.
    EXPECT_EQ(file_dialogNameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"),
              (QStringList{"Text Files (*.txt)", "All Files (*.*)"}));
}

} // namespace
