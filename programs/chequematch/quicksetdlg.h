#pragma once
// "Quick Set": cheque numbers typed one after another are set Cashed; the last one can be
// undone.

#include <QDialog>

#include <functional>
#include <string>

class CChequeList;
class CQOR_Input;
class QLabel;
class QPushButton;

class CQuickSetDlg : public QDialog {
    Q_OBJECT
public:
    // `changed` refreshes the main list's row of a record.
    CQuickSetDlg(CChequeList& cheques, std::function<void(int record)> changed, QWidget* parent = nullptr);

    // Enter (or Tab) in the input with a text in it.
    void OnEnter(const std::string& number);
    void OnUndo();

    CQOR_Input* input() const { return m_input; }
    QLabel* lastCheque() const { return m_label; }
    QPushButton* undoButton() const { return m_undo; }

private:
    CChequeList& m_cheques;
    std::function<void(int)> m_changed;
    CQOR_Input* m_input = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_undo = nullptr;
};
