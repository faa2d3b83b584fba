#pragma once
// Catches what the report writer and the print primitives write into an attached print file.

#include "pcl.h"
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <string>

class PrintCapture {
public:
    // A fresh print job and drawing state, with an in-memory print file attached.
    PrintCapture() {
        g_reportOutput = ReportOutputState{};
        g_print = PrintState{};
        report_attachFile(open_memstream(&buffer_, &size_));
    }
    ~PrintCapture() {
        if (g_reportOutput.stream)
            report_closeFile();
        std::free(buffer_);
    }
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    // Everything written since the last call.
    std::string take() {
        std::fflush(g_reportOutput.stream);
        std::string out(buffer_ ? buffer_ + taken_ : "", size_ - taken_);
        taken_ = size_;
        return out;
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::size_t taken_ = 0;
};
