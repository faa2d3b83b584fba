#pragma once
// The launcher's first window: the clients of the data folder, opening one behind its
// password, the new-company wizard, client archives, deleting a client and the data folder.

#include "clientlist.h"
#include "menupicture.h"

#include <QDialog>

#include <memory>
#include <vector>

class CReportCtrl;
class CUpdateCheck;
class QLabel;
class QMenu;
class QPushButton;

class CClientSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowColour = 0; // see the source: RGB(246, 249, 255)

    explicit CClientSelectDlg(QWidget* parent = nullptr);
    ~CClientSelectDlg() override;

    void clientList_refresh();
    void OnOpenClient();
    void OnNewCompany();
    void OnChangePath();
    void OnBrowse();
    void switchToFolder(const std::string& folder);
    void OnBackup();
    void OnDuplicate();
    void OnRestore();
    void client_delete();

    CReportCtrl* list() const { return m_list; }
    const std::vector<ClientListEntry>& entries() const { return m_entries; }
    QString paneText(int pane) const;
    void setPaneText(int pane, const QString& text);
    QMenu* changePathMenu() const { return m_pathMenu; }
    CUpdateCheck* updateCheck() const { return m_update; }
    bool updateAvailable() const;
    QPushButton* button(int id) const;
    // The update check of the start (normally begun by the window's initialisation).
    void startUpdateCheck();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int selectedEntry() const;
    bool askPassword(const ClientListEntry& entry);
    void layout();

    CReportCtrl* m_list = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_newCompany = nullptr;
    QPushButton* m_changePath = nullptr;
    QPushButton* m_backup = nullptr;
    QWidget* m_statusBar = nullptr;
    QLabel* m_panes[3] = {};
    QLabel* m_warnIcon = nullptr;
    QMenu* m_pathMenu = nullptr;
    QMenu* m_backupMenu = nullptr;
    QMenu* m_clientMenu = nullptr;
    QPixmap* m_logo = nullptr;
    std::vector<ClientListEntry> m_entries;
    CUpdateCheck* m_update = nullptr;
};
