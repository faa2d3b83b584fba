#pragma once
// The user's private temporary folder ("tmpdata/<user>" under the work folder) and the files the
// programs write to it or to the work folder's "tmpdata", which every user of the installation
// shares: nothing is written through a link or into a file another user put in its place, and
// nothing is read from a file that is not the user's own.

#include <string>
#include <sys/types.h>

// The work folder's shared "tmpdata": made when missing, 0777 less the umask and sticky, so that
// no user can remove or replace what another keeps there.
void private_makeSharedTemp();

// Makes the folder (0700, with "tmpdata" above it) when missing. True when it is a real folder,
// not a link, of this user, with no access for group or others; false with the reason otherwise.
bool private_folderReady(const std::string& folder, std::string* error = nullptr);

// Opens the file for writing as a new file of the mode (O_CREAT|O_EXCL|O_NOFOLLOW): an earlier
// plain file of this user there is removed first; a link, another user's file or anything else
// in its place is left alone and -1 returned (errno EEXIST), as for any other failure.
int private_createFile(const std::string& path, mode_t mode);

// Writes the bytes to a new file of a unique name beside path (mode) and renames it into place;
// false with the reason when path is held by a link or another user's file, or the file cannot
// be written whole (nothing is then left behind).
bool private_writeFile(const std::string& path, const std::string& bytes, mode_t mode,
                       std::string* error = nullptr);

// Copies source to a new file of the mode beside target, renamed into place, as
// private_writeFile does; false when the source cannot be read whole or the target is refused.
bool private_copyFile(const std::string& source, const std::string& target, mode_t mode);

// Opens the file for reading only when it is a plain file, not a link, of this user; else -1.
int private_openOwn(const std::string& path);
// The whole of such a file; false (bytes empty) when it is not one or cannot be read.
bool private_readOwn(const std::string& path, std::string& bytes);
