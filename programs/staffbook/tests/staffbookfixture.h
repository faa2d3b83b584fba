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

inline std::string loginName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    pclose(pipe);
    return out;
}

// The security file of the Windows base folder with one user and its payroll rights.
inline void writeSecurityFile(const fs::path& base, const std::string& user, const std::string& payFlags) {
    INTISAM(8, 8, 4);
    const std::string data = (base / "qorsecurity").string(), index = (base / "qorsecurity_user").string();
    ASSERT_EQ(CREDAT(0, data.c_str(), 2214, 8192, 3), 0);
    ASSERT_EQ(CREIDX(1, index.c_str(), 30, 0, 0, 0, 8192, 3), 0);
    std::string image(2214, ' ');
    image.replace(0, user.size(), user);
    image.replace(1226, payFlags.size(), payFlags);
    std::string key = user;
    key.resize(30, ' ');
    const long address = NEWREC(0);
    ASSERT_EQ(WRTREC(0, address, image.data()), 0);
    ASSERT_EQ(ADDKEY(1, key.data(), address, 0), 0);
    CLISAM();
}

enum class Road { Suite, PayAlone };

class Staffbook : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        fs::create_directories(win);
        fs::create_directories(tmp.path() / "resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save("resource/calendar.bmp", "BMP");
        picture.save("resource/find.bmp", "BMP");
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
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER", "QORCTLFILE", "QORGLCL",
                                 "QORFOCUSMENU", "QORUNIXPATH", "QORUSERID", "QORINVCL", "QORLINENO", "QORCE",
                                 "QORTEST_CHILD", "QORTEST_RECORD"})
            unsetenv(name);
        proc_setProgramFolder("");
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    void environment(Road road) {
        if (road == Road::PayAlone) {
            setenv("QORPAYALONE", "YES", 1);
            setenv("QORPAYCL", "01", 1);
            setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
            return;
        }
        const fs::path gl = tmp.path() / "gl";
        fs::create_directories(gl);
        INTISAM(4, 4, 4);
        CREDAT(40, (gl / "glmast.01").c_str(), 450, 8192, 3);
        CREIDX(41, (gl / "glidx.01").c_str(), 7, 0, 0, 0, 8192, 3);
        CLISAM();
        tmp.write("qor.ctl", "winbasepath=" + win.string() + "\npay=" + pay.string() + "\ngl=" + gl.string() +
                                 "\nserver=127.0.0.1\n");
        setenv("QORUSER", loginName().c_str(), 1);
        setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORGLCL", "01", 1);
        setenv("QORFOCUSMENU", "NO", 1);
        setenv("QORUNIXPATH", "/usr/data", 1);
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
        ASSERT_GT(at, 0);
        payytd_record().address = at;
        payytd_unpackFields(0);
        std::snprintf(payytd_field(YTD_GROSS), 20, "%s", gross.c_str());
        payytd_saveRecord(0);
    }

    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path win = tmp.path() / "win";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CEmployeesDlg> dialog;
};

