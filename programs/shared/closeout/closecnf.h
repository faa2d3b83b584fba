#pragma once
// The close configuration of a module: "<folder>/<file>.<client>" with the files glclose.cnf,
// arclose.cnf, apclose.cnf, shelfseal.cnf and payclose.cnf. Lines of a key, '=' and a value
// (the value ends at a second '='); ';' starts a comment line.

#include <string>

struct CloseConfig {
    char meStyle = 0; // 'B' backup directory, 'C' custom path, 'L' another client; 0 not configured
    std::string meClient, mePath;
    char yeStyle = 0;
    std::string yeClient, yePath;
    int yeIncrement = 0;
    char removePaidInv = 'N';
    char removeInvoiceFlag = 'A';
    int removePaidPrior = 1;
    std::string scriptMePre, scriptMePost, scriptYePre, scriptYePost;
    std::string glRetained;
};

// "glclose.cnf" ... "payclose.cnf" for modules 1 to 5; empty for another.
const char* closecnf_fileStem(int module);
std::string closecnf_path(int module, const std::string& folder, const std::string& client);

// Reads the module's file into g_closeout.config[module] after setting the defaults; a missing
// file leaves the defaults (both styles unset). With substitutions YEPATH and the SCRIPT_ keys
// have their markers replaced (%Y, %FISPER, %PROG, %CL, %UDATE, each once).
void closecnf_read(int module, const std::string& folder, const std::string& client, bool withSubstitutions);
void closecnf_readAll(bool withSubstitutions);
// The module's configuration as its file holds it, in the fixed key order.
std::string closecnf_text(int module, const CloseConfig& config);
// Writes g_closeout.config[module]: 1, or 0 after "Could not write %s" (a value holding '=',
// CR or LF is refused the same way and nothing is written).
int closecnf_write(int module, const std::string& folder, const std::string& client);
int closecnf_writeAll();
// The year-end increment after a year end: the module's file re-read without substitutions,
// YECLIENT raised by one (written "%d"), written, and read again with substitutions. 0 when
// the write failed.
int closecnf_raiseYearEndClient(int module);

// The substitution of one value as closecnf_read does it.
std::string closecnf_substitute(int module, const std::string& value);
