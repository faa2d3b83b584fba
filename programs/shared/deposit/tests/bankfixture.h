#pragma once
// What the bank file tests share: a client's bank settings, the payments, and the check that
// holds for every file the tests write.

#include "bankfilewriter.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

struct TestPayment {
    double amount;
    const char* institution;
    const char* transit;
    const char* account;
    const char* payee;
    const char* reference;
};

// The settings of the golden files, by line.
std::map<int, std::string> bankSettings();
// Writes the 18 lines into the folder as "paydepinfo.01" and gives its path.
std::string writeBankSettings(const TempFolder& folder, const std::map<int, std::string>& lines);
// The seven payments of the golden files; the fifth payee is "ÉMILE CÔTÉ" in Windows-1252.
std::vector<TestPayment> testPayments();

// Writes a whole file: settings, dates 1 March 2024 (creation) and 15 March 2024 (payment),
// header, items, trailer and close. False at the first refusal.
bool writeBankFile(CBankFileWriter& writer, const std::string& settings, const std::string& path,
                   const std::vector<TestPayment>& payments);

// Every record but the transmission line is recordLength characters and CR LF.
void expectRecords(const std::string& bytes, size_t recordLength, const std::string& name);
std::string readBytes(const std::string& path);
std::string goldenBytes(const std::string& name);
// The names in the folder, sorted.
std::vector<std::string> folderNames(const TempFolder& folder);
