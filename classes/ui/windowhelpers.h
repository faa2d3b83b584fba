#pragma once
// Small helpers around windows that several programs share.

#include <QIcon>
#include <QList>
#include <QStringList>
#include <string>
#include <vector>

class QAbstractItemView;
class QWidget;

// The first top-level window of this program whose title contains the text (at most 60
// characters; titles are read up to 127): 0 when there is none, 3 when its title contains
// "Sumatra" (the PDF viewer), else 1. Flag 0x04 flashes that window once.
int ui_findWindowByTitle(const char* text, int flags);

// Places and shows the buttons on one row between left and right above the bottom edge (the
// top is not used); at most 21 buttons.
void dlg_layoutButtonRow(QWidget* dialog, int left, int top, int right, int bottom, int width, int height,
                         const std::vector<QWidget*>& buttons);
// The same, and enables each button.
void dlg_layoutEnableButtonRow(QWidget* dialog, int left, int top, int right, int bottom, int width,
                               int height, const std::vector<QWidget*>& buttons);
// Disables and hides each control.
void dlg_hideControls(QWidget* dialog, const std::vector<QWidget*>& controls);

// The look of the desktop's file lists: rows highlighted under the mouse, drawn double-buffered.
void list_setExplorerStyle(QAbstractItemView* list);
// The list's small images (its icon size is theirs); null clears them.
void list_setSmallImageList(QAbstractItemView* list, const QList<QIcon>* images);
// The images a list was given, for its drawing; empty when it has none.
QList<QIcon> list_smallImageList(const QAbstractItemView* list);

// Lets the user choose an existing file (in a remote session on the user's PC, through the
// shared library's remote file open). After OK fileName receives the chosen file's name
// without its folder and the full path is returned; after Cancel an empty text.
std::string file_openDialog(std::string& fileName, const char* extension, const char* title,
                            const char* filter, QWidget* owner);

// The file-type choices of the file dialogs for a filter in the programs' form; an empty filter
// gives one choice for the extension.
QStringList file_dialogNameFilters(const char* filter, const char* extension);
// Where to write a file to be saved: with a local queue "<queue folder>/<name>" without asking
// (the caller then sends the save request), else the path chosen in the save dialog (asking
// before overwriting), empty after Cancel. Valid until the next call.
const char* file_saveDialog(const char* name, const char* ext, const char* title, const char* filter,
                            QWidget* owner);
