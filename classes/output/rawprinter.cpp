/*
 * Sends bytes to a printer as one spooler job that counts only when it starts, takes the data and
 * finishes; the file form reads everything first, so an unreadable file starts no job.
 */
#include "rawprinter.h"

#include "filetext.h"
#include "printspool.h"

#include <string>

int printer_writeRaw(const char* printer, const char* bytes, std::size_t size) {
    if (!printer || !*printer)
        return 0;
    RawPrintJob job;
    if (!job.start(printer, "Document"))
        return 0;
    if (!job.write(bytes, size))
        return 0; // the job is cancelled as it goes
    return job.finish() ? 1 : 0;
}

int printer_sendRawFile(const char* path, const char* printer) {
    std::string bytes;
    if (!file_readAll(path, bytes))
        return 0;
    return printer_writeRaw(printer, bytes.data(), bytes.size());
}
