#include "viewerprint.h"

#include "session.h"
#include "sessionenvironment.h"
#include "viewercontrol.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Written beside the target, then put in its place, so a failed write leaves nothing half made.
bool writePrivate(const std::string& path, const std::string& bytes) {
    const std::string part = path + "c";
    ::unlink(part.c_str());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    ::unlink(path.c_str());
    return std::rename(part.c_str(), path.c_str()) == 0;
}

} // namespace

bool viewer_print(const ViewerOptions& options, const std::string& file, const std::vector<std::string>& pages,
                  const ViewerDeliver& deliver) {
    const std::string folder = viewer_privateFolder();
    if (folder.empty())
        return false;
    std::string name = "printtmp." + std::to_string(g_session.userId);
    if (!file.empty()) {
        if (options.printPdf)
            name += ".PDF";
        const std::string path = folder + "/" + name;
        std::string bytes;
        if (!readWhole(file, bytes))
            return false;
        // The caller's own file is never changed: the escape goes into the copy.
        if (options.pclCompress && !options.printPdf)
            bytes = "\033&k2S" + bytes;
        if ((path != file || (options.pclCompress && !options.printPdf)) && !writePrivate(path, bytes))
            return false;
        return deliver(name, path, options.title.empty() ? "QOR Print" : options.title) == 1;
    }
    std::string bytes;
    for (const std::string& page : pages)
        bytes += page + "\n\f";
    const std::string path = folder + "/" + name;
    if (!writePrivate(path, bytes))
        return false;
    return deliver(name, path, "QOR Print") == 1;
}
