#pragma once
// "Restore from Backup Archive", as both menus show it: picks an archive, shows the client it
// holds and restores it into a chosen or a new client number. The two menus give it other
// control ids, another caption for the archive button and another kind of destination combo,
// so each passes its own look; the archive work is the client-archive library's.

#include <QDialog>

#include <functional>
#include <string>

class CQOR_ComboBox;
class QComboBox;
class QLabel;
class QPushButton;

struct ArchiveRestoreLook {
    const char* dialogName;
    const char* selectCaption;
    const char* selectName;
    const char* detailName;
    const char* destinationName;
    // A coded combo (field type 'A', 2 characters) whose value is the client number; else a
    // drop-down list whose items carry it.
    bool codedDestination;
};

class CArchiveRestoreDlg : public QDialog {
    Q_OBJECT
public:
    // The archive's path from the program's own file-open dialog; empty when cancelled.
    using ChooseFile = std::function<std::string(QWidget* owner)>;

    // The destination lists "Create New Client..." (code 00) and every client of the data
    // folder whose company file can be read.
    CArchiveRestoreDlg(const ArchiveRestoreLook& look, const std::string& dataFolder, ChooseFile chooseFile,
                       QWidget* parent = nullptr);
    void OnSelectArchive();
    // The archive button's step with a path already chosen.
    void chooseArchive(const std::string& path);
    void OnRestore();
    // "00" for a new client, else the chosen client's number.
    std::string destinationCode() const;

    QPushButton* selectButton = nullptr;
    QLabel* detail = nullptr;
    QComboBox* destination = nullptr;
    QPushButton* restoreButton = nullptr;

private:
    ChooseFile m_chooseFile;
    CQOR_ComboBox* m_coded = nullptr;
    std::string m_archive;
};
