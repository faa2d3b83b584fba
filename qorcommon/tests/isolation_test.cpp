// The library as a program sees it: the program's own session, data path and kit beside the
// library's, which reads its session afresh at each call.
#include "bindservices.h"
#include "qorcommon.h"

#include "datapath.h"
#include "isam.h"
#include "qorservices.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A printer table: three bytes skipped (a line of two), then per block of nine slots their destinations and
// their display texts.
void writePrinterTable(const std::string& file, const char* name) {
    std::ofstream out(file);
    out << "01\n";
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 9; ++i)
            out << (block == 0 && i == 0 ? "lp1" : "") << "\n";
        for (int i = 0; i < 9; ++i)
            out << (block == 0 && i == 0 ? name : "") << "\n";
    }
}

// The texts of the shown "Print" dialog's list, then the step that closes it.
void onPrintDialog(std::vector<std::string>* listed, std::function<void(QDialog*)> close) {
    QTimer::singleShot(0, [listed, close] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != "Print") {
            ADD_FAILURE() << "no Print dialog shown";
            if (dialog)
                dialog->reject();
            return;
        }
        if (auto* combo = dialog->findChild<QComboBox*>("5044"))
            for (int i = 0; i < combo->count(); ++i)
                listed->push_back(combo->itemText(i).toStdString());
        close(dialog);
    });
}

bool lists(const std::vector<std::string>& listed, const std::string& name) {
    return std::find(listed.begin(), listed.end(), name) != listed.end();
}

class IsolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::filesystem::current_path();
        const std::string folder = temp_.path().string();
        std::filesystem::current_path(folder);
        std::filesystem::create_directory(folder + "/inv");
        writePrinterTable(folder + "/inv/qorctl.07", "Front Desk");
        writePrinterTable(folder + "/inv/qorctl.08", "Back Office");
        std::ofstream(folder + "/qor.ctl") << "inv=" << folder << "/inv\nwinbasepath=" << folder << "\n";
        setenv("QORCTLFILE", (folder + "/qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORUSER", "clerk", 1);
    }
    void TearDown() override {
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORUSER", "QORINVCL"})
            unsetenv(name);
        std::filesystem::current_path(before_);
    }

    TempFolder temp_;
    std::filesystem::path before_;
};

} // namespace

TEST_F(IsolationTest, TheProgramsSessionAndKitSurviveThePrinterPick) {
    MKN_SETUP("A", "01");
    g_session = SessionEnvironment{};
    g_session.user = "program";
    ASSERT_EQ(INTISAM(8, 8, 4), 0);

    setenv("QORINVCL", "07", 1);
    std::vector<std::string> first;
    onPrintDialog(&first, [](QDialog* d) { d->reject(); });
    EXPECT_EQ(_qorGetPrinter(4, 1), nullptr);
    EXPECT_TRUE(lists(first, "Front Desk"));

    EXPECT_EQ(db_dataDirectory(), "A/");
    EXPECT_EQ(db_client(), "01");
    EXPECT_EQ(g_session.user, "program");
    EXPECT_EQ(g_session.invClient, "");
    EXPECT_EQ(INTISAM(8, 8, 4), ISAM_ERR_RUNNING) << "the program's kit is still running";

    // The client the program puts into its environment just before the call is the one used.
    setenv("QORINVCL", "08", 1);
    std::vector<std::string> second;
    onPrintDialog(&second, [](QDialog* d) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    const QorPrinterChoice* chosen = _qorGetPrinter(9, 1);
    EXPECT_TRUE(lists(second, "Back Office"));
    EXPECT_FALSE(lists(second, "Front Desk"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->displayName, "Back Office");
    EXPECT_STREQ(chosen->destination, "lp1");
    EXPECT_STREQ(chosen->moduleCode, "inv");
    EXPECT_EQ(chosen->slot, 1);
    EXPECT_EQ(db_dataDirectory(), "A/");
    CLISAM();
}

TEST_F(IsolationTest, BindingPointsTheProgramsServicesAtTheExports) {
    const QorServices previous = qor_setServices(QorServices{});
    qorcommon_bindServices();
    EXPECT_EQ(qor_services().calendarShow, &_qorcalendar_show);
    EXPECT_EQ(qor_services().calendarSetDate, &_qorcalendar_setDate);
    qor_setServices(previous);
}
