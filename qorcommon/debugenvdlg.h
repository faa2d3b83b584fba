#pragma once
// The debugging environment: where a developer who starts a module program directly chooses
// the profile, user, clients, line code and Unix base path it runs with. The last choice is
// kept in tmpdata/debug.env, without its password.

#include "debugenvrecord.h"

#include <QDialog>
#include <QRect>

#include <string>
#include <vector>

class CQOR_Input;
class QComboBox;

// A row of the developer presets; an empty field sets nothing. Presets never hold a password.
struct DeveloperPreset {
    std::string pattern; // found in the profile name; empty applies to every profile
    std::string user;
    std::string userId;
    std::string unixBasePath;
};

// The presets of this installation (settings group "DeveloperPresets"); usually none.
std::vector<DeveloperPreset> debugenv_presets();

// The inputs the presets fill.
struct DebugEnvFields {
    std::string user;
    std::string userId;
    std::string unixBasePath;
};
// Applies the rows in table order; later rows overwrite earlier ones.
void debugenv_applyPresets(const std::vector<DeveloperPreset>& presets, const std::string& profileName,
                           DebugEnvFields* fields);

// Reads tmpdata/debug.env into the record when it is exactly one record long; the password
// read is blanked, never shown. False when there is no such file.
bool debugenv_readFile(DebugEnvironmentRecord* record);
// Writes the record to tmpdata/debug.env with its password empty; false when it cannot.
bool debugenv_writeFile(const DebugEnvironmentRecord& record);

// Puts the chosen monitor's place into the environment for the start-up: its work area's top,
// and its left plus 10.
void debugenv_putMonitor(const QRect& workArea);

class CDebugEnvDlg : public QDialog {
    Q_OBJECT
public:
    CDebugEnvDlg(QWidget* owner, DebugEnvironmentRecord* record);

    QComboBox* profiles() const { return profiles_; }
    QComboBox* monitors() const { return monitors_; }
    CQOR_Input* input(int control) const;

    void chooseProfile(int item); // selection change of the profile list
    void copyInvClient();         // "==INV"
    void onContinue();

private:
    void load();
    void store();

    DebugEnvironmentRecord* record_;
    QComboBox* profiles_;
    QComboBox* monitors_;
    CQOR_Input* user_;
    CQOR_Input* userId_;
    CQOR_Input* password_;
    CQOR_Input* clients_[5];
    CQOR_Input* lineCode_;
    CQOR_Input* unixBasePath_;
};
