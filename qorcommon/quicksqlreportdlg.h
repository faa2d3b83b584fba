#pragma once
// The quick SQL report: the rows of a statement over the SQL mirror in a modal "Report" window
// that sizes itself to its contents, or one of four built-in document views with one or two
// header lists above the detail list.

#include "sqldb.h"

#include <QDialog>
#include <QRect>
#include <QSize>

#include <string>

class CSqlResultList;
class QLabel;

struct QuickSqlStatements {
    std::string headerA;
    std::string headerB;
    std::string detail;
};

// The clients whose mirror tables the built-in views read.
struct QuickSqlClients {
    std::string inventory;
    std::string receivables;
    std::string payables;
};

// The statements of built-in view 1 (work order), 2 (quote), 3 (purchase order) or 4 (service
// order) for the document; the caller's values are escaped for the live connection. Empty
// statements for another view, or when a client is not a two-digit number.
QuickSqlStatements quicksql_builtInStatements(int view, const char* documentNumber, const char* packageKey,
                                              MYSQL* connection, const QuickSqlClients& clients);

// What the window's size is made of.
struct QuickSqlSizing {
    int columnPixels = 0; // the detail list's column widths
    int rowHeight = 24;
    int rows = 0;
    int headerArea = 0; // 0 without header statements
    int frame = 4;      // one frame border
    int caption = 24;
    int scrollBar = 17;
    QRect workArea;
};
QSize quicksql_windowSize(const QuickSqlSizing& sizing);

class CQuickSqlReportDlg : public QDialog {
    Q_OBJECT
public:
    CQuickSqlReportDlg(QWidget* owner, const std::string& title, const QuickSqlStatements& statements, int view,
                       int flags);

    // Shows the window and fills the lists: what the dialog does when it opens.
    void start();

    CSqlResultList* headerA() const { return headerA_; }
    CSqlResultList* headerB() const { return headerB_; }
    CSqlResultList* detail() const { return detail_; }
    int headerArea() const { return headerArea_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLists();
    bool headersUsed() const { return !statements_.headerA.empty() || !statements_.headerB.empty(); }

    std::string title_;
    QuickSqlStatements statements_;
    int view_;
    int flags_;
    int headerArea_ = 0;
    CSqlResultList* headerA_;
    CSqlResultList* headerB_;
    CSqlResultList* detail_;
    QLabel* loading_;
};
