/*
 * Turns stored payroll codes, titles and amounts into the forms the pages show and back again. The
 * functions keep no state of their own; the account checks rely on the session and on the GL
 * master file being open under the fixed numbers they pass.
 */
#include "codetables.h"

#include "filetext.h"
#include "groupfile.h"
#include "glmast.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "text.h"
#include "utilityfiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<std::string> paydept_read(const std::string& path) {
    std::vector<std::string> titles;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return titles;
    std::string line;
    int count = 0;
    // An empty file or a first line that is not a number leaves the count at 0, so no titles are
    // read.
    if (file_getLine(line, f) == 0)
        count = std::atoi(line.c_str());
    for (int n = 0; n < count && n < kMaxDepartments && file_getLine(line, f) == 0; ++n) {
        // Files with CR LF line ends would otherwise carry the CR into the title.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        titles.push_back(line.substr(0, kDepartmentTitleLength));
    }
    std::fclose(f);
    return titles;
}

bool paydept_write(const std::string& path, const std::vector<std::string>& titles, std::string* error) {
    std::string bytes = std::to_string(titles.size()) + "\n";
    for (const std::string& title : titles)
        bytes += title + "\n";
    return groupfile_replace(path, bytes, error);
}

std::string codetable_accountText(const std::string& account, const std::string& title) {
    // "1234567" with "Wages" gives "1234-567  Wages"; "12" gives "12-" and the two blanks.
    const std::string head = account.substr(0, 4);
    const std::string rest = account.size() > 4 ? account.substr(4) : "";
    return head + "-" + rest + "  " + title;
}

std::string codetable_deductionId(int autoId) {
    // 1 gives 'A' and 24, the most deductions allowed, gives 'X', so the IDs run from "0A" to
    // "0X".
    char id[8] = {static_cast<char>(64 + autoId), '\0'};
    text_zeroPadUpper(id, 2);
    return id;
}

std::string codetable_payCodeId(int autoId) {
    char id[8];
    // 7 becomes "07" and 12 stays "12".
    std::snprintf(id, sizeof id, "%d", autoId);
    text_zeroPadUpper(id, 2);
    return id;
}

InsurableFlags paycode_typeRule(char type, InsurableFlags stored, bool typeChanged) {
    InsurableFlags flags = stored;
    flags.hoursEnabled = flags.wagesEnabled = true;
    // Must come before the type cases, which override it. Stored hours and wages 'N' with type 'C'
    // stay 'N' on opening; when the type changes, wages become 'Y' and hours 'N'.
    if (typeChanged)
        flags.hours = flags.wages = 'Y';
    if (type == 'B') {
        flags.hours = flags.wages = 'Y';
        flags.hoursEnabled = flags.wagesEnabled = false;
    } else if (type == 'C') {
        flags.hours = 'N';
        flags.hoursEnabled = false;
    }
    return flags;
}

const char* paycode_typeText(char type) {
    switch (type) {
    case 'S':
        return "Salary";
    case 'C':
        return "Commission";
    case 'B':
        return "Banked Hours";
    default:
        return "";
    }
}

std::string job_centsText(double amount) {
    // Rounding matters: 0.29 * 100.0 falls just under 29 in binary, and "%.0f" still writes "29".
    return num_printf("%.0f", amount * 100.0);
}

double job_amountOfCents(const std::string& cents) {
    return num_parse(cents) * 0.01;
}

int glaccount_isPostable(const char* account, int allowZeroAccount) {
    // Null counts as empty, and trailing blanks are removed before both comparisons.
    std::string text = text_trimmedRight(account ? account : "");
    if (text.empty())
        return 0;
    if (allowZeroAccount && text == "0000000")
        return 1;
    return glmast_isPostableAccount(CPayUtilitiesFiles::kGlMasterFile, CPayUtilitiesFiles::kGlAccountKey,
                                    text.c_str())
               ? 1
               : 0;
}

std::string glaccount_title(const std::string& account) {
    if (g_session.payAlone)
        return "";
    return glmast_accountTitle(CPayUtilitiesFiles::kGlMasterFile, CPayUtilitiesFiles::kGlAccountKey,
                               account.c_str());
}
