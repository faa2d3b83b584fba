#pragma once
// A client for the cheque tests: a data folder with the installation's stub form beside it, the
// company header, pay codes and deductions of a small client, and payments built by code.

#include "chequeprint.h"
#include "report.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class ChequeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A weekly payment of 40 hours at 25.00 to employee 00042, cheque 1234 of 15 January 2026.
    static WorkRecord payment();
    // Cheque settings on a fresh state: the style, laser or impact, PCL style, MICR.
    void settingsFor(int style, bool laser, bool pclStyle);
    // Writes the client's MICR settings file and reads the settings again.
    void withMicr();
    // What the action wrote into a print file.
    template <class F> std::string printed(F&& action) {
        const std::string path = tmp.file("capture.pcl");
        FILE* file = std::fopen(path.c_str(), "wb");
        report_attachFile(file);
        action();
        report_closeFile();
        return tmp.read("capture.pcl");
    }
    std::string dataFolder() const { return tmp.file("data"); }

    TempFolder tmp;
    ScriptedMessages messages;

private:
    std::filesystem::path savedFolder_;
};

// The golden stream of a name (tests/golden/<name>.pcl); with QOR_UPDATE_GOLDEN set the stream is
// written there instead and the check passes.
void expectGolden(const std::string& name, const std::string& stream);
// Counts the occurrences of a text.
int countOf(const std::string& haystack, const std::string& needle);
