#pragma once
// "Restore from Backup Archive": picks an archive, shows the client it holds and restores it
// into a chosen or a new client number. The archive work is the client-archive library's.

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

class CRestoreArchiveDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRestoreArchiveDlg(QWidget* parent = nullptr);
    // "1. Select Archive"; chooseArchive takes an already chosen path.
    void OnSelectArchive();
    void chooseArchive(const std::string& path);
    void OnRestore();

    QPushButton* selectButton = nullptr; // 1070
    QLabel* detail = nullptr;            // 1071
    QComboBox* destination = nullptr;    // 1072: codes "00" (a new client) and the clients
    QPushButton* restoreButton = nullptr;

private:
    std::string m_archive;
};
