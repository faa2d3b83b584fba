#pragma once
// "-- Welcome --": shown when the data folder holds no client. Create New starts the client
// creator; Use Existing lets the user point at a folder that holds clients; Exit ends the program.

#include <QDialog>

class QPushButton;

class CWelcomeDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { CreateNew = 1, UseExisting = 2, Exit = 3 };
    explicit CWelcomeDlg(QWidget* parent = nullptr);
    // Use Existing: the folder browser until a folder with clients is chosen (it becomes current
    // and the dialog closes) or the browser is cancelled (the dialog stays).
    void OnUseExisting();

    QPushButton* createNew = nullptr;
    QPushButton* useExisting = nullptr;
    QPushButton* exitButton = nullptr; // 1000

protected:
    void reject() override;
};
