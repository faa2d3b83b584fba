#pragma once
// Line readers for the suite's text files and small file-status helpers.
//
// A line ends at a line feed, which is not stored. Lines longer than a fixed buffer are cut to
// it; the rest of the line is read and dropped, so the next call starts on the next line.

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>

// One line with every carriage return dropped: 0 when a line feed ended it, 1 at the end of
// the file (the characters read so far are in the line).
int file_readLine(std::string& line, FILE* file);
// The same into a buffer of max + 1 bytes: at most max characters are kept.
int file_readLineMax(char* buffer, FILE* file, int max);
template <std::size_t N> int file_readLine(char (&buffer)[N], FILE* file) {
    return file_readLineMax(buffer, file, static_cast<int>(N - 1));
}

// As file_readLine, but -1 at the end of the file: a last line without its line feed does not
// count as a setting line.
int file_readSettingLine(std::string& line, FILE* file);
int file_readSettingLineMax(char* buffer, FILE* file, int max);
template <std::size_t N> int file_readSettingLine(char (&buffer)[N], FILE* file) {
    return file_readSettingLineMax(buffer, file, static_cast<int>(N - 1));
}

// -1 when the file is at its end before any character (the line is left as it was); else 0
// with the line. Its first character is kept even when it is a carriage return; the rest is
// read as by file_readLine.
int file_getLine(std::string& line, FILE* file);
int file_getLineMax(char* buffer, FILE* file, int max);
template <std::size_t N> int file_getLine(char (&buffer)[N], FILE* file) {
    return file_getLineMax(buffer, file, static_cast<int>(N - 1));
}

// Opens the file with the access mode of the open flags (nothing is created or truncated),
// fills its status and closes it; 0 when it cannot be opened, else 1.
int file_getStatus(int mode, const char* path, struct stat* out);
// 1 when "<folder>/<name>.<extension>" exists (tried only for a non-empty extension) or else
// "<folder>/<name>" exists.
int file_existsWithExt(const char* folder, const char* name, const char* extension);

// Writes the whole buffer to the descriptor, again after an interruption; false when it cannot.
bool file_writeAll(int fd, const char* data, std::size_t size);

// The whole file into bytes; false (bytes empty) when it cannot be read to its end.
bool file_readAll(const char* path, std::string& bytes);

// Replaces the file's contents whole: the bytes go to a new file of a unique name in the same
// folder, reach the disk, and are renamed over the file, so a crash or a full disk leaves the
// old file or the new one, never half of either. A new file gets 0666 less the umask, an existing
// one keeps its mode. False with the system's error text when it could not be done (the file
// is then as it was).
bool file_replaceContents(const char* path, const std::string& bytes, std::string* error = nullptr);
// The mode a new data-folder file gets: 0666 less the umask, as the kit gives its files.
mode_t file_newFileMode();
