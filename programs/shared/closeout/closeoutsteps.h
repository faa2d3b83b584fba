#pragma once
// The steps of a close-out run that speak with the application server: the pre- and post-close
// scripts, the automatic backup through the server's client copy, and the hand-off of the whole
// close-out to the server's own close program. Their reply lines are read here; what they show
// goes through closeout_postStatus and the message seam. A reply that ends before its "OK" or
// "END" fails the step.

#include <string>

// One reply line of the hand-off.
struct HandoffLine {
    enum Kind { Nothing, Message, Progress, Ok, Error } kind = Nothing;
    int style = 4;  // Message: 0 or 1 also shows a message box and fails
    int line = 0;   // Message: status line
    std::string text;
    int bar = 0;    // Progress
    int position = 0;
    int maximum = 0;
};
HandoffLine closeout_parseHandoffLine(const std::string& line);

// The command of the hand-off, or empty after "Invalid character in %s" naming the field whose
// value may not be sent (clients digits, paths [A-Za-z0-9_./-], dates date text, the
// description letters, digits, blank and ".,-/:#").
std::string closeout_handoffCommand();

// kind 1 pre, 2 post: 1 done (or nothing to run), 0 failed (a status beginning with "ERROR",
// shown, or a reply ending before "OK").
int closeout_runScript(int kind);
// 1 when the copy ended with "END" and no "Error:" line; 0 otherwise.
int closeout_autoBackup(int module, const std::string& client, const std::string& backupClient,
                        const std::string& backupPath, char style);
// 1 after "OK"; 0 after a MESG line of style 0 or 1, an "Error" line or a reply that ends first.
int closeout_serverHandoff();

// Whole days from the date (YYYYMMDD, at the current time of day) to the file's modification;
// -1 when the file cannot be opened.
int closeout_fileAgeDays(const char* path, const char* date);
