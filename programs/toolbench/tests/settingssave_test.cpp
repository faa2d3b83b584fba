// The window's close and Set TD1 Amounts, each one user action: killed at any write, or refused by
// one file, they leave every setting and every employee all old or all new.
#include "toolbenchfixture.h"

#include "codetablepages.h"
#include "companypages.h"
#include "companysettings.h"
#include "datapath.h"
#include "killtest.h"
#include "paymast.h"
#include "printercombo.h"
#include "reportctrl.h"
#include "settingsstore.h"
#include "toolpages.h"

#include <map>

namespace {

class SettingsSave : public Toolbench {
protected:
    // What a kit program finds once it has opened the folder (and so recovered it): the settings
    // files of the pages, the store's setting and the kit's check of the store.
    std::map<std::string, std::string> settings() {
        std::map<std::string, std::string> found;
        const std::string check = std::string(QORKIT) + " check " + payFile("paysettings.01") + " " +
                                  payFile("paysettings_idx.01") + " 2>&1";
        found["check"] = test_commandOutput(check);
        MKN_SETUP((pay.string() + "/").c_str(), "01");
        CSettingsStore store;
        store.Open(5);
        found["ShowPPStart"] = store.GetValue(5, "STUBS", "", "ShowPPStart", "(none)");
        store.Close();
        CLISAM();
        for (const char* name : {"payname.01", "paydept.01", "paydepinfo.01", "pyt619.01"})
            found[name] = fs::exists(pay / name) ? tmp.read("pay/" + std::string(name)) : "(none)";
        return found;
    }

    // The TD1 amounts of every employee, the kit's check of the employee master with its keys.
    std::map<std::string, std::string> amounts() {
        std::map<std::string, std::string> found;
        found["check"] = test_commandOutput(std::string(QORKIT) + " check " + payFile("paymast.01") + " " +
                                            payFile("payidx.01") + " " + payFile("paynidx.01") + " 2>&1");
        INTISAM(8, 8, 4);
        MKN_SETUP((pay.string() + "/").c_str(), "01");
        paymast_openOrCreate();
        char key[16] = {};
        for (long at = FRSKEY(PAYMAST_ACCOUNT_KEY, key); at != 0; at = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
            paymast_record().address = at;
            paymast_unpackFields(1);
            found[std::string(key, 5)] =
                std::string(paymast_field(EMP_TD1_FEDERAL)) + "/" + paymast_field(EMP_TD1_PROVINCIAL);
        }
        paymast_close();
        CLISAM();
        return found;
    }

    // Every page that saves at close changed: the company name, the cheque style and the stub
    // setting of the store, a department deleted, the bank format, the T4 transmitter file (new
    // for this client) and the main printer.
    void changeEveryPage() {
        start(Road::Suite);
        auto* general = static_cast<CGeneralSettingsPage*>(dialog->page("General Settings"));
        select("General Settings");
        type(general->input(0), "Acme Ltd");
        auto* cheques = static_cast<CChequeSettingsPage*>(dialog->page("Cheques"));
        cheques->list(CChequeSettingsPage::Style)->SetValue("22");
        cheques->list(CChequeSettingsPage::ShowPeriodStart)->SetValue("No");
        CReportCtrl* departments = dialog->departmentsPage()->list();
        departments->SetRowsState(RPT_ALL, RPT_DESELECT);
        departments->SetRowState(departments->GetRowCount() - 1, RPT_SELECT);
        messages.answer(AnswerYes);
        dialog->departmentsPage()->button(2)->click();
        dialog->autoDepositPage()->combo(1)->SetValue("CIBC");
        static_cast<CDefaultPrintersPage*>(dialog->page("Default Printers"))->mainPrinter()->SelectSlot(3);
    }

    void prepareFolder() {
        tmp.write("pay/paydept.01", "2\nOffice\nSales\n");
        tmp.write("pay/paydepinfo.01", "Royal\n");
        // The store made as the window makes it, so that every state below has it; the T4
        // transmitter file is left for the save to write.
        start(Road::Suite);
        closeDialog();
        CLISAM();
        fs::remove_all(tmp.path() / "gl");
        fs::remove(pay / "pyt619.01");
    }

    void restore(const fs::path& saved) {
        fs::remove_all(pay);
        fs::remove_all(tmp.path() / "gl");
        fs::copy(saved, pay, fs::copy_options::recursive);
    }
};

TEST_F(SettingsSave, ACloseKilledAtAnyWriteSavesEveryPageOrNone) {
    prepareFolder();
    const fs::path saved = tmp.path() / "pay.saved";
    fs::copy(pay, saved, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = settings();
    ASSERT_EQ(before.at("check"), "ok\n");
    std::vector<std::pair<long, std::map<std::string, std::string>>> states;
    ASSERT_EQ(test_killAtEveryWrite(
                  [&](long at) {
                      changeEveryPage();
                      isam_setCrashAt(at);
                      closeDialog();
                  },
                  [&](long at, bool) {
                      states.emplace_back(at, settings());
                      EXPECT_EQ(states.back().second.at("check"), "ok\n") << "killed at write " << at;
                      restore(saved);
                  }),
              "");
    const std::map<std::string, std::string> after = states.back().second;
    for (const auto& [name, value] : before)
        if (name != "check") {
            EXPECT_NE(after.at(name), value) << name << " saved by the close";
        }
    EXPECT_EQ(after.at("ShowPPStart"), "No");
    EXPECT_EQ(after.at("paydept.01"), "1\nOffice\n");
    for (const auto& [at, state] : states)
        EXPECT_TRUE(state == before || state == after)
            << "killed at write " << at << ": " << ::testing::PrintToString(state);
}

TEST_F(SettingsSave, AFileRefusedAtTheCommitLeavesEverySettingAsItWas) {
    prepareFolder();
    const std::map<std::string, std::string> before = settings();
    // The T4 transmitter file cannot take its place: a folder stands at its name.
    fs::create_directories(pay / "pyt619.01" / "in-the-way");
    changeEveryPage();
    messages.clear();
    closeDialog();
    ASSERT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.texts()[0].rfind("None of the settings were saved\n\nError Code : ", 0), 0u)
        << messages.texts()[0];
    EXPECT_NE(messages.texts()[0], "None of the settings were saved\n\nError Code : 0");
    fs::remove_all(pay / "pyt619.01");
    std::map<std::string, std::string> now = settings();
    now["pyt619.01"] = before.at("pyt619.01");
    EXPECT_EQ(now, before);
}

TEST_F(SettingsSave, SetTd1AmountsKilledAtAnyWriteChangesEveryActiveEmployeeOrNone) {
    const fs::path saved = tmp.path() / "pay.saved";
    fs::copy(pay, saved, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = amounts();
    ASSERT_EQ(before.at("check"), "ok\n");
    std::map<std::string, std::string> all = before;
    for (auto& [key, value] : all)
        if (key != "check")
            value = "15000/12000";
    long killed = 0;
    ASSERT_EQ(test_killAtEveryWrite(
                  [&](long at) {
                      start(Road::PayAlone);
                      auto* page = static_cast<CTd1AmountsPage*>(dialog->page("Set TD1 Amounts"));
                      page->federal()->SetValue("15000");
                      page->provincial()->SetValue("12000");
                      messages.answer(AnswerYes);
                      isam_setCrashAt(at);
                      page->applyButton()->click();
                  },
                  [&](long at, bool finished) {
                      killed += finished ? 0 : 1;
                      const std::map<std::string, std::string> now = amounts();
                      EXPECT_TRUE(now == all || (!finished && now == before))
                          << "killed at write " << at << ": " << ::testing::PrintToString(now);
                      restore(saved);
                  }),
              "");
    EXPECT_GT(killed, 3) << "kills met the writes";
}

} // namespace
