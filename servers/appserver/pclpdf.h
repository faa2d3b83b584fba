#pragma once
// A print file of our report engine turned into a PDF that looks like the printed page: the
// pages the printer would print, drawn through the PDF writer of the print primitives.

#include "pclreader.h"

#include <map>
#include <string>
#include <vector>

struct PclConversion {
    int pages = 0;
    std::map<std::string, int> skipped; // escapes left out, with counts
    std::vector<std::string> missingImages;
    std::string error; // why no PDF was written; empty when it was
};

// Reads pclPath and writes pdfPath. Images the report engine referred to are looked for in
// imageFolder as JPEGs ("logo.pcl.<crc>" is drawn from "logo.jpg"). False when the print file
// cannot be read, passes a limit (the print file itself, the pages' contents, the pictures
// drawn, all counted against the memory limit) or the PDF cannot be written; pdfPath is then
// left half-written for the caller to remove.
bool pcl_convertToPdf(const std::string& pclPath, const std::string& pdfPath, const std::string& imageFolder,
                      PclConversion& result, const PclLimits& limits = {});

// The JPEG an image reference is drawn from, inside imageFolder; empty when the name is not a
// plain relative name, or when the file is there but its real place (links followed) is not
// inside the folder.
std::string pcl_imageFile(const std::string& imageFolder, const std::string& reference);
