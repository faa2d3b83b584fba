/*
 * Lays out dialog buttons, prepares lists, finds windows and asks the user for files. Both file
 * functions try three ways in the same order: the remote queue in g_session, then the handler from
 * filedlg_handler, then a Qt dialog, so the handler is not asked while a remote queue is set.
 * Callers pass byte strings, which ui_fromAnsi and ui_toAnsi convert where Qt is involved. Two
 * things outlast a call: the last save answer, and the images kept as a property on each list.
 */
#include "windowhelpers.h"

#include "ansitext.h"
#include "buttonrow.h"
#include "filedialogseam.h"
#include "filefilter.h"
#include "qorservices.h"
#include "sessionenvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <filesystem>

namespace {

constexpr const char* kSmallImagesProperty = "qorSmallImageList";

void layoutRow(int left, int right, int bottom, int width, int height, const std::vector<QWidget*>& buttons,
               bool enable) {
    std::vector<int> lefts = buttonrow_lefts(left, right, width, static_cast<int>(buttons.size()));
    int top = buttonrow_top(bottom, height);
    // Runs over the positions, so a button that got none is left as it is. A null button is
    // skipped but keeps its place, which leaves a gap in the row.
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        QWidget* b = buttons[i];
        if (!b)
            continue;
        b->setGeometry(lefts[i], top, width, height);
        b->show();
        if (enable)
            b->setEnabled(true);
    }
}

} // namespace

int ui_findWindowByTitle(const char* text, int flags) {
    QString wanted = ui_fromAnsi(text ? text : "").left(60);
    // The desktop lists no other program's windows; this program's own are searched in the
    // order they were made.
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        QString title = w->title().left(127);
        if (!title.contains(wanted))
            continue;
        // A duration of 0 keeps the alert until the window becomes active. The other flag bits
        // have no effect.
        if (flags & 0x04)
            w->alert(0);
        return title.contains("Sumatra") ? 3 : 1;
    }
    return 0;
}

void dlg_layoutButtonRow(QWidget* /*dialog*/, int left, int /*top*/, int right, int bottom, int width,
                         int height, const std::vector<QWidget*>& buttons) {
    layoutRow(left, right, bottom, width, height, buttons, false);
}

void dlg_layoutEnableButtonRow(QWidget* /*dialog*/, int left, int /*top*/, int right, int bottom, int width,
                               int height, const std::vector<QWidget*>& buttons) {
    layoutRow(left, right, bottom, width, height, buttons, true);
}

// dlg_layoutButtonRow shows such a control again but leaves it disabled; dlg_layoutEnableButtonRow
// undoes both steps.
void dlg_hideControls(QWidget* /*dialog*/, const std::vector<QWidget*>& controls) {
    for (QWidget* c : controls) {
        if (!c)
            continue;
        c->setEnabled(false);
        c->hide();
    }
}

void list_setExplorerStyle(QAbstractItemView* list) {
    if (!list)
        return;
    list->setMouseTracking(true);
    // Set on the viewport because that is the widget an item view paints its rows on.
    list->viewport()->setAttribute(Qt::WA_Hover);
    // Qt paints every widget through a back buffer; nothing more is needed for that part.
}

void list_setSmallImageList(QAbstractItemView* list, const QList<QIcon>* images) {
    if (!list)
        return;
    if (!images || images->isEmpty()) {
        // An invalid QVariant removes the dynamic property, and an invalid size brings back the
        // style's own icon size.
        list->setProperty(kSmallImagesProperty, QVariant());
        list->setIconSize(QSize());
        return;
    }
    // The property holds its own copy of the list, so the caller's may go away afterwards.
    list->setProperty(kSmallImagesProperty, QVariant::fromValue(*images));
    // The first size of the first image counts for the whole list; an icon that reports no sizes
    // gives 16 by 16.
    QList<QSize> sizes = images->first().availableSizes();
    list->setIconSize(sizes.isEmpty() ? QSize(16, 16) : sizes.first());
}

QList<QIcon> list_smallImageList(const QAbstractItemView* list) {
    return list ? list->property(kSmallImagesProperty).value<QList<QIcon>>() : QList<QIcon>();
}

QStringList file_dialogNameFilters(const char* filter, const char* extension) {
    QStringList nameFilters;
    for (const FileFilter& f : file_parseFilter(filter ? filter : "", extension ? extension : "")) {
        QString patterns = ui_fromAnsi(f.pattern).replace(';', ' ');
        QString description = ui_fromAnsi(f.description);
        // Qt wants the patterns in brackets, separated by spaces. A description that already ends
        // in its patterns loses them first: "Text (*.txt;*.csv)" with the pattern "*.txt;*.csv"
        // becomes "Text (*.txt *.csv)" instead of showing them twice.
        QString suffix = " (" + ui_fromAnsi(f.pattern) + ")";
        if (description.endsWith(suffix))
            description.chop(suffix.size());
        nameFilters << description + " (" + patterns + ")";
    }
    return nameFilters;
}

const char* file_saveDialog(const char* name, const char* ext, const char* title, const char* filter,
                            QWidget* owner) {
    // Owned by file_saveDialog: its answer, valid until the next call.
    static std::string chosen;
    // Copied before chosen changes, so a caller may pass the pointer from an earlier call as the
    // name.
    const std::string fileName = name ? name : "";
    if (!g_session.remoteQueue.empty()) {
        chosen = g_session.remoteQueue + "/" + fileName;
        return chosen.c_str();
    }
    if (const FileDialogHandler& seam = filedlg_handler()) {
        chosen = seam({true, fileName, ext ? ext : "", title ? title : "", filter ? filter : ""}).value_or("");
        return chosen.c_str();
    }
    QFileDialog dialog(owner ? owner : QApplication::activeWindow(), ui_fromAnsi(title ? title : ""));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilters(file_dialogNameFilters(filter, ext));
    dialog.setDefaultSuffix(ui_fromAnsi(ext ? ext : ""));
    dialog.selectFile(ui_fromAnsi(fileName.substr(0, 260)));
    // Without this a cancelled dialog would return the path from the call before.
    chosen.clear();
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = ui_toAnsi(dialog.selectedFiles().first());
    return chosen.c_str();
}

// In each of the three ways fileName is replaced only once there is a path, so after Cancel the
// caller still has the name it passed in.
std::string file_openDialog(std::string& fileName, const char* extension, const char* title,
                            const char* filter, QWidget* owner) {
    std::string ext = extension ? extension : "";
    if (!g_session.remoteQueue.empty()) {
        // In a remote session the file lives on the user's PC, which sends a copy.
        char name[260] = {};
        // copy adds no terminator; the zeroed array and the limit of 259 characters supply it. The
        // service gets this buffer as the proposed name, and it is read back as the chosen file's
        // name when a path was returned.
        fileName.copy(name, sizeof name - 1);
        const QorServices& services = qor_services();
        std::string path = svc_text(
            services.remoteFileOpenDlg
                ? services.remoteFileOpenDlg(name, ext.c_str(), title ? title : "", filter ? filter : "", 2)
                : nullptr);
        if (!path.empty())
            fileName = name;
        return path;
    }
    if (const FileDialogHandler& seam = filedlg_handler()) {
        const std::string path =
            seam({false, fileName, ext, title ? title : "", filter ? filter : ""}).value_or("");
        if (!path.empty())
            fileName = std::filesystem::path(path).filename().string();
        return path;
    }
    QStringList nameFilters = file_dialogNameFilters(filter, extension);
    QFileDialog dialog(owner ? owner : QApplication::activeWindow(), ui_fromAnsi(title ? title : ""));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(ui_fromAnsi(ext));
    if (!fileName.empty())
        dialog.selectFile(ui_fromAnsi(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().first();
    // The caller gets the bare name here and the full path as the result.
    fileName = ui_toAnsi(QFileInfo(path).fileName());
    return ui_toAnsi(path);
}
