#pragma once
// "History": the audit trail of one key (for payroll: one employee) from the module's tracker
// file, with a filter over the action, the user and the secondary key.

#include <QDialog>

#include <string>
#include <vector>

class CQOR_Input;
class CReportCtrl;

struct HistoryRow {
    std::string date, time, user, action, item;
};

// Opens the module's tracker files as kit files 1 to 3 ("<module>track<suffix>" and its
// "_main" and "_secondary" indexes in the module's folder), creating what is missing; an index
// missing beside an existing data file is rebuilt from its records. The files this call opened
// (data, main, secondary), so that only those are closed again.
struct HistoryFilesOpened {
    bool file[3] = {false, false, false};
};
HistoryFilesOpened historyTracker_open(const char* module, const char* suffix);
void historyTracker_close(const HistoryFilesOpened& opened);

// The rows of the key's entries, filtered (lower-case text; empty for none), as the dialog lists
// them: repeated date, time and user left empty.
std::vector<HistoryRow> history_rows(int product, const std::string& key, const std::string& filter);

class CHistoryDlg : public QDialog {
    Q_OBJECT
public:
    CHistoryDlg(QWidget* owner, int product, const std::string& key);
    CReportCtrl* list() const { return list_; }
    CQOR_Input* filterEdit() const { return filter_; }
    void fill();

private:
    void filterChanged();

    int product_;
    std::string key_;
    std::string filterText_;
    CQOR_Input* filter_;
    CReportCtrl* list_;
};
