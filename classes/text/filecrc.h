#pragma once
// Checksums of files.

#include <cstdint>

// CRC-32 of the file's bytes (IEEE polynomial, initial value all ones, final inversion);
// 0 when the file cannot be read.
std::uint32_t file_crc32(const char* path);
