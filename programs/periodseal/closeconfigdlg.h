#pragma once
// "Configuration": the five modules' close configurations side by side; a double click on a
// module's column opens its configuration. Escape does not close it, only "Close".

#include <QDialog>

class CReportCtrl;
class QPushButton;

class CCloseConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCloseConfigDlg(QWidget* parent = nullptr);
    // Session, kit, the GL account master and the module tables; false when the program ends.
    bool Start();
    // The grid filled from the five files as stored.
    void Fill();
    // A double click on the column of a module (1 to 5).
    void OnEditColumn(int column);

    CReportCtrl* grid() const { return grid_; }
    QPushButton* closeButton() const { return close_; }

    void reject() override {}
    void OnClose();

private:
    CReportCtrl* grid_ = nullptr;
    QPushButton* close_ = nullptr;
    bool masterOpen_ = false;
};
