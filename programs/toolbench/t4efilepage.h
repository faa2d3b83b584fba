#pragma once
// The "T4 E-File" page: the transmitter particulars (pyt619) and the employer particulars
// (pyt4sum) the T4 e-file needs, one tab each, edited in a list of titles and values.

#include "t4settings.h"

#include <QWidget>

#include <vector>

class CReportCtrl;
class QTabBar;

class CT4EFilePage : public QWidget {
    Q_OBJECT
public:
    explicit CT4EFilePage(QWidget* parent);

    // The two tabs and the list; the Transmitter tab is loaded.
    void Initialize();
    // Shows the tab's form: the stored values, a default for each empty one.
    void LoadTab(int tab);
    // Writes the shown tab's file when anything changed; a file that cannot be written is
    // reported and the page keeps its values (false).
    bool Save();

    QTabBar* tabs() const { return m_tabs; }
    CReportCtrl* list() const { return m_list; }
    bool IsChanged() const { return m_changed; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTabChange(int tab);

    QTabBar* m_tabs = nullptr;
    CReportCtrl* m_list = nullptr;
    std::vector<T4SettingsField> m_fields;
    int m_tab = 0;
    bool m_changed = false;
};
