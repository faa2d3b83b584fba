#pragma once
// What a program's test needs to start it as the menus do: the login, the hand-over of the
// menus in the environment (payroll alone, or the suite's control file), the user's rights in
// the security file, the pictures of the controls in the work folder, and a command's output.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

enum class Road { Suite, PayAlone };

// The login name of this process's user.
std::string test_loginName();

// What the shell command writes on its standard output; its exit code in status (-1 when it
// did not exit).
std::string test_commandOutput(const std::string& command, int* status = nullptr);

// The payroll-alone hand-over: QORPAYALONE, QORPAYCL and QORPAYPATH (the folder with its '/').
void test_handOverPayAlone(const std::filesystem::path& payFolder, const std::string& client = "01");

// The suite's hand-over: "<work folder>/qor.ctl" naming the Windows base folder, each module's
// folder ("pay", "gl", "inv"...), the server and any further lines, then QORUSER (this login),
// QORCTLFILE, the modules' client variables (QORPAYCL, QORGLCL, QORINVCL... for each folder
// given), QORFOCUSMENU=NO and QORUNIXPATH.
void test_handOverSuite(const std::filesystem::path& workFolder, const std::filesystem::path& winBase,
                        const std::vector<std::pair<std::string, std::filesystem::path>>& moduleFolders,
                        const std::string& furtherLines = "", const std::string& client = "01");

// Unsets every variable either hand-over sets.
void test_clearHandOver();

// The security file of the Windows base folder with one user whose flags stand at the offset
// of the user record. Throws when it cannot be made.
constexpr std::size_t kSecurityPayrollFlags = 1226;
constexpr std::size_t kSecurityInventoryFlags = 1076;
void test_writeSecurityFile(const std::filesystem::path& winBase, const std::string& user, std::size_t offset,
                            const std::string& flags);

// "resource/find.bmp" and "resource/calendar.bmp" under the folder, the installation's pictures
// of the search and calendar buttons.
void test_installResourcePictures(const std::filesystem::path& folder);

// Another program holding a record lock: the kit's own tool ("<kitTool> lock <file> <address>
// 300"), until it is released or destroyed.
class LockHolder {
public:
    LockHolder(const std::string& kitTool, const std::string& dataFile, long address);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool locked() const { return locked_; }
    // The lock goes with the process that holds it.
    void release();

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};
