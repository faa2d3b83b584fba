/*
 * Appends one formatted line, stamped with time, user and system number, to a log file named after
 * the session's inventory client. The file is opened and closed for each entry, so a changed
 * session takes effect with the next line.
 */
#include "systemlog.h"

#include "numtext.h"
#include "sessionenvironment.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

std::string debuglog_fileName() {
    return g_session.winBasePath + "/qordebug.log." + g_session.invClient;
}

void debuglog_writeLine(int system, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = num_vprintf(format, args);
    va_end(args);
    std::vector<char> message(text.begin(), text.end());
    message.push_back('\0');

    std::FILE* f = std::fopen(debuglog_fileName().c_str(), "ae");
    if (!f)
        return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char clock[8];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    // The message is passed through %s, so percent signs in it are not formatted again.
    std::fprintf(f, "[%s] U:%s Sys:%d - %s\n", clock, g_session.user.c_str(), system, message.data());
    std::fclose(f);
}
