/*
 * Checks which search each kind of field leads to, for input fields and for combo boxes. The real
 * services are replaced by fakes that note their calls in g_calls and return a chosen answer, and
 * the outside program by a launcher that notes its environment. A test sets the answers, calls
 * search_dispatch and compares the list of calls as well as the result. Since calls, answers,
 * session record and environment are all shared, the fixture resets or restores them around each
 * test, and the loops empty g_calls before each case.
 */
#include "searchdispatch.h"

#include "childprogram.h"
#include "process.h"
#include "qorservices.h"
#include "sessionenvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every search records its call and answers with what the test chose.
std::vector<std::string> g_calls;
// The fakes return pointers into these two strings, so they may only be changed between searches.
std::string g_answer;
std::string g_nameAnswer;

// For searches that answer with g_answer: notes the call and returns the answer in one step.
const char* record(const std::string& call) {
    g_calls.push_back(call);
    return g_answer.c_str();
}

// Each fake writes its arguments into the noted text, with the search text in brackets so that an
// empty one can still be seen.
QorServices fakeServices() {
    QorServices s;
    // Has an answer of its own, so that a test can make the name search and the search it falls
    // back to return different things.
    s.arNameSearch = [](const char* path, const char* client, const char* text, int mode) {
        g_calls.push_back("arNameSearch " + std::string(path) + " " + client + " [" + text + "] " +
                          std::to_string(mode));
        return g_nameAnswer.c_str();
    };
    s.arCustomerMasterSearch = [](const char* t) {
        return record("arCustomerMasterSearch [" + std::string(t) + "]");
    };
    s.apVendorMasterSearch = [](const char* t) {
        return record("apVendorMasterSearch [" + std::string(t) + "]");
    };
    s.invItemMasterSearch = [](const char* t) {
        return record("invItemMasterSearch [" + std::string(t) + "]");
    };
    s.invGenericMasterSearch = [](int kind, const char* t) {
        return record("invGenericMasterSearch " + std::to_string(kind) + " [" + std::string(t) + "]");
    };
    s.arCustomerSearch = [](const char* t) { return record("arCustomerSearch [" + std::string(t) + "]"); };
    s.apVendorSearch = [](const char* t) { return record("apVendorSearch [" + std::string(t) + "]"); };
    s.invItemSearch = [](const char* t) { return record("invItemSearch [" + std::string(t) + "]"); };
    s.invCatalogSearch = [](const char* t) { return record("invCatalogSearch [" + std::string(t) + "]"); };
    s.pyEmployeeSearch = [](const char* path, const char* client, const char* t) {
        return record("pyEmployeeSearch " + std::string(path) + " " + client + " [" + t + "]");
    };
    // Preparing an index search takes several calls, which report success with 1; the key comes
    // only from qorsearchShowsearch.
    s.qorsearchInitialize = [](int type, const char* product, const char* client, const char* path) {
        g_calls.push_back("qorsearchInitialize " + std::to_string(type) + " " + product + " " + client + " " +
                          path);
        return 1;
    };
    s.qorsearchSetOptions = [](int options) {
        g_calls.push_back("qorsearchSetOptions " + std::to_string(options));
        return 1;
    };
    s.qorsearchSetDefaultSearchString = [](int field, const char* text) {
        g_calls.push_back("qorsearchSetDefaultSearchString " + std::to_string(field) + " [" + text + "]");
        return 1;
    };
    s.qorsearchShowsearch = []() { return record("qorsearchShowsearch"); };
    return s;
}

// Installs the fakes and a session record with known folders and clients, and puts the former
// state back afterwards.
class SearchDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Exchanging the services hands back the earlier set, which TearDown installs again.
        previous_ = qor_setServices(fakeServices());
        saved_ = g_session;
        // Each module gets its own folder and client number, so a search started with another
        // module's values shows up in the noted call.
        g_session.arPath = "/d/ar/";
        g_session.arClient = "03";
        g_session.apPath = "/d/ap/";
        g_session.apClient = "04";
        g_session.invPath = "/d/inv/";
        g_session.invClient = "05";
        g_session.glPath = "/d/gl/";
        g_session.glClient = "06";
        g_session.payPath = "/d/pay/";
        g_session.payClient = "07";
        // With this at 0 customer searches skip the name search; the test of that search sets it
        // for itself.
        g_session.optometryEdition = 0;
        g_calls.clear();
        g_answer = "KEY1";
        g_nameAnswer = "NAME1";
    }
    void TearDown() override {
        qor_setServices(previous_);
        g_session = saved_;
        // A dispatch to the outside program works through these variables, and they would
        // otherwise stay set for the next test.
        unsetenv("QORCE");
        unsetenv("QORLINENO");
    }
    // The outside program, played by a launcher that records what it was handed.
    OutsideSearchLauncher launcher() {
        // Reads the variables at the moment of launch, which shows what a real child would
        // inherit. The reply is set directly, so no process and no reply file is needed.
        return [this](const char* program) {
            const char* ce = std::getenv("QORCE");
            const char* line = std::getenv("QORLINENO");
            g_calls.push_back(std::string("outside ") + program + " QORCE=" + (ce ? ce : "") +
                              " QORLINENO=" + (line ? line : ""));
            child_setReplyText("STOCK9");
        };
    }
    QorServices previous_;
    SessionEnvironment saved_;
};

} // namespace

TEST_F(SearchDispatch, EveryKindOfBothTables) {
    // The common start of the expected calls. The cases add the letter expected in QORLINENO, so
    // kind 4 expects a text ending in "QORLINENO=I".
    const std::string outside =
        "outside " + proc_programFolder() + "/inv/stockfinder.qor QORCE=12 QORLINENO=";
    struct Case {
        SearchOwner owner;
        int kind;
        std::vector<std::string> calls;
        std::string result;
    };
    const std::vector<std::string> none;
    // Both owners are listed for kinds 0 to 22, including those that do nothing. The tables
    // differ: kinds 1 to 3 use the master searches for input fields only, kind 10 presets the text
    // for input fields only, and kind 12 runs the outside program only from a combo box. Kinds 13
    // to 17 do nothing from a combo box.
    const Case cases[] = {
        {SearchFromInput, 0, none, ""},
        {SearchFromInput, 1, {"arCustomerMasterSearch [12]"}, "KEY1"},
        {SearchFromInput, 2, {"apVendorMasterSearch [12]"}, "KEY1"},
        {SearchFromInput, 3, {"invItemMasterSearch [12]"}, "KEY1"},
        {SearchFromInput, 4, {outside + "I"}, "STOCK9"},
        {SearchFromInput, 5, {outside + "T"}, "STOCK9"},
        {SearchFromInput,
         6,
         {"qorsearchInitialize 5 ar 03 /d/ar/", "qorsearchSetOptions 768", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput,
         7,
         {"qorsearchInitialize 6 ap 04 /d/ap/", "qorsearchSetOptions 768", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput, 8, {outside + "W"}, "STOCK9"},
        {SearchFromInput, 9, {"pyEmployeeSearch /d/pay/ 07 [12]"}, "KEY1"},
        {SearchFromInput,
         10,
         {"qorsearchInitialize 10 gl 06 /d/gl/", "qorsearchSetOptions 769",
          "qorsearchSetDefaultSearchString 0 [12]", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput,
         11,
         {"qorsearchInitialize 7 inv 05 /d/inv/", "qorsearchSetOptions 257",
          "qorsearchSetDefaultSearchString 0 [12]", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput, 12, {"invGenericMasterSearch 12 [12]"}, "KEY1"},
        {SearchFromInput,
         13,
         {"qorsearchInitialize 11 ar 03 /d/ar/", "qorsearchSetOptions 257", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput,
         14,
         {"qorsearchInitialize 12 ar 03 /d/ar/", "qorsearchSetOptions 257", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput,
         15,
         {"qorsearchInitialize 13 ar 03 /d/ar/", "qorsearchSetOptions 257", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput, 16, {outside + "D"}, "STOCK9"},
        {SearchFromInput, 17, {outside + "Q"}, "STOCK9"},
        {SearchFromInput, 18, none, ""},
        {SearchFromInput,
         19,
         {"qorsearchInitialize 2 inv 05 /d/inv/", "qorsearchSetOptions 257", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromInput, 20, none, ""},
        {SearchFromInput, 21, {"invCatalogSearch [12]"}, "KEY1"},
        {SearchFromInput, 22, none, ""},
        {SearchFromCombo, 0, none, ""},
        {SearchFromCombo, 1, {"arCustomerSearch [12]"}, "KEY1"},
        {SearchFromCombo, 2, {"apVendorSearch [12]"}, "KEY1"},
        {SearchFromCombo, 3, {"invItemSearch [12]"}, "KEY1"},
        {SearchFromCombo, 4, {outside + "I"}, "STOCK9"},
        {SearchFromCombo, 5, {outside + "T"}, "STOCK9"},
        {SearchFromCombo,
         6,
         {"qorsearchInitialize 5 ar 03 /d/ar/", "qorsearchSetOptions 768", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromCombo,
         7,
         {"qorsearchInitialize 6 ap 04 /d/ap/", "qorsearchSetOptions 768", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromCombo, 8, {outside + "W"}, "STOCK9"},
        {SearchFromCombo, 9, {"pyEmployeeSearch /d/pay/ 07 [12]"}, "KEY1"},
        {SearchFromCombo,
         10,
         {"qorsearchInitialize 10 gl 06 /d/gl/", "qorsearchSetOptions 768", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromCombo,
         11,
         {"qorsearchInitialize 7 inv 05 /d/inv/", "qorsearchSetOptions 257",
          "qorsearchSetDefaultSearchString 0 [12]", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromCombo, 12, {outside + "V"}, "STOCK9"},
        {SearchFromCombo, 13, none, ""},
        {SearchFromCombo, 14, none, ""},
        {SearchFromCombo, 15, none, ""},
        {SearchFromCombo, 16, none, ""},
        {SearchFromCombo, 17, none, ""},
        {SearchFromCombo, 18, none, ""},
        {SearchFromCombo,
         19,
         {"qorsearchInitialize 2 inv 05 /d/inv/", "qorsearchSetOptions 257", "qorsearchShowsearch"},
         "KEY1"},
        {SearchFromCombo, 20, none, ""},
        {SearchFromCombo, 21, {"invCatalogSearch [12]"}, "KEY1"},
        {SearchFromCombo, 22, none, ""},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        std::string result = search_dispatch(c.owner, c.kind, "12", launcher());
        const char* owner = c.owner == SearchFromInput ? "input" : "combo";
        // Compares the whole list, so an extra call, a missing one or a changed order fails as
        // well.
        EXPECT_EQ(g_calls, c.calls) << owner << " kind " << c.kind;
        EXPECT_EQ(result, c.result) << owner << " kind " << c.kind;
        // True when the first noted call starts with "outside"; only those cases touch QORLINENO.
        if (!c.calls.empty() && c.calls[0].rfind("outside", 0) == 0) {
            const char* line = std::getenv("QORLINENO");
            // The variable has to be present and empty: a removed one would give a null pointer,
            // which does not equal "".
            EXPECT_STREQ(line, "") << owner << " kind " << c.kind
                                   << ": the mode is taken back after the child";
        }
    }
}

TEST_F(SearchDispatch, IndexSearchPresets) {
    struct Case {
        SearchOwner owner;
        int kind;
        const char* text;
        const char* preset; // null: no preset
    };
    // What is typed is not what is preset. "1234-500" loses its dash and its final zeros and
    // becomes "12345", and "0012-000" loses its leading zeros too and becomes "12". For kind 11
    // the leading zeros go, as in "000456" to "456".
    const Case cases[] = {
        {SearchFromInput, 10, "1234-500", "12345"},
        {SearchFromInput, 10, "0012-000", "12"},
        {SearchFromInput, 10, "", ""},
        {SearchFromInput, 11, "000456", "456"},
        {SearchFromCombo, 11, "00789", "789"},
        {SearchFromCombo, 10, "1234-500", nullptr},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        search_dispatch(c.owner, c.kind, c.text, launcher());
        std::string preset;
        // Kept apart from the text, because an empty preset and no preset at all are different
        // outcomes: the third case expects the first, the last case the second.
        bool found = false;
        for (const std::string& call : g_calls)
            if (call.rfind("qorsearchSetDefaultSearchString 0 [", 0) == 0) {
                found = true;
                // The fixed start is 35 characters long and the closing bracket is one more. For
                // "[12345]" the call has 41 characters, so 41 - 36 = 5 are taken.
                preset = call.substr(35, call.size() - 36);
            }
        EXPECT_EQ(found, c.preset != nullptr) << c.text;
        // A null must not reach the comparison, since a string cannot be compared with a null
        // pointer.
        if (c.preset) {
            EXPECT_EQ(preset, c.preset) << c.text;
        }
    }
}

TEST_F(SearchDispatch, CustomerNameSearchAndItsAdvancedFallback) {
    struct Case {
        int optometry;
        std::string nameAnswer;
        std::vector<std::string> calls;
        std::string result;
    };
    // Only the answer "]]ADV" leads on to the master search, whose key then becomes the result. An
    // empty answer is final: the master search is not called and the result is empty.
    const Case cases[] = {
        {0, "NAME1", {"arCustomerMasterSearch [Smi]"}, "KEY1"},
        {1, "NAME1", {"arNameSearch /d/ar/ 03 [Smi] 2"}, "NAME1"},
        {1, "]]ADV", {"arNameSearch /d/ar/ 03 [Smi] 2", "arCustomerMasterSearch [Smi]"}, "KEY1"},
        {1, "", {"arNameSearch /d/ar/ 03 [Smi] 2"}, ""},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // Changed directly in the session record; TearDown puts the saved copy back.
        g_session.optometryEdition = c.optometry;
        g_nameAnswer = c.nameAnswer;
        EXPECT_EQ(search_dispatch(SearchFromInput, 1, "Smi", launcher()), c.result) << c.nameAnswer;
        EXPECT_EQ(g_calls, c.calls) << c.nameAnswer;
    }
}

TEST_F(SearchDispatch, UnboundServicesAndStartText) {
    // Replaces the fakes with a set in which nothing is bound. The set from before the test is
    // still in previous_, so TearDown restores the right one.
    qor_setServices(QorServices{});
    for (int kind = 0; kind <= 22; ++kind) {
        // For input fields these kinds run the outside program instead of a service; kind 4 is
        // tried on its own below.
        if (kind == 4 || kind == 5 || kind == 8 || kind == 16 || kind == 17)
            continue;
        EXPECT_EQ(search_dispatch(SearchFromInput, kind, "x", nullptr), "") << kind;
    }
    EXPECT_EQ(search_dispatch(SearchFromInput, 4, "x", nullptr), "") << "no launcher, no reply";
    // Question marks are dropped wherever they stand, and a text of nothing else becomes empty.
    EXPECT_EQ(search_startText("12?3?"), "123");
    EXPECT_EQ(search_startText("?"), "");
}
