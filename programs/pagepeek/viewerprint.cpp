/*
 * Turns the shown file, or the preview's pages when there is none, into one print file in the
 * user's private folder and passes it to the caller's deliver function. A step that fails ends the
 * print with false before delivery.
 */
#include "viewerprint.h"

#include "privatefile.h"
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

} // namespace

bool viewer_print(const ViewerOptions& options, const std::string& file, const std::vector<std::string>& pages,
                  const ViewerDeliver& deliver) {
    const std::string folder = session_privateFolder();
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
        // Nothing is written when the shown file already is the print file and no escape was
        // added; it is delivered where it lies.
        if ((path != file || (options.pclCompress && !options.printPdf)) &&
            !private_writeFile(path, bytes, 0600))
            return false;
        return deliver(name, path, options.title.empty() ? "QOR Print" : options.title) == 1;
    }
    std::string bytes;
    // Pages "A" and "B" become "A\n\fB\n\f", so the last page is ejected too.
    for (const std::string& page : pages)
        bytes += page + "\n\f";
    const std::string path = folder + "/" + name;
    if (!private_writeFile(path, bytes, 0600))
        return false;
    return deliver(name, path, "QOR Print") == 1;
}
