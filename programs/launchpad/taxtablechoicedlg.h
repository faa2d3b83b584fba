#pragma once
// "2026 Tax Tables are Available": continue with the client's tables, or switch to a province
// and year. Accepted means the tables were switched.

#include <QDialog>

class CQOR_ComboBox;
class QLabel;
class QRadioButton;

class CTaxTableChoiceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTaxTableChoiceDlg(QWidget* parent = nullptr);

    QRadioButton* notYet = nullptr;
    QRadioButton* switchTo = nullptr;
    CQOR_ComboBox* province = nullptr;
    CQOR_ComboBox* year = nullptr;
    QLabel* question = nullptr;

    void OnOK();
};
