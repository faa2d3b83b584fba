/*
 * Asks the CUPS scheduler about its queues and sends it raw documents, all through libcups. Each
 * query function builds a Dests, which fetches the destinations on a new connection and frees them
 * on return, so nothing is cached between calls. A raw job goes through start(), write() as often
 * as needed, then finish() or cancel(), and http_ being set is what makes it open. A failed write
 * only marks the job; finish() then cancels it instead of closing the document.
 */
#include "printspool.h"

#include <cups/cups.h>

#include <cstring>

namespace {

// A connection of its own to the scheduler. The server is looked up afresh each time, so a
// changed CUPS_SERVER is honoured.
http_t* connectScheduler() {
    cupsSetServer(nullptr);
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// Without a connection, list stays null and count stays 0, so the loops and lookups below simply
// find no queue.
struct Dests {
    http_t* http = nullptr;
    cups_dest_t* list = nullptr;
    int count = 0;
    Dests() {
        http = connectScheduler();
        if (http)
            count = cupsGetDests2(http, &list);
    }
    ~Dests() {
        cupsFreeDests(count, list);
        if (http)
            httpClose(http);
    }
};

} // namespace

std::vector<std::string> printspool_printerNames() {
    Dests dests;
    std::vector<std::string> names;
    // A destination with an instance is a saved option set of a queue already listed, so skipping
    // it gives each queue once.
    for (int i = 0; i < dests.count; ++i)
        if (dests.list[i].instance == nullptr)
            names.emplace_back(dests.list[i].name);
    return names;
}

std::string printspool_defaultPrinter() {
    Dests dests;
    cups_dest_t* dest = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    return dest ? dest->name : "";
}

std::string printspool_printerPort(const std::string& printer) {
    Dests dests;
    cups_dest_t* dest = cupsGetDest(printer.c_str(), nullptr, dests.count, dests.list);
    if (!dest)
        return "";
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    if (!uri)
        return "";
    std::string port = uri;
    if (port.rfind("file:", 0) == 0) {
        port.erase(0, 5);
        // file:///path and file:/path both name /path
        while (port.rfind("//", 0) == 0)
            port.erase(0, 1);
    }
    return port;
}

RawPrintJob::~RawPrintJob() {
    if (isOpen())
        cancel();
}

bool RawPrintJob::start(const std::string& printer, const std::string& title) {
    // This must come before the assignments below, because cancel() needs the old job's printer_
    // and jobId_.
    if (isOpen())
        cancel();
    printer_ = printer;
    failed_ = false;
    error_.clear();
    jobId_ = 0;
    // The scheduler would take an empty name for its default queue.
    if (printer.empty()) {
        error_ = "No printer was chosen.";
        return false;
    }
    http_t* http = connectScheduler();
    if (!http) {
        error_ = "the print scheduler cannot be reached";
        return false;
    }
    int job = cupsCreateJob(http, printer.c_str(), title.c_str(), 0, nullptr);
    if (job == 0) {
        error_ = cupsLastErrorString();
        httpClose(http);
        return false;
    }
    if (cupsStartDocument(http, printer.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The message is read before the cancel request, which would replace libcups' last error.
        error_ = cupsLastErrorString();
        cupsCancelJob2(http, printer.c_str(), job, 0);
        httpClose(http);
        return false;
    }
    // Only now does the object own the connection; every failure above closes it locally and
    // leaves the job not open.
    http_ = http;
    jobId_ = job;
    return true;
}

bool RawPrintJob::write(const char* bytes, std::size_t size) {
    if (!isOpen() || failed_)
        return false;
    if (size == 0)
        return true;
    if (cupsWriteRequestData(static_cast<http_t*>(http_), bytes, size) != HTTP_STATUS_CONTINUE) {
        failed_ = true;
        error_ = cupsLastErrorString();
        return false;
    }
    return true;
}

bool RawPrintJob::finish() {
    if (!isOpen())
        return false;
    if (failed_) {
        // cancel() leaves error_ alone, so the message of the failed write survives.
        cancel();
        return false;
    }
    bool ok = cupsFinishDocument(static_cast<http_t*>(http_), printer_.c_str()) == IPP_STATUS_OK;
    if (!ok)
        error_ = cupsLastErrorString();
    close();
    return ok;
}

void RawPrintJob::cancel() {
    if (!isOpen())
        return;
    // The document request is still open on the job's connection: drop it and cancel the job
    // on a fresh one.
    close();
    if (http_t* http = connectScheduler()) {
        cupsCancelJob2(http, printer_.c_str(), jobId_, 0);
        httpClose(http);
    }
}

// Needs an open job, which both callers check. printer_ and jobId_ are kept: cancel() still uses
// them afterwards.
void RawPrintJob::close() {
    httpClose(static_cast<http_t*>(http_));
    http_ = nullptr;
}
