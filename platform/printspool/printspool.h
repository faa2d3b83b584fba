#pragma once
// Printing through the spooler: the printers of CUPS and raw jobs whose bytes reach the printer
// untouched (the PCL the reports and cheques are written in). The scheduler is the one libcups
// finds: CUPS_SERVER, the user's client.conf, else the local one.

#include <cstddef>
#include <string>
#include <vector>

// The queues the scheduler offers, in its order; empty when it cannot be reached.
std::vector<std::string> printspool_printerNames();
// The user's default queue, or "" when there is none.
std::string printspool_defaultPrinter();
// Where the queue sends its output: the path of a file device, otherwise its device address;
// "" when the queue is unknown.
std::string printspool_printerPort(const std::string& printer);

// One raw job. A job that is destroyed before finish() is cancelled, so a half-written job
// never prints.
class RawPrintJob {
public:
    RawPrintJob() = default;
    ~RawPrintJob();
    RawPrintJob(const RawPrintJob&) = delete;
    RawPrintJob& operator=(const RawPrintJob&) = delete;

    // Creates the job titled title on the queue and opens its one document. False (with
    // error() saying why) when the scheduler or the queue refused.
    bool start(const std::string& printer, const std::string& title);
    // False when the job is not open or the scheduler stopped taking data.
    bool write(const char* bytes, std::size_t size);
    // Closes the document; true only when the scheduler accepted the whole job.
    bool finish();
    // Cancels an open job; nothing of it prints.
    void cancel();

    bool isOpen() const { return http_ != nullptr; }
    int jobId() const { return jobId_; }
    const std::string& error() const { return error_; }

private:
    void close();

    void* http_ = nullptr; // the job's own connection to the scheduler
    std::string printer_;
    int jobId_ = 0;
    bool failed_ = false;
    std::string error_;
};
