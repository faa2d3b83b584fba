#pragma once
// The quick dump: a program declares columns, adds rows of texts and shows them in a modal
// "Quick Dump" window without a dialog of its own. The model lives in the library between the
// calls; showing the window consumes it.

#include <QDialog>
#include <QSize>

#include <string>
#include <vector>

class CReportCtrl;

struct QuickDumpColumn {
    std::string title;
    int type = '@';
    int width = 0; // characters; 0 hides the column
    int format = -1;
};

struct QuickDumpModel {
    static constexpr std::size_t kMaxColumns = 15;
    static constexpr std::size_t kMaxRows = 2000;
    static constexpr std::size_t kMaxCell = 80;
    static constexpr std::size_t kMaxTitle = 83;

    std::string title;
    int minWidth = 250;
    int minHeight = 400;
    int showHeaders = 1;
    int sortColumn = -1;
    int sortDirection = 1;
    std::vector<QuickDumpColumn> columns;
    std::vector<std::vector<std::string>> rows;

    // Forgets columns, rows and the sort; title, minimum size and header flag stay.
    void reset();
};

// The library's one model.
QuickDumpModel& quickdump_model();

// The window's size: the list's character width times the columns' widths (each plus 1), at
// most 800 and at least the minimum width; 25 pixels a row plus 80, 20 less without headers, at
// most 600 and at least the minimum height.
QSize quickdump_windowSize(const std::vector<int>& columnWidths, int rows, int minWidth, int minHeight,
                           bool headers, double charWidth);

class CQuickDumpDlg : public QDialog {
    Q_OBJECT
public:
    // Moves the model's columns and rows into the list.
    explicit CQuickDumpDlg(QWidget* owner);
    CReportCtrl* list() const { return list_; }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CReportCtrl* list_;
};
