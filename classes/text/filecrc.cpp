/*
 * Feeds a file to zlib's CRC-32 in chunks, so memory use does not grow with the file.
 */
#include "filecrc.h"

#include <cstdio>
#include <zlib.h>

std::uint32_t file_crc32(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    // The starting value; an empty file keeps it and returns 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        crc = crc32(crc, chunk, static_cast<uInt>(got));
    std::fclose(file);
    return static_cast<std::uint32_t>(crc);
}
