#pragma once
// The login lock files of a running close-out: "<Windows base>/qorlogins.<part><client>.LOCK"
// for the parts "gl.", "ar.", "ap.", "inv.", "pay." and the whole client (""). The suite's
// other programs test them to keep out while a close-out runs; this program only holds them.
// Each is held by a non-waiting lock on its first 4 bytes of the open file description, so a
// crashed close-out leaves nothing held, and a second take in this same process counts as
// taken by someone else.

#include <string>

// The file of a module (1 to 5; 0 the whole client).
std::string loginlock_path(const std::string& basePath, int module, const std::string& client);
// Takes the six files (releasing any still held first). False after "A Close Out is already
// running for client %s" when another close-out holds one; none is then held.
bool loginlock_take(const std::string& basePath, const std::string& client);
// Takes one module's file beside those held (a GL update holds its module's and its partner's).
// False after "A Close Out is already running for client %s" when another holds it.
bool loginlock_takeModule(const std::string& basePath, int module, const std::string& client);
// Unlocks and deletes the files this process took; others' files are never touched.
void loginlock_release();
// How many files this process holds.
int loginlock_heldCount();
