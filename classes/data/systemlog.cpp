#include "systemlog.h"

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
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> message(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);

    std::FILE* f = std::fopen(debuglog_fileName().c_str(), "ae");
    if (!f)
        return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char clock[8];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    std::fprintf(f, "[%s] U:%s Sys:%d - %s\n", clock, g_session.user.c_str(), system, message.data());
    std::fclose(f);
}
