#pragma once
// A finished print file sent unchanged to a printer of the spooler.

#include <cstddef>

// The whole file to the printer as one raw document "Document": 1 only when the file was read
// and the spooler took every byte; 0 otherwise, without a message.
int printer_sendRawFile(const char* path, const char* printer);
// The bytes to the printer as one raw document "Document"; 1 when the spooler took them all.
int printer_writeRaw(const char* printer, const char* bytes, std::size_t size);
