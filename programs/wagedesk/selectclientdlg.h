#pragma once
// "Select a Client": the clients of the data folder; OK makes the selected one current behind
// its password (and checks its data-format stamp); Delete removes a client that is not the
// current one.

#include <QDialog>

#include <functional>
#include <string>

class QTreeWidget;
class QPushButton;

class CSelectClientDlg : public QDialog {
    Q_OBJECT
public:
    // stampCheck runs the data-format check of the new current client: -1 to go on, else the
    // exit code the program ends with.
    CSelectClientDlg(std::function<int()> stampCheck, QWidget* parent = nullptr);

    void OnOK();
    void OnDelete();
    // The check and switch behind OK: 1 when the client became current, 0 to stay open.
    int switch_to_client(const std::string& number);

    // The new window title after OK.
    const std::string& title() const { return m_title; }
    // Set when the stamp check asked the program to end (the dialog was rejected).
    int endCode() const { return m_endCode; }

    QTreeWidget* list = nullptr; // 1001
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* deleteButton = nullptr; // 1000

private:
    void fill();
    std::string selectedNumber() const;

    std::function<int()> m_stampCheck;
    std::string m_title;
    int m_endCode = -1;
};

// The clients of the folder whose company file opens for update: number ("%-2.2d") and name.
struct DeskClientEntry {
    std::string number;
    std::string name;
};
std::vector<DeskClientEntry> desk_listClients(const std::string& folder);
