#pragma once
// The maker's answer to the menus' version request, "updates.chk" in the data folder: lines of
// key "=" value, of which "version=" and "affected=" (and, for the newer menu, "payyear=")
// are read; and whether a newer version concerns a client of the province.

#include <string>

inline constexpr const char* kProgramVersion = "2.34";
inline constexpr const char* kProgramTaxYear = "2026";

struct UpdateAnswer {
    std::string version = kProgramVersion;
    std::string affected;
    bool hasPayYear = false;
    std::string payYear;
};
UpdateAnswer update_readAnswer(const std::string& path);
// A newer version than ours whose affected list begins with "ALL" or names the province.
bool update_concerns(const UpdateAnswer& answer, const std::string& province);
