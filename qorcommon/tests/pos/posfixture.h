#pragma once
// The point-of-sale tests' inventory data folder: the control file and environment that point
// the library's session at it, the methods of payment, the shop's terminals and the terminal
// log read back.

#include "tempfolder.h"

#include <map>
#include <string>
#include <vector>

struct PosMethod {
    int id;
    std::string name;
    std::string terminal; // "Payment Terminal": its first letter is a card kind
    std::string type;     // "Payment Type"
};

struct PosTerminal {
    std::string name;
    std::string address;
    int port;
};

class PosFixture {
public:
    static constexpr const char* kClient = "07";

    PosFixture();
    ~PosFixture();

    const TempFolder& folder() const { return folder_; }
    std::string inventoryFolder() const { return folder_.dir() + "inv"; }

    void writeMethods(const std::vector<PosMethod>& methods);
    void writeTerminals(const std::vector<PosTerminal>& terminals);
    // Every record of the terminal log in ID order, each as field number -> trimmed text.
    std::vector<std::map<int, std::string>> readLog();
    // Every byte of the files of the inventory folder and of the debug log.
    std::string everyFileBytes();

    // The methods of a shop with cash, cheque, on account and cards paid through the terminal.
    static std::vector<PosMethod> shopMethods();

private:
    TempFolder folder_;
    std::string before_;
};
