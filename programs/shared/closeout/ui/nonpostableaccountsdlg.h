#pragma once
// "GL Accounts": the accounts a GL update cannot post to, each with its reason, and the
// substitute account that takes their lines. OK returns the substitute once it names an
// account that can be posted to. The two close-out programs show it under other ids and with
// other texts, each giving its look.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CGlUpdate;
class CQOR_Input;
class QTreeWidget;

struct NonPostableLook {
    const char* dialogName;
    const char* listName;
    const char* inputName;
    const char* heading;     // the text above the list, when the dialog has one
    const char* notFound;    // reason 1
    const char* notPostable; // any other reason
};

class CNonPostableAccountsDlg : public QDialog {
    Q_OBJECT
public:
    // The check of a substitute: "" when it can be posted to, else the message.
    using Check = std::function<std::string(const std::string& account)>;

    CNonPostableAccountsDlg(const NonPostableLook& look, const std::string& substitute, Check check,
                            QWidget* parent = nullptr);
    // Ignored once 500 are listed or when the account is listed already.
    void AddAccount(const std::string& account, int reasonCode);
    int exec() override;
    std::string substitute() const { return substitute_; }

    QTreeWidget* list() const { return list_; }
    CQOR_Input* substituteInput() const { return input_; }

    void accept() override;

private:
    const NonPostableLook& look_;
    std::vector<std::pair<std::string, int>> accounts_;
    std::string substitute_;
    Check check_;
    QTreeWidget* list_ = nullptr;
    CQOR_Input* input_ = nullptr;
};

// The step both GL update dialogs take after the scan: the accounts the run cannot post to are
// shown for a substitute (preset to the one given, which takes the choice). False when the user
// cancels; nothing asked when every account can be posted to.
bool glupdate_chooseSubstitute(CGlUpdate& update, std::string& substitute, const NonPostableLook& look,
                               QWidget* parent);
