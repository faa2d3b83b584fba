/*
 * Turns a search kind and a start text into a chosen key, through three separate switch tables:
 * typed input, combo box and the library's lookup edit. Each case ends in a bound service, the
 * several-step index search, or an outside program that gets its input through environment
 * variables and answers through the child reply text. Data paths and client numbers come from
 * g_session at the time of the call. An empty result covers a cancelled search, an unbound service
 * and an unknown kind alike.
 */
#include "searchdispatch.h"

#include "childprogram.h"
#include "process.h"
#include "qorservices.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "text.h"

#include <cstdlib>

namespace {

// The chosen key of an index search.
std::string indexSearch(int type, const char* product, const std::string& client, const std::string& path,
                        int options, const std::string* preset) {
    const QorServices& s = qor_services();
    // Starting and showing are both required; options and preset are skipped when their service is
    // unbound. The order matters, since the settings belong to the search just initialised and
    // must be in place before it is shown.
    if (!s.qorsearchInitialize || !s.qorsearchShowsearch)
        return "";
    s.qorsearchInitialize(type, product, client.c_str(), path.c_str());
    if (s.qorsearchSetOptions)
        s.qorsearchSetOptions(options);
    // A null preset skips the call, while an empty one is still handed over as an empty search
    // text.
    if (preset && s.qorsearchSetDefaultSearchString)
        s.qorsearchSetDefaultSearchString(0, preset->c_str());
    // The answer is copied into the returned string at once, because the service's buffer lasts
    // only until its next call.
    return svc_text(s.qorsearchShowsearch());
}

std::string oneText(const char* (*search)(const char*), const std::string& text) {
    // An unbound service gives the empty text, the same as a cancelled search.
    return search ? svc_text(search(text.c_str())) : "";
}

std::string employeeSearch(const std::string& text) {
    const QorServices& s = qor_services();
    if (!s.pyEmployeeSearch)
        return "";
    return svc_text(s.pyEmployeeSearch(g_session.payPath.c_str(), g_session.payClient.c_str(), text.c_str()));
}

// The outside program reads what to look for and how from its environment.
std::string outsideSearch(char mode, const std::string& text, const OutsideSearchLauncher& launch);

std::string outsideSearch(const char* which, char mode, const std::string& text,
                          const OutsideSearchLauncher& launch) {
    // QORCE carries the start text and QORLINENO the one-letter mode; both must be set before the
    // launch, because the child gets its environment when it starts.
    setenv("QORCE", text.c_str(), 1);
    const char line[2] = {mode, '\0'};
    setenv("QORLINENO", line, 1);
    // Clears the previous reply, so a child that ends without answering does not hand back the key
    // of an earlier search.
    child_setReplyText("");
    std::string program = proc_programFolder() + "/" + which;
    // Calling an empty std::function would throw, so without a launcher no program runs.
    if (launch)
        launch(program.c_str());
    // Emptied again so that programs started later do not inherit this mode; QORCE keeps the text.
    setenv("QORLINENO", "", 1);
    return child_replyText();
}

std::string outsideSearch(char mode, const std::string& text, const OutsideSearchLauncher& launch) {
    return outsideSearch(kOutsideSearchProgram, mode, text, launch);
}

// Account 1234-500 is looked for from 12345.
std::string accountPreset(const std::string& text) {
    std::string preset;
    for (const char* p = text_skipLeadingZeros(text.c_str()); *p; ++p)
        if (*p != '-')
            preset.push_back(*p);
    // Without its dash 1234-500 is 1234500, and cutting the trailing zeros leaves 12345. Zeros of
    // the main part go too: 1200-000 becomes 12, a shorter and wider start.
    while (!preset.empty() && preset.back() == '0')
        preset.pop_back();
    return preset;
}

// The table for the typed input. Kinds 13 to 17 are found only here, and kind 12 uses the generic
// master search where the other two tables run the outside program.
std::string inputSearch(int kind, const std::string& text, const OutsideSearchLauncher& launch) {
    const QorServices& s = qor_services();
    const SessionEnvironment& e = g_session;
    switch (kind) {
    case 1: {
        bool nameSearch = setupinf_isEnabled("AR", "ARNAMESEARCH") || e.optometryEdition;
        std::string result;
        // When the name search is switched on but cancelled or unbound, the result stays empty and
        // the master search is not opened; only "]]ADV" leads on to it.
        if (nameSearch && s.arNameSearch)
            result = svc_text(s.arNameSearch(e.arPath.c_str(), e.arClient.c_str(), text.c_str(),
                                             e.optometryEdition ? 2 : 0));
        // "]]ADV" is the user asking for the advanced search, never a key.
        if (!nameSearch || result == "]]ADV")
            result = oneText(s.arCustomerMasterSearch, text);
        return result;
    }
    case 2:
        return oneText(s.apVendorMasterSearch, text);
    case 3:
        return oneText(s.invItemMasterSearch, text);
    case 4:
        return outsideSearch('I', text, launch);
    case 5:
        return outsideSearch('T', text, launch);
    case 8:
        return outsideSearch('W', text, launch);
    case 16:
        return outsideSearch('D', text, launch);
    case 17:
        return outsideSearch('Q', text, launch);
    case 6:
        return indexSearch(5, "ar", e.arClient, e.arPath, 768, nullptr);
    case 7:
        return indexSearch(6, "ap", e.apClient, e.apPath, 768, nullptr);
    case 9:
        return employeeSearch(text);
    case 10: {
        // The preset must outlive the call, as indexSearch takes a pointer to it.
        std::string preset = accountPreset(text);
        return indexSearch(10, "gl", e.glClient, e.glPath, 769, &preset);
    }
    case 11: {
        std::string preset = text_skipLeadingZeros(text.c_str());
        return indexSearch(7, "inv", e.invClient, e.invPath, 257, &preset);
    }
    case 12:
        return s.invGenericMasterSearch ? svc_text(s.invGenericMasterSearch(12, text.c_str())) : "";
    case 13:
        return indexSearch(11, "ar", e.arClient, e.arPath, 257, nullptr);
    case 14:
        return indexSearch(12, "ar", e.arClient, e.arPath, 257, nullptr);
    case 15:
        return indexSearch(13, "ar", e.arClient, e.arPath, 257, nullptr);
    case 19:
        return indexSearch(2, "inv", e.invClient, e.invPath, 257, nullptr);
    case 21:
        return oneText(s.invCatalogSearch, text);
    default:
        return "";
    }
}

// The table for the combo box. Kinds 1 to 3 use the plain customer, vendor and item searches
// instead of the master ones, and kind 10 opens without a preset, so the typed account is not
// used.
std::string comboSearch(int kind, const std::string& text, const OutsideSearchLauncher& launch) {
    const QorServices& s = qor_services();
    const SessionEnvironment& e = g_session;
    switch (kind) {
    case 1:
        return oneText(s.arCustomerSearch, text);
    case 2:
        return oneText(s.apVendorSearch, text);
    case 3:
        return oneText(s.invItemSearch, text);
    case 4:
        return outsideSearch('I', text, launch);
    case 5:
        return outsideSearch('T', text, launch);
    case 8:
        return outsideSearch('W', text, launch);
    case 12:
        return outsideSearch('V', text, launch);
    case 6:
        return indexSearch(5, "ar", e.arClient, e.arPath, 768, nullptr);
    case 7:
        return indexSearch(6, "ap", e.apClient, e.apPath, 768, nullptr);
    case 9:
        return employeeSearch(text);
    case 10:
        return indexSearch(10, "gl", e.glClient, e.glPath, 768, nullptr);
    case 11: {
        std::string preset = text_skipLeadingZeros(text.c_str());
        return indexSearch(7, "inv", e.invClient, e.invPath, 257, &preset);
    }
    case 19:
        return indexSearch(2, "inv", e.invClient, e.invPath, 257, nullptr);
    case 21:
        return oneText(s.invCatalogSearch, text);
    default:
        return "";
    }
}

} // namespace

// "AB?C" gives "ABC", and a lone "?" gives an empty start text.
std::string search_startText(const std::string& fieldText) {
    std::string text;
    for (char c : fieldText)
        if (c != '?')
            text.push_back(c);
    return text;
}

// Differs from the other tables in kinds 6 and 7, which run their own outside programs in mode P
// instead of the index search. Kinds above 12 give an empty result.
std::string search_lookupEdit(int kind, const std::string& text, const std::string& libraryClient,
                              const OutsideSearchLauncher& launch) {
    const QorServices& s = qor_services();
    const SessionEnvironment& e = g_session;
    switch (kind) {
    case 1:
        return oneText(s.arCustomerMasterSearch, text);
    case 2:
        return oneText(s.apVendorMasterSearch, text);
    case 3:
        return oneText(s.invItemMasterSearch, text);
    case 4:
        return outsideSearch('I', text, launch);
    case 5:
        return outsideSearch('T', text, launch);
    case 8:
        return outsideSearch('W', text, launch);
    case 12:
        return outsideSearch('V', text, launch);
    case 6:
        return outsideSearch(kOutsideCustomerSearchProgram, 'P', text, launch);
    case 7:
        return outsideSearch(kOutsideVendorSearchProgram, 'P', text, launch);
    case 9:
        return employeeSearch(text);
    case 10:
        return indexSearch(10, "gl", e.glClient, e.glPath, 259, nullptr);
    case 11: {
        std::string preset = text_trimmedRight(text);
        // Removes leading blanks, so "  A1" starts the search at "A1"; when nothing but blanks is
        // found the whole text is erased. Leading zeros stay, unlike in kind 11 of the other two
        // tables.
        preset.erase(0, preset.find_first_not_of(' ') == std::string::npos ? preset.size()
                                                                           : preset.find_first_not_of(' '));
        // Only the client comes from the caller; the data path is still the session's inventory
        // path.
        return indexSearch(7, "inv", libraryClient, e.invPath, 257, &preset);
    }
    default:
        return "";
    }
}

std::string search_dispatch(SearchOwner owner, int kind, const std::string& text,
                            const OutsideSearchLauncher& launch) {
    // The same number can mean different searches for the two owners, so a kind must be passed
    // with the owner it was defined for.
    return owner == SearchFromInput ? inputSearch(kind, text, launch) : comboSearch(kind, text, launch);
}
