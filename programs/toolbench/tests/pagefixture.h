#pragma once
// The settings program on a sample client, for the tests of one page: the client folder, the
// session's environment of either road and the program's window.

#include "isam.h"
#include "payrollfixture.h"
#include "payutilitiesdlg.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagetest {

namespace fs = std::filesystem;

enum class Road { Suite, PayAlone };

class SettingsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::remove_all(pay);
        fs::remove_all(gl);
        fs::create_directories(pay);
        fs::create_directories(gl);
        payrollFixture_createClient(pay, "01");
    }
    void TearDown() override {
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER", "QORCTLFILE", "QORGLCL",
                                 "QORFOCUSMENU", "QORUNIXPATH"})
            unsetenv(name);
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
        INTISAM(4, 4, 4);
        CREDAT(40, (gl / "glmast.01").c_str(), 450, 8192, 3);
        CREIDX(41, (gl / "glidx.01").c_str(), 7, 0, 0, 0, 8192, 3);
        CLISAM();
        tmp.write("qor.ctl", "winbasepath=" + tmp.path().string() + "\npay=" + pay.string() +
                                 "\ngl=" + gl.string() + "\nserver=127.0.0.1\n");
        const passwd* pw = getpwuid(geteuid());
        setenv("QORUSER", pw ? pw->pw_name : "", 1);
        setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORGLCL", "01", 1);
        setenv("QORFOCUSMENU", "NO", 1);
        setenv("QORUNIXPATH", "/usr/data", 1);
    }

    CPayUtilitiesDlg& start(Road road) {
        environment(road);
        dialog = std::make_unique<CPayUtilitiesDlg>();
        dialog->show();
        return *dialog;
    }
    void closeDialog() {
        dialog->closeButton()->click();
        dialog.reset();
    }
    void select(const std::string& title) { dialog->tree()->setCurrentItem(dialog->treeItem(title)); }
    std::string payFile(const std::string& name) const { return (pay / name).string(); }
    std::string payText(const std::string& name) const { return tmp.read("pay/" + name); }
    bool payHas(const std::string& name) const { return fs::exists(pay / name); }

    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path gl = tmp.path() / "gl";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CPayUtilitiesDlg> dialog;
};

// Writes into the folder fail while it lives: a read-only folder, or for root, which no mode
// stops, a file size limit of nothing.
class Unwritable {
public:
    explicit Unwritable(const fs::path& folder) : folder_(folder) {
        if (geteuid() == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &old_);
            rlimit none = old_;
            none.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &none);
        } else {
            chmod(folder.c_str(), 0555);
        }
    }
    ~Unwritable() {
        if (geteuid() == 0)
            setrlimit(RLIMIT_FSIZE, &old_);
        else
            chmod(folder_.c_str(), 0755);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

private:
    fs::path folder_;
    rlimit old_{};
};

} // namespace pagetest
