/*
 * Builds a throwaway payroll client in a temporary folder, makes that folder the current directory
 * and runs the real employees window on it. A test calls start, which prepares the hand-over for
 * the chosen road before the window is constructed. After that, setYtdGross reaches the year to
 * date record by key and saves it while the window stays up. TearDown then undoes what is
 * process-wide: hand-over, environment variables, program folder, session and current directory.
 */
#pragma once
// The employees window on a fixture client, on either road (payroll alone or the suite's).
#include "combobox.h"
#include "employeeid.h"
#include "employeelistctrl.h"
#include "employeesdlg.h"
#include "emplock.h"
#include "input.h"
#include "isam.h"
#include "notesedit.h"
#include "datapath.h"
#include "paymast.h"
#include "payytd.h"
#include "datetext.h"
#include "payratem.h"
#include "paycodefile.h"
#include "balloon.h"
#include "msgseam.h"
#include "handover.h"
#include "payrollfixture.h"
#include "process.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>


namespace fs = std::filesystem;



class Staffbook : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        fs::create_directories(win);
        test_installResourcePictures(tmp.path());
        payrollFixture_createClient(pay, "01");
        // A terminated employee 9, never listed.
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        paymast_openOrCreate();
        paymast_record().clearSlots();
        std::snprintf(paymast_field(EMP_NUMBER), 6, "00009");
        std::snprintf(paymast_field(EMP_NAME), 20, "Zed, Tom");
        std::snprintf(paymast_field(19), 8, "0105C6");
        paymast_saveRecord(1);
        paymast_close();
        CLISAM();
    }
    void TearDown() override {
        // The window goes first, so it is destroyed before CLISAM ends the file session it works
        // in.
        dialog.reset();
        test_clearHandOver();
        for (const char* name : {"QORLINENO", "QORCE", "QORTEST_CHILD", "QORTEST_RECORD"})
            unsetenv(name);
        proc_setProgramFolder("");
        CLISAM();
        g_session = SessionEnvironment{};
        // Leaves the temporary folder before tmp, destroyed later with the fixture, goes away.
        fs::current_path(old);
    }
    void environment(Road road) {
        if (road == Road::PayAlone) {
            test_handOverPayAlone(pay);
            return;
        }
        const fs::path gl = tmp.path() / "gl";
        fs::create_directories(gl);
        // The ledger files are created empty in a short ISAM session of their own, which ends
        // before the window starts.
        INTISAM(4, 4, 4);
        CREDAT(40, (gl / "glmast.01").c_str(), 450, 8192, 3);
        CREIDX(41, (gl / "glidx.01").c_str(), 7, 0, 0, 0, 8192, 3);
        CLISAM();
        test_handOverSuite(tmp.path(), win, {{"pay", pay}, {"gl", gl}});
    }
    CEmployeesDlg& start(Road road) {
        environment(road);
        dialog = std::make_unique<CEmployeesDlg>();
        dialog->show();
        return *dialog;
    }

    // Gross of the employee's year to date, through the program's own open files.
    void setYtdGross(const std::string& employee, const std::string& gross) {
        const long at = EQLKEY(11, employee.c_str());
        // A failed assertion returns from this helper only; the calling test runs on.
        ASSERT_GT(at, 0);
        payytd_record().address = at;
        payytd_unpackFields(0);
        std::snprintf(payytd_field(YTD_GROSS), 20, "%s", gross.c_str());
        payytd_saveRecord(0);
    }

    // Must stay ahead of pay and win, whose initialisers call tmp.path().
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path win = tmp.path() / "win";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CEmployeesDlg> dialog;
};

