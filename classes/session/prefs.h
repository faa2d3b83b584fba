#pragma once
// Preferences and tag files.
//
// A tag file holds entries "<TAG>value</TAG>", one per line as written; a value may span
// lines, which the reader joins with "\r\n". Tags are compared exactly. The user's preference
// file is "prefs/<user>.pref" below the current folder. These helpers never report an error:
// a file that cannot be read gives an empty text, one that cannot be written stays as it was.
// Returned texts live in shared buffers that stay valid until the next call of the same helper.

// The tag's value in the user's preference file; empty when the folder, the file or the tag
// is missing.
const char* prefs_getValue(const char* tag);
// Writes the tag's value into the user's preference file, creating the folder "prefs" and the
// file when they do not exist.
void prefs_setValue(const char* tag, const char* value);

// The tag's value in any tag file; empty when the file cannot be read or the entry is missing
// or has no closing tag.
const char* prefs_readTagFile(const char* path, const char* tag);
// Replaces or adds the tag's entry in any tag file; the entry moves to the end of the file.
// The new file is written beside the old one and then takes its place, so a failed write
// leaves the old file whole.
void prefs_writeTagFile(const char* path, const char* tag, const char* value);

// The name of the user's e-mail program: the local agent's EmailProgramName when a remote
// queue is set; none in a remote-desktop session; else the installation's setting
// "Clients/Mail"; else the desktop's mailto handler classified as "Thunderbird",
// "Windows Mail", "Outlook", "GMail" or "Desktop Program"; empty when none is known.
const char* session_mailProgramName();
