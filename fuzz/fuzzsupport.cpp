/*
 * Makes one temporary folder on first request and keeps its path for the life of the process, so
 * that a later write under the same name replaces the earlier bytes.
 */
#include "fuzzsupport.h"

#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

const std::string& fuzz_folder() {
    static const std::string folder = [] {
        std::string path =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qorfuzz.XXXXXX";
        // mkdtemp puts the real letters over the X's in place, so path names the new folder
        // afterwards.
        if (!mkdtemp(path.data()))
            std::abort();
        return path;
    }();
    return folder;
}

std::string fuzz_file(const std::string& name) {
    return fuzz_folder() + "/" + name;
}

std::string fuzz_writeFile(const std::string& name, std::string_view bytes) {
    std::string path = fuzz_file(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

void fuzz_quietMessages() {
    msg_setHandler([](const std::string&, const std::string&, int) { return static_cast<int>(AnswerOk); });
}
