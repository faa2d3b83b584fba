/*
 * Finds picture and template files by testing candidate paths in a fixed order.
 */
#include "resourcefile.h"

#include "sessionenvironment.h"

#include <unistd.h>

namespace {

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string res_findFile(const std::string& name) {
    std::string here = "resource/" + name;
    // The fallback is returned untested, so the caller may get a path to a file that does not
    // exist.
    return exists(here) ? here : "../../resource/" + name;
}

std::string res_logoFile() {
    const std::string base = g_session.winBasePath;
    // The most specific file comes first, since the loop returns the first hit.
    const std::string candidates[] = {base + "/logo.bmp." + g_session.invClient, base + "/logo.bmp",
                                      "resource/logo.bmp", "resource/qorlogo.bmp"};
    for (const auto& c : candidates)
        if (exists(c))
            return c;
    return {};
}
