#pragma once
// The settings program's page table as data: the tree of pages in its order, which pages the
// payroll-alone road leaves out, the order in which pages are created and the order of the
// save steps at close.

#include <functional>
#include <string>
#include <vector>

struct UtilityPageInfo {
    const char* title;
    int dialog;     // the page's dialog; 0 for the "Tools" node, which has no page
    bool suiteOnly; // left out on the payroll-alone road
    bool underTools;
};

inline constexpr const char* kToolsNode = "Tools";
inline constexpr const char* kHelpTopicPrefix = "PAY_Utilities_";

// The tree's items in their order.
const std::vector<UtilityPageInfo>& utilities_tree();
bool utilities_shown(const UtilityPageInfo& page, bool payAlone);
// The titles of the tree on one road.
std::vector<std::string> utilities_treeTitles(bool payAlone);
// The pages in the order they are created, and the pages with a save step in the order those
// run at close, on one road.
std::vector<std::string> utilities_creationOrder(bool payAlone);
std::vector<std::string> utilities_saveOrder(bool payAlone);
// The window's help topic while the item is selected.
std::string utilities_helpTopic(const std::string& itemText);

// What the frame does (files opened and closed, pages created, save steps run), told to an
// observer a test installs; none by default.
using UtilitiesObserver = std::function<void(const std::string& event)>;
void utilities_setObserver(UtilitiesObserver observer);
void utilities_notify(const std::string& event);
