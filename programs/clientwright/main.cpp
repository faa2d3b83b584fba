// clientwright.qor: the client creator the main program starts. It runs the new-company wizard
// on the data folder it is handed (QORPAYPATH) and ends with 0 once a client was created, 1
// when the wizard was cancelled or the client could not be made.

#include "bindservices.h"
#include "isam.h"
#include "messageboxes.h"
#include "newcompanywizard.h"
#include "sessionwindow.h"

#include <QApplication>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    const char* path = std::getenv("QORPAYPATH");
    std::string folder = path && *path ? path : ".";
    if (folder.back() != '/')
        folder += '/';
    INTISAM(12, 25, 4);
    const bool created = newcompany_run(nullptr, folder);
    CLISAM();
    return created ? 0 : 1;
}
