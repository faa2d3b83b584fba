#pragma once
// Programs that run like a modal dialog of another one: the parent hands everything over in
// the environment, the child leaves its answer in a reply file when it ends. These are the
// window-free pieces of both sides; the parent's wait is child_launchModal (ui/childlaunch.h).
//
// Reply file: a 4-byte little-endian length n, then n bytes of answer text without a NUL.

#include <cstddef>
#include <string>

// The longest answer a parent accepts; answers in use are keys and file names.
constexpr std::size_t kChildReplyMax = 64 * 1024;

// "%s%s%s%d%d": the folder, "/" unless the folder is empty or null, the prefix, the process
// id and the next pseudo-random number (seeded once per process with the time). One shared
// buffer, valid until the next call.
const char* tmp_uniqueName(const char* folder, const char* prefix);

// The parent's reply file for one child: created empty, readable by the user alone, with a
// name nobody can guess in the user's private folder. Empty when it could not be made
// (errno says why).
std::string child_createReplyFile();

// Reads the child's answer and removes the file in every case. False when the file is gone,
// shorter than its length says, or the length lies outside 0 to kChildReplyMax; text is then
// empty.
bool child_readReplyFile(const std::string& path, std::string& text);

// The answer of the last modal child, shared by every call; empty means no answer.
const std::string& child_replyText();
void child_setReplyText(const std::string& text);

// Child side. Arming records QORPIPENAME as the reply file and marks the program as a modal
// child; a program started as one arms itself at its start.
void child_armModal();
bool child_isModal();
// The answer the child leaves when it ends.
void child_setReply(const std::string& text);
// Ends a modal child: writes the answer and ends the program with exit code 0. With the
// reply file "NONE" nothing is written and it returns. Never armed: "Child close failed,
// no wininitchild?" and exit code 1.
void child_writeReply();

// Where a program of the suite is looked for: its file in the program folder.
std::string child_programPlace(const std::string& program);

// Starts the report viewer "pagepeek.qor" on the file without waiting for it; false, with the
// message shown, when it could not start.
bool viewer_launch(int moduleNumber, const char* file);
