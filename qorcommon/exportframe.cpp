#include "exportframe.h"

#include "controlfile.h"
#include "datapath.h"
#include "dberror.h"
#include "isam.h"
#include "numtext.h"
#include "session.h"
#include "sessionenvironment.h"
#include "themecolors.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Owned by the frame: the module table of the library, refilled by every session set-up and
// changed only by _questionBox_setPaths in between.
CommonModuleRow g_modules[5] = {{"gl", {}, {}}, {"ar", {}, {}}, {"ap", {}, {}}, {"inv", {}, {}}, {"pay", {}, {}}};

} // namespace

CommonModuleRow* common_moduleRow(int module) {
    if (module < 1 || module > 5)
        return nullptr;
    return &g_modules[module - 1];
}

CommonModuleRow& common_moduleRowOrInv(int module) {
    if (module == 1 || module == 2 || module == 3 || module == 5)
        return g_modules[module - 1];
    return g_modules[3];
}

std::string& common_currentClient() {
    // Owned by the library: outlives every session set-up.
    static std::string client;
    return client;
}

void common_sessionSetUp(int steps) {
    // Nothing of an earlier call may linger: a variable the program removed is gone here too.
    g_session = SessionEnvironment{};
    session_readEnvironment();
    if (steps & SetUpControlFile)
        session_parseControlFile(1);
    if (steps & SetUpInstallFacts)
        session_readInstallFacts();
    if (steps & SetUpTheme)
        ui_setDefaultThemeColors();
    const SessionEnvironment& s = g_session;
    g_modules[0].path = s.glPath, g_modules[0].client = s.glClient;
    g_modules[1].path = s.arPath, g_modules[1].client = s.arClient;
    g_modules[2].path = s.apPath, g_modules[2].client = s.apClient;
    g_modules[3].path = s.invPath, g_modules[3].client = s.invClient;
    g_modules[4].path = s.payPath, g_modules[4].client = s.payClient;
}

int common_startKit(CommonKitBracket::Start start, int buffers, int files, int sectors) {
    const int result = start == CommonKitBracket::Tree ? INTREE(buffers, files, sectors)
                                                       : INTISAM(buffers, files, sectors);
    if (result == 0 || result == ISAM_ERR_RUNNING)
        return result;
    // A kit that did not start is not running: going on would fail at every file.
    db_fatalError(start == CommonKitBracket::Tree ? "INTREE" : "INTISAM", 1);
}

CommonKitBracket::CommonKitBracket(int module, Start start, int buffers, int files, int sectors) {
    started_ = common_startKit(start, buffers, files, sectors) == 0;
    const CommonModuleRow& row = common_moduleRowOrInv(module);
    MKN_SETUP(row.path.c_str(), row.client.c_str());
}

CommonKitBracket::~CommonKitBracket() {
    for (int i = 0; i < openCount_; ++i)
        CLSFIL(opened_[i], 3);
    if (started_)
        CLISAM();
}

void CommonKitBracket::open(const char* stem, int fileNumber) {
    db_openFile(stem, fileNumber, 3);
    if (openCount_ < static_cast<int>(std::size(opened_)))
        opened_[openCount_++] = fileNumber;
}

bool common_haveApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void common_onGuiThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void common_paintNow(QWidget* window) {
    if (!window)
        return;
    window->update();
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string common_format(std::size_t size, const char* format, va_list args) {
    // The library's texts carry '.' decimals whatever the user's locale, as the programs' do.
    std::string text = num_vprintf(format ? format : "", args);
    if (size > 0 && text.size() > size - 1)
        text.resize(size - 1);
    return text;
}

int common_copySetter(char* buffer, std::size_t size, const char* text) {
    const char* t = text ? text : "";
    const std::size_t kept = std::min(std::strlen(t), size - 1);
    std::memcpy(buffer, t, kept);
    buffer[kept] = '\0';
    return static_cast<int>(kept + 1);
}
