#pragma once
// Why a file or a program could not be used, in plain words for a message: the C library's own
// texts follow the desktop's language, the suite's messages do not.

#include <string>

// "it does not exist", "permission is denied", ... or "system error <n>" for the rarer ones.
std::string text_errorReason(int error);
// A program that could not be started: which one, where it was looked for, and why.
std::string text_startFailure(const std::string& program, const std::string& lookedFor, int error);
