#pragma once
// Requests to the user's own PC through the local queue: the shared folder named by QORREMOTEQ
// (empty: no local queue), watched by the agent on the PC. The programs copy a file into the
// folder and append one record per action to the request file "<folder>/qorq.<user id>"; the
// agent answers in "<folder>/qorc2s.<user id>". On a Mac the agent reads
// "<folder>/osxqorq.<user id>" instead. Every record is written under a lock of the file's
// first 4 bytes, taken without waiting, and held only while the record is written.
//
// Without a local queue every request does nothing and shows nothing.

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/types.h>

// "<folder>/qor<q|c2s>.<user id>" (reply 0 or 1); empty without a local queue.
std::string localq_fileName(int reply);
// Opens the request file (reply 0: read-write, appending, created 0660) or the reply file
// (reply 1, read-only); reply with truncate deletes an old reply file instead. False on failure:
// for the request file after the message "Cannot access local resources, ..." captioned
// "Error:LocalQueue(1)" (open), "(2)" (lock) or "(3)" (stream); the reply file fails silently.
bool localq_open(int reply, int truncate);
// The open stream of localq_open, null when none is open.
FILE* localq_stream(int reply);
// Closes the stream (releasing the lock); with remove the file is deleted. On a Mac the
// request file's records are then appended, under that file's lock, to the Mac request file.
void localq_close(int reply, int remove);

// Each request gives true when its record was written. A text holding a line break is refused
// with a message, and a copy that failed gives "Could not copy %s to the local queue": the
// record is then not written.
//
// One record with DATA and ARG1.
bool localq_writeRequest(const char* action, const char* data, const char* detail);
// The PDF copied to the folder as name, then "PrintPDF" (print set) or "OpenPDF".
bool localq_requestPdf(const char* name, const char* pdfPath, int print);
// The file copied to the folder as name, then "PrintRAW" for a printer of the PC.
bool localq_requestPrintRaw(const char* name, const char* filePath, const char* printer);
// The file copied to the folder as name (a body file as "body.html"), then "Email".
bool localq_requestEmail(const char* filePath, const char* name, const char* bodyFile, const char* subject,
                         const char* address);
// "FileSave" for a file the caller already wrote into the folder as name.
bool localq_requestFileSave(const char* name, const char* ext, const char* title, const char* filter);

// The wait of a file-open request for the agent's answer. A stop (from another thread) ends
// the wait at once; the request then copies and deletes nothing. The status text, when set,
// is shown while the upload is copied ("Uploading...") and emptied after.
class LocalQueueWait {
public:
    void stop();
    bool stopped() const;
    // Waits up to the given milliseconds; true when stopped.
    bool waitStop(int milliseconds) const;
    void (*status)(const char* text) = nullptr;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopped_ = false;
};

// Asks the PC for a file ("FileOpen"), waits for the agent's answer (a second between looks)
// and copies the uploaded file from the queue folder to "tmpdata/<name>", deleting the upload:
// that path, with the bare name in chosenName; empty without a queue, when the agent answered
// with no name (chosenName unchanged), when the answer is not a bare file name, or when the
// wait was stopped. The text lives in one buffer, valid until the next call.
const char* localq_requestFileOpen(char* chosenName, const char* ext, const char* title, const char* filter,
                                   int maxSize, LocalQueueWait* wait = nullptr);

// 1 when the file exists.
int file_exists(const char* path);
