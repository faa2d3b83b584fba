#pragma once
// The settings program on a sample client for the tests of one page: the program's fixture
// with the ledger's folder and a few readers of the client's files.

#include "toolbenchfixture.h"

namespace pagetest {

class SettingsProgram : public Toolbench {
protected:
    void SetUp() override {
        Toolbench::SetUp();
        fs::create_directories(gl);
    }
    std::string payText(const std::string& name) const { return tmp.read("pay/" + name); }
    bool payHas(const std::string& name) const { return fs::exists(pay / name); }

    fs::path gl = tmp.path() / "gl";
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
