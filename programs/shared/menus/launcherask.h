#pragma once
// The menu's one-line questions (a password, a client number, "CONFIRM") through the shared
// library's question box when the program has bound it, else through a plain input dialog.

#include <optional>
#include <string>

// The typed answer; nothing when the user cancelled. hidden hides the typing.
std::optional<std::string> launcher_ask(const std::string& prompt, const std::string& caption, char type,
                                        int length, bool hidden);
