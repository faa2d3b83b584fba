#pragma once
// The main window of wagedesk: six group buttons whose sub-buttons start the payroll modules,
// the date, client and tax-table lines, and the status bar with the update check's line. Its
// start-up finds the data folder and the first client, asks the client's password, checks the
// data-format stamp and offers the current tax tables.

#include <QDialog>

#include <map>
#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QThread;
class QGroupBox;

class CPayrollMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPayrollMainDlg(QWidget* parent = nullptr);
    ~CPayrollMainDlg() override;

    // The start-up steps: -1 when the window is to stay, else the code the program ends with.
    // updateCheck false leaves the start-up's update check out (tests run it themselves).
    int startUp(bool updateCheck = true);
    // The code to end with once the window closed.
    int exitCode() const { return m_exitCode; }

    // The controls by their identifiers (buttons, group boxes, labels).
    QPushButton* button(int id) const;
    QGroupBox* groupBox(int id) const;
    QLabel* dateLabel = nullptr;     // 1046
    QLabel* clientLabel = nullptr;   // 1047
    QLabel* taxTableLine = nullptr;  // 1056
    QLabel* statusPane[3] = {};      // the status bar's parts
    QMenu* popupMenu(int buttonId) const;

    // What the buttons and commands do.
    void OnButton(int id);
    void OnGroup(int id);
    void OnSelectClient();
    void OnChangePath();
    void OnBackupClient();
    void OnRestoreClient();
    void OnDuplicateClient();
    void OnTimeSheetReset();
    void OnCheckForUpdates();
    void OnStatusClick(int part);
    void refresh_tax_table_line();
    // The data-format check of the current client: -1 to go on, else the exit code.
    int runStampCheck();
    // Starts the update check on its worker thread (none without an update server).
    void startUpdateCheck();
    bool updateCheckRunning() const;
    void waitForUpdateCheck();
    void setStatusText(int part, const QString& text);
    // The Help pop-up's items that need an address of the maker are off while it is not set.
    void updateLinkItems();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void setClientLines(const std::string& title);
    void showGroup(int groupId, bool open);
    void endProgram(int code);

    std::map<int, QPushButton*> m_buttons;
    std::map<int, QGroupBox*> m_boxes;
    std::map<int, bool> m_groupOpen;
    std::map<int, QMenu*> m_menus;
    QThread* m_updateThread = nullptr;
    int m_exitCode = 0;
};

// The window title of a client: "QOR - Payroll - Client %s - %s".
std::string desk_windowTitle(const std::string& client, const std::string& companyName);
