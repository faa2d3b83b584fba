#pragma once
// The one-line system log of the shared library: "<Windows base>/qordebug.log.<inventory
// client>", one line "[HH:MM] U:<user> Sys:<system> - <message>" per entry.

#include <string>

std::string debuglog_fileName();
// Appends one line; nothing happens when the file cannot be opened.
void debuglog_writeLine(int system, const char* format, ...) __attribute__((format(printf, 2, 3)));
