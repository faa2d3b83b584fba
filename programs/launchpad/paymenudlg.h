#pragma once
// The main menu of an opened client: six tabs of large buttons, one per module program. It
// starts modules without waiting for them, hears their end through its message socket, runs
// the tax-table and data-format checks when it opens, and closes only when none of its modules
// still runs.

#include <QDialog>

#include <memory>
#include <vector>

class CStyledButton;
class MenuMessageListener;
class QSocketNotifier;
class QTabWidget;
class QPushButton;
struct MenuMessage;

class CPayMenuDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPayMenuDlg(QWidget* parent = nullptr);
    ~CPayMenuDlg() override;

    // The menu's id as QORMENUHWND hands it over.
    long long menuId() const { return m_menuId; }
    QTabWidget* tabs() const { return m_tabs; }
    // The module buttons in the order of the module table.
    const std::vector<CStyledButton*>& moduleButtons() const { return m_buttons; }
    QPushButton* closeButton() const { return m_close; }
    bool yearEndFlag() const { return m_yearEnd; }

    void module_start(const std::string& program, const std::string& mode, const std::string& title);
    void OnModuleButton(int index);
    // Handles waiting messages of modules now (the socket notifier does it by itself).
    void receiveMessages(int timeoutMs = 0);
    void onMessage(const MenuMessage& message);
    // Runs the checks of the opening; done by the window once it is shown.
    void opening();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showTab(int tab);
    void layout();

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<CStyledButton*> m_buttons;
    std::unique_ptr<MenuMessageListener> m_listener;
    QSocketNotifier* m_notifier = nullptr;
    long long m_menuId = 0;
    bool m_yearEnd = false;
    bool m_opened = false;
    QPixmap* m_logo = nullptr;
};
