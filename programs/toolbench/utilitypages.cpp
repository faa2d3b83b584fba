/*
 * Holds the tables that say which settings pages exist and in what order they are listed, created
 * and saved. The tree table is the master: the other two orders are lists of titles looked up in
 * it and filtered by whether payroll runs alone. The file also keeps one observer, which is told
 * of the program's steps by name.
 */
#include "utilitypages.h"

#include "text.h"

#include <algorithm>

namespace {

// Titles must match the tree's letter for letter; one that does not is left out without a message.
const char* const kCreationOrder[] = {"General Settings",      "Cheques",           "Auto Deposit",
                                      "Benefits & Deductions", "Payment Code Titles", "Department Titles",
                                      "Job Titles",            "T4 E-File",         "Default Printers",
                                      "Password",              "Set Provincial Tax Table", "MICR Setup",
                                      "Set TD1 Amounts",       "GL Accounts",       "Emailing"};

// Password, Set TD1 Amounts and Emailing are absent because they write on their own Apply button.
const char* const kSaveOrder[] = {"General Settings",  "Cheques",      "Benefits & Deductions",
                                  "Payment Code Titles", "Department Titles", "Auto Deposit",
                                  "T4 E-File",         "Default Printers"};

// Owned here: the observer of the frame's steps.
UtilitiesObserver& observer() {
    // Created on first use, so it is ready however early the first call comes.
    static UtilitiesObserver o;
    return o;
}

// Keeps the order of the given titles, not the tree's.
template <std::size_t N> std::vector<std::string> onRoad(const char* const (&titles)[N], bool payAlone) {
    std::vector<std::string> out;
    for (const char* title : titles) {
        // Comparing as std::string compares the letters; two char pointers would compare
        // addresses.
        auto page = std::find_if(utilities_tree().begin(), utilities_tree().end(),
                                 [title](const UtilityPageInfo& p) { return std::string(p.title) == title; });
        if (page != utilities_tree().end() && utilities_shown(*page, payAlone))
            out.emplace_back(title);
    }
    return out;
}

} // namespace

// Built once and returned by reference, so iterators taken from separate calls belong to the same
// vector, as onRoad needs.
const std::vector<UtilityPageInfo>& utilities_tree() {
    static const std::vector<UtilityPageInfo> tree = {
        {"General Settings", 129, false, false},
        {"Cheques", 130, false, false},
        {"Default Printers", 141, true, false},
        {"Password", 142, false, false},
        {"Payment Code Titles", 133, false, false},
        {"Benefits & Deductions", 132, false, false},
        {"GL Accounts", 138, false, false},
        {"Department Titles", 135, false, false},
        {"Job Titles", 136, false, false},
        {"Auto Deposit", 131, false, false},
        {"T4 E-File", 139, false, false},
        {"Emailing", 104, false, false},
        {"MICR Setup", 103, true, false},
        {kToolsNode, 0, false, false},
        {"Set Provincial Tax Table", 143, false, true},
        {"Set TD1 Amounts", 144, false, true},
    };
    return tree;
}

// A page is hidden only when it needs the suite and payroll runs alone.
bool utilities_shown(const UtilityPageInfo& page, bool payAlone) {
    return !(payAlone && page.suiteOnly);
}

std::vector<std::string> utilities_treeTitles(bool payAlone) {
    std::vector<std::string> out;
    for (const UtilityPageInfo& page : utilities_tree())
        if (utilities_shown(page, payAlone))
            out.emplace_back(page.title);
    return out;
}

std::vector<std::string> utilities_creationOrder(bool payAlone) {
    return onRoad(kCreationOrder, payAlone);
}

std::vector<std::string> utilities_saveOrder(bool payAlone) {
    return onRoad(kSaveOrder, payAlone);
}

std::string utilities_helpTopic(const std::string& itemText) {
    // Blanks are replaced after joining, so "Job Titles" ends the topic as "Job_Titles".
    return text_blanksToUnderscores((kHelpTopicPrefix + itemText).c_str());
}

// Replaces the earlier observer; an empty one turns the notices off.
void utilities_setObserver(UtilitiesObserver o) {
    observer() = std::move(o);
}

void utilities_notify(const std::string& event) {
    if (observer())
        observer()(event);
}
