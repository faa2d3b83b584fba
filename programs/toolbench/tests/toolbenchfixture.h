#pragma once
// The settings program started as the menu starts it, on a fixture client, on either road.

#include "autodepositpage.h"
#include "combobox.h"
#include "input.h"
#include "isam.h"
#include "micrsetuppage.h"
#include "msgseam.h"
#include "handover.h"
#include "payrollfixture.h"
#include "qorcommon.h"
#include "payutilitiesdlg.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "utilitypages.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>


#include "filetext.h"
#include "payname.h"

#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;


// A folder made read-only, or for the super-user whom permissions do not bind, a file size limit
// of nothing: either way the settings file cannot be replaced.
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

private:
    fs::path folder_;
    rlimit old_{};
};


inline ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Toolbench : public ::testing::Test {
protected:
    void SetUp() override {
        // Cases of one test start again from a whole client, and a case may call this again
        // without TearDown (a death test): the folder to go back to is the first one.
        if (old.empty())
            old = fs::current_path();
        fs::current_path(tmp.path());
        fs::remove_all(pay);
        fs::remove_all(tmp.path() / "gl");
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        test_installResourcePictures(tmp.path());
        utilities_setObserver([this](const std::string& e) { events.push_back(e); });
    }
    void TearDown() override {
        dialog.reset();
        utilities_setObserver({});
        test_clearHandOver();
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }

    void environment(Road road) {
        if (road == Road::PayAlone) {
            test_handOverPayAlone(pay);
            return;
        }
        const fs::path gl = tmp.path() / "gl";
        fs::create_directories(gl);
        INTISAM(4, 4, 4);
        CREDAT(40, (gl / "glmast.01").c_str(), 450, 8192, 3);
        CREIDX(41, (gl / "glidx.01").c_str(), 7, 0, 0, 0, 8192, 3);
        CLISAM();
        // The printers of the payroll's lists.
        tmp.write("pay/qorctl.01", "v1\nlp0\nlp1\nlp2\nlp3\n\n\n\n\n\nOffice Laser\nCheques\nBack Room\nFront\n");
        test_handOverSuite(tmp.path(), tmp.path(), {{"pay", pay}, {"gl", gl}});
    }

    CPayUtilitiesDlg& start(Road road) {
        environment(road);
        dialog = std::make_unique<CPayUtilitiesDlg>();
        dialog->show();
        return *dialog;
    }
    // Closes by the button and leaves the files closed.
    void closeDialog() {
        dialog->closeButton()->click();
        dialog.reset();
    }
    std::string payFile(const std::string& name) const { return (pay / name).string(); }
    void select(const std::string& title) { dialog->tree()->setCurrentItem(dialog->treeItem(title)); }
    // From the top of the page down.
    std::vector<std::string> visibleLabels(QWidget* page) const {
        std::vector<std::pair<int, std::string>> found;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page))
                found.emplace_back(label->y(), label->text().toStdString());
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (const auto& [y, text] : found)
            out.push_back(text);
        return out;
    }
    void type(CQOR_Input* input, const std::string& text) {
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, QString::fromStdString(text));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(input, &out);
    }

    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::vector<std::string> events;
    std::unique_ptr<CPayUtilitiesDlg> dialog;
};

// The company file's text lines (before the stamp) and its stamp.
inline std::vector<std::string> companyLines(const std::string& path) {
    payname_readLines(path.c_str());
    std::vector<std::string> lines(kCompanyLines + 1);
    for (int n = 1; n <= kCompanyLines; ++n)
        lines[static_cast<size_t>(n)] = payname_line(n);
    return lines;
}

// Replaces line n of the company file in place, keeping everything from byte 800 on.
inline void setCompanyLine(const std::string& path, int n, const std::string& text) {
    std::string bytes;
    ASSERT_TRUE(file_readAll(path.c_str(), bytes));
    std::vector<std::string> lines = companyLines(path);
    lines[static_cast<size_t>(n)] = text;
    std::string out;
    for (int i = 1; i <= kCompanyLines; ++i)
        out += lines[static_cast<size_t>(i)] + "\n";
    out += "\n\n\n\n";
    out.resize(static_cast<size_t>(kCompanyStampOffset), '\0');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fwrite(bytes.data() + kCompanyStampOffset, 1, bytes.size() - kCompanyStampOffset, f);
    std::fclose(f);
}

