#pragma once
// The look-up behind a field's search kind: the typed input and the combo box name their
// searches by the same small numbers, but each has its own table. A look-up is either one of
// the shared library's searches (through the service table, qorservices.h) or the outside
// inventory search program, run as a modal child that replies with the chosen key.

#include <functional>
#include <string>

enum SearchOwner { SearchFromInput = 0, SearchFromCombo = 1 };

// The outside search programs, relative to the program folder.
inline constexpr const char* kOutsideSearchProgram = "inv/stockfinder.qor";
inline constexpr const char* kOutsideCustomerSearchProgram = "ar/custfinder.qor";
inline constexpr const char* kOutsideVendorSearchProgram = "ap/vendfinder.qor";

// Runs the program (the outside search program in the program folder) as a modal child that replies; its
// answer is then child_replyText() (childprogram.h). The controls hand in child_launchModal with their parent
// window.
using OutsideSearchLauncher = std::function<void(const char* program)>;

// The text a look-up starts from: the field's text with every '?' removed.
std::string search_startText(const std::string& fieldText);

// The look-up of the kind for that owner, started from the text; the chosen key, empty when
// the user cancelled or the kind names no look-up.
std::string search_dispatch(SearchOwner owner, int kind, const std::string& text,
                            const OutsideSearchLauncher& launch);

// The shared library's own lookup edit has a table of its own: kind 11 searches the library's
// current client, which the library keeps apart from the session's clients.
std::string search_lookupEdit(int kind, const std::string& text, const std::string& libraryClient,
                              const OutsideSearchLauncher& launch);
