#pragma once
// The Help pop-up's small windows: the support question mailed to the maker, the About box
// with its two links, and the maker's contact information.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The maker's name, rights notice and address as the boxes show them.
extern const char* const kMakerName;
extern const char* const kMakerNotice;
extern const char* const kMakerAddress;
extern const char* const kMakerTelephone;

class CSupportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSupportDlg(QWidget* parent = nullptr);
    void OnEmail();

    QPlainTextEdit* question = nullptr; // 1002
    QPushButton* emailButton = nullptr;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* version = nullptr; // 1011
    QLabel* webLink = nullptr; // 1009
    QLabel* mailLink = nullptr; // 1010
    QPushButton* contactButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CContactDlg : public QDialog {
    Q_OBJECT
public:
    explicit CContactDlg(QWidget* parent = nullptr);
};
