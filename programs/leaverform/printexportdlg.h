#pragma once
// "Print / Export": three large buttons, each producing its output at once and leaving the
// dialog open, and Continue and Cancel, which close it.

#include <QDialog>

#include <functional>

class QPushButton;

class CPrintExportDlg : public QDialog {
public:
    using Output = std::function<void(int kind)>;
    CPrintExportDlg(Output output, QWidget* parent = nullptr);

    QPushButton* manualButton() const { return m_manual; }
    QPushButton* formButton() const { return m_form; }
    QPushButton* xmlButton() const { return m_xml; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    Output m_output;
    QPushButton *m_manual = nullptr, *m_form = nullptr, *m_xml = nullptr, *m_continue = nullptr,
                *m_cancel = nullptr;
};
