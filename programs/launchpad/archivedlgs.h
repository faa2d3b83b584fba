#pragma once
// The client-select window's archive dialogs: the options of a backup or duplicate (documents
// or not), and the restore window that picks an archive, shows its client and takes the
// destination. The archive work itself is the client-archive library's.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class CQOR_ComboBox;

class CArchiveOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CArchiveOptionsDlg(char mode, QWidget* parent = nullptr);
    bool includeDocuments() const { return m_documents; }
    QCheckBox* documents = nullptr;

private:
    bool m_documents = false;
};

class CBackupRestoreDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBackupRestoreDlg(QWidget* parent = nullptr);
    // "1. Select Archive File" with a path already chosen.
    void chooseArchive(const std::string& path);
    void OnSelectArchive();
    void OnRestore();

    QLabel* detail = nullptr;
    CQOR_ComboBox* destination = nullptr;
    QPushButton* restore = nullptr;

private:
    std::string m_archive;
};

// Binds the library's message window and password question to the menu's.
void archivedlg_bindHooks();
// The menu commands; true when the client list is to be refreshed.
bool archivedlg_backup(QWidget* parent, const std::string& client);
bool archivedlg_duplicate(QWidget* parent, const std::string& client);
bool archivedlg_restore(QWidget* parent);
