#pragma once
// The client-select window's archive dialogs: the options of a backup or duplicate (documents
// or not), and the restore window (the one both menus show) in this menu's look. The archive
// work itself is the client-archive library's.

#include "archiverestoredlg.h"

#include <QDialog>

#include <string>

class QCheckBox;

class CArchiveOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CArchiveOptionsDlg(char mode, QWidget* parent = nullptr);
    bool includeDocuments() const { return m_documents; }
    QCheckBox* documents = nullptr;

private:
    bool m_documents = false;
};

// The restore window in this menu's look: "1. Select Archive File" and a coded destination.
class CBackupRestoreDlg : public CArchiveRestoreDlg {
    Q_OBJECT
public:
    explicit CBackupRestoreDlg(QWidget* parent = nullptr);
};

// Binds the library's message window and password question to the menu's.
void archivedlg_bindHooks();
// The menu commands; true when the client list is to be refreshed.
bool archivedlg_backup(QWidget* parent, const std::string& client);
bool archivedlg_duplicate(QWidget* parent, const std::string& client);
bool archivedlg_restore(QWidget* parent);
