#pragma once
// "Password": asks a client's password without showing it. With a stored password its OK
// checks the typed one (letter case does not count) and stays open with a beep on a mismatch;
// without one it only takes the typing. The password is never shown, logged or kept.

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

class CClientPasswordDlg : public QDialog {
    Q_OBJECT
public:
    CClientPasswordDlg(std::optional<std::string> stored, QWidget* parent = nullptr);
    ~CClientPasswordDlg() override;
    void OnOK();
    const std::string& typed() const { return m_typed; }

    QLineEdit* edit = nullptr; // 1002

private:
    std::optional<std::string> m_stored;
    std::string m_typed;
};
