/*
 * Turns a module's close configuration into grid cells and dialog values, and takes edited values
 * back after checking them. The configuration goes out as a copy through closesetup_values, and
 * closesetup_keep writes the edited copy back only once its checks pass. Nothing is held between
 * calls except the constant title lists.
 */
#include "closesetup.h"

#include "closeoutstate.h"

namespace {

// "7" becomes "07"; an empty client stays empty and longer ones pass unchanged.
std::string padClient(const std::string& client) {
    return client.size() == 1 ? "0" + client : client;
}

// Returns the first problem found, or "". Style 'C' needs client and path, 'L' only the client,
// and 'B' passes with both empty.
std::string required(char style, const std::string& client, const std::string& path) {
    if ((style == 'C' || style == 'L') && client.empty())
        return "Backup Client cannot be empty";
    if (style == 'C' && path.empty())
        return "Backup Path cannot be empty";
    return "";
}

} // namespace

const std::vector<std::string>& closesetup_columnTitles() {
    static const std::vector<std::string> titles = {"",          "General Ledger", "Accounts Receivable",
                                                    "Accounts Payable", "Inventory", "Payroll"};
    return titles;
}

// The order must match the cells of closesetup_column position by position; "Month End" at 0 and
// "Year End" at 6 are headings whose cells are blank.
const std::vector<std::string>& closesetup_rowTitles() {
    static const std::vector<std::string> rows = {"Month End",     " Backup Style", " Client",      " Path",
                                                  " Pre Script",   " Post Script",  "Year End",     " Backup Style",
                                                  " Client",       " Path",         " Pre Script",  " Post Script"};
    return rows;
}

const char* closesetup_styleText(char style) {
    return style == 'B' ? "Backup" : style == 'L' ? "Local" : "Custom";
}

std::vector<std::string> closesetup_column(const CloseConfig& c) {
    // The marker is for the grid only; the configured client does not carry it.
    const std::string yeClient = c.yeIncrement ? c.yeClient + " <Auto>" : c.yeClient;
    return {"",
            closesetup_styleText(c.meStyle),
            c.meClient,
            c.mePath,
            c.scriptMePre,
            c.scriptMePost,
            "",
            closesetup_styleText(c.yeStyle),
            yeClient,
            c.yePath,
            c.scriptYePre,
            c.scriptYePost};
}

CloseStyleInputs closesetup_styleChange(char style, bool yearEnd, const std::string& moduleClient) {
    // The defaults are disabled and empty, so a branch sets just what its style opens or fills in.
    CloseStyleInputs in;
    if (style == 'B') {
        in.client = moduleClient;
        in.path = "BAK";
    } else if (style == 'C') {
        in.clientEnabled = in.pathEnabled = true;
        in.noteShown = yearEnd;
    } else if (style == 'L') {
        in.clientEnabled = true;
        in.incrementEnabled = yearEnd;
    }
    return in;
}

CloseSetupValues closesetup_values(const CloseConfig& c) {
    CloseSetupValues v;
    // A configuration with no style set (0) is shown as 'B'.
    v.meStyle = c.meStyle ? c.meStyle : 'B';
    v.yeStyle = c.yeStyle ? c.yeStyle : 'B';
    v.meClient = c.meClient;
    v.mePath = c.mePath;
    v.yeClient = c.yeClient;
    v.yePath = c.yePath;
    v.scriptMePre = c.scriptMePre;
    v.scriptMePost = c.scriptMePost;
    v.scriptYePre = c.scriptYePre;
    v.scriptYePost = c.scriptYePost;
    v.yeIncrement = c.yeIncrement != 0;
    v.retained = c.glRetained;
    return v;
}

std::string closesetup_keep(int module, const CloseSetupValues& v, CloseConfig& c, RetainedCheck check) {
    std::string problem = required(v.meStyle, v.meClient, v.mePath);
    if (problem.empty())
        problem = required(v.yeStyle, v.yeClient, v.yePath);
    if (!problem.empty())
        return problem;
    if (module == MODULE_GL) {
        if (v.retained.empty())
            return "Retained Earnings Account cannot be empty";
        // Only a 2 refuses the account: an unknown one (0) is kept, and a null check skips the
        // test.
        if (check && check(v.retained) == 2)
            return "Retained Earnings Account - Not Post-able";
    }
    // A new check belongs above this line, because from here on the configuration is being
    // changed.
    c.meStyle = v.meStyle;
    c.yeStyle = v.yeStyle;
    c.meClient = padClient(v.meClient);
    c.mePath = v.mePath;
    c.yeClient = padClient(v.yeClient);
    c.yePath = v.yePath;
    c.scriptMePre = v.scriptMePre;
    c.scriptMePost = v.scriptMePost;
    c.scriptYePre = v.scriptYePre;
    c.scriptYePost = v.scriptYePost;
    c.yeIncrement = v.yeIncrement ? 1 : 0;
    if (module == MODULE_GL)
        c.glRetained = v.retained;
    return "";
}
