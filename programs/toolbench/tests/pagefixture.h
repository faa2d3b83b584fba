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

} // namespace pagetest
