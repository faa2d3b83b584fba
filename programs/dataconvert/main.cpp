// dataconvert.qor: the data-conversion program the main program waits for when a client's
// data-format stamp is older than it can upgrade itself. No conversion of those old layouts is
// built here: it says so, naming the stamp, and ends with 1, so the stamp is left as it was.

#include "dataupgrade.h"
#include "messageboxes.h"
#include "msgseam.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    const char* path = std::getenv("QORPAYPATH");
    const char* client = std::getenv("QORPAYCL");
    std::string folder = path && *path ? path : ".";
    if (folder.back() != '/')
        folder += '/';
    const std::string companyFile = folder + "payname." + (client ? client : "");
    char text[160];
    std::snprintf(text, sizeof text, "The data of stamp V%03d cannot be converted here", upgrade_readStamp(companyFile.c_str()));
    msg_box(text, "Data Conversion");
    return 1;
}
