#pragma once
// "Procedures": the payroll month end or year end of the period close program, with the GL
// update offered after a month end.

#include "periodclose.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CPeriodCloseDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPeriodCloseDlg(int closeType, QWidget* parent = nullptr);
    // Session, kit and the file set; false when the program ends.
    bool Start();
    // The file set, the caption and the description, on the session as it stands.
    void Load();
    void OnProceedCloseout();

    QPushButton* proceedButton() const { return proceed_; }
    QPushButton* cancelButton() const { return cancel_; }
    QComboBox* updateGlCombo() const { return updateGl_; }
    QPlainTextEdit* descriptionText() const { return description_; }
    PeriodCloseState& state() { return state_; }

    void reject() override;

private:
    PeriodCloseState state_;
    QPushButton* proceed_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QComboBox* updateGl_ = nullptr;
    QLabel* updateGlLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};
