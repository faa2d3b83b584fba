#pragma once
// A small GL chart for tests: the account master glmast with its account index glidx and its
// suffix index glidxf of one client, written through the kit.

#include <filesystem>
#include <string>
#include <vector>

struct GlFixtureAccount {
    std::string account;  // seven digits
    std::string typeCode; // three characters
    std::string title;
};

// Creates glmast.<client> and glidx.<client> in the folder with the accounts; recordLength
// other than 450 makes a master of the wrong size. Leaves no kit file open and the kit as it
// was found.
void glFixture_createChart(const std::filesystem::path& folder, const std::string& client,
                           const std::vector<GlFixtureAccount>& accounts, int recordLength = 450);
