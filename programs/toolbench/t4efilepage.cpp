/*
 * Edits one settings file at a time in a list of titles and values. Loading a tab reads its file
 * into the field vector, fills empty fields with company defaults and builds one row per field;
 * saving copies the cells back into the vector and writes it. The changed flag links the two:
 * edits, defaults and a failed read set it, and only a successful write clears it.
 */
#include "t4efilepage.h"

#include "datapath.h"
#include "msgseam.h"
#include "payname.h"
#include "reportctrl.h"
#include "t4efiledefaults.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabBar>

#include <string>

namespace {

constexpr int kDataColumn = 1;

} // namespace

CT4EFilePage::CT4EFilePage(QWidget* parent) : QWidget(parent) {
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("t4tabs");
    m_list = new CReportCtrl(this);
    m_list->setObjectName("t4list");
}

void CT4EFilePage::Initialize() {
    m_tabs->addTab("Transmitter");
    m_tabs->addTab("Employer");
    m_list->AddColumn({"Title", '@', 40, {}});
    m_list->AddColumn({"Data", '@', 60, {}});
    m_list->SetGridLines(true);
    // The values take what the titles leave of the page.
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->EnableEdit(1);
    connect(m_list, &CReportCtrl::notifyParent, this, [this](int message, long long, long long) {
        if (message == RPT_EDIT_COMMITTED)
            m_changed = true;
    });
    LoadTab(0);
    // Connected after the tabs are added and the first is loaded, so adding them cannot start a
    // save and a load.
    connect(m_tabs, &QTabBar::currentChanged, this, &CT4EFilePage::OnTabChange);
}

void CT4EFilePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, 0, width(), tabHeight);
    m_list->setGeometry(0, tabHeight, width(), height() - tabHeight);
}

void CT4EFilePage::LoadTab(int tab) {
    m_tab = tab;
    m_fields = t4xml_defineSettingsFields(tab);
    std::string path = db_makeFileName(t4xml_settingsFileStem(tab));
    // A file that could not be read counts as a change, so the next save writes it even without an
    // edit.
    if (!t4xml_readSettings(path.c_str(), m_fields))
        m_changed = true;
    m_list->EndEdit(false);
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    for (size_t n = 0; n < m_fields.size(); ++n) {
        T4SettingsField& field = m_fields[n];
        if (field.value.empty()) {
            std::string fallback = t4efile_defaultValue(field.tag, g_companyHeader);
            if (!fallback.empty()) {
                field.value = fallback;
                m_changed = true;
            }
        }
        const int row = m_list->InsertRow(m_list->GetRowCount(), field.label.c_str());
        m_list->SetCellText(row, kDataColumn, field.value.c_str());
        m_list->SetCellEditable(row, kDataColumn, 1, '@', field.width, 0);
        // The key ties the row to its index in the field vector; Save finds the field by it.
        m_list->SetRowKey(row, static_cast<int>(n));
    }
}

bool CT4EFilePage::Save() {
    // This comes before the flag is tested, because committing an open editor is what sets the
    // flag for that edit.
    m_list->EndEdit(true);
    if (!m_changed)
        return true;
    for (int row = 0; row < m_list->GetRowCount(); ++row) {
        const int n = m_list->GetRowKey(row);
        if (n < 0 || static_cast<size_t>(n) >= m_fields.size())
            continue;
        T4SettingsField& field = m_fields[static_cast<size_t>(n)];
        field.value = t4efile_storedValue(field.tag, m_list->GetCellValue(row, kDataColumn));
    }
    std::string path = db_makeFileName(t4xml_settingsFileStem(m_tab));
    std::string error;
    if (!t4xml_writeSettings(path.c_str(), m_fields, &error)) {
        msg_box("Could not write " + path + "\n\n" + error);
        return false;
    }
    m_changed = false;
    return true;
}

void CT4EFilePage::OnTabChange(int tab) {
    // Save must run while m_tab still names the old tab, since it picks the file to write.
    if (!Save()) {
        // The values not written stay on their own tab.
        QSignalBlocker quiet(m_tabs);
        // Without the blocker this would signal another tab change and start a second save.
        m_tabs->setCurrentIndex(m_tab);
        return;
    }
    LoadTab(tab);
}
