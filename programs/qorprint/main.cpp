// qorprint: the report engine from the command line.
//
//   qorprint layout [-f folder] [-m mode] name [extension]   layout file as PCL on standard output
//   qorprint xls [-w column:width]... file                   standard input as a worksheet
//
// For a worksheet every input line is a row and its tab-separated fields are its cells; a field
// that reads whole as a number becomes a number cell, any other a text cell.

#include "layoutfile.h"
#include "numtext.h"
#include "report.h"
#include "xls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qorprint layout [-f folder] [-m mode] name [extension]\n"
                         "       qorprint xls [-w column:width]... file\n");
    return 2;
}

// Options may stand before or after the names, since whatever is not an option with its value is
// collected as a word. One or two words are accepted: the layout's name and its extension.
int layoutCommand(int argc, char** argv) {
    std::string folder;
    int mode = 1;
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-f" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "-m" && i + 1 < argc)
            mode = std::atoi(argv[++i]);
        else
            words.push_back(arg);
    }
    if (words.empty() || words.size() > 2 || mode < 0 || mode > 2)
        return usage();
    // The report gets a stream on a duplicate descriptor, so closing that stream leaves the
    // program's own standard output open.
    FILE* out = fdopen(dup(STDOUT_FILENO), "wb");
    if (!out) {
        std::perror("qorprint");
        return 1;
    }
    layout_setFolder(folder.c_str());
    report_attachFile(out);
    layout_print(words[0].c_str(), mode, words.size() > 1 ? words[1].c_str() : "");
    report_closeFile();
    return 0;
}

// The whole field must be used up by the parse: "12" is a number, "12abc" stops early and stays
// text. An empty field is refused before parsing.
bool asNumber(const std::string& field, double& value) {
    if (field.empty())
        return false;
    const char* end = nullptr;
    value = num_parse(field.c_str(), &end);
    return end && *end == '\0';
}

int xlsCommand(int argc, char** argv) {
    // Widths are only collected here, because they can be written only once the job has been
    // started.
    std::vector<std::pair<int, int>> widths;
    std::string file;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-w" && i + 1 < argc) {
            int column = 0, width = 0;
            if (std::sscanf(argv[++i], "%d:%d", &column, &width) != 2)
                return usage();
            widths.emplace_back(column, width);
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty())
        return usage();
    g_reportOutput.spreadsheet.fileName = file;
    if (report_startJob(ReportToSpreadsheet) != ReportStarted)
        return 1;
    for (const auto& [column, width] : widths)
        xls_writeColumnWidth(column, width);
    std::string line;
    int row = 0;
    // Reads by character so that lines may have any length. Carriage returns are dropped, and a
    // last line without a newline still becomes a row, while an end of input right after a newline
    // adds none.
    for (int c = std::getchar();; c = std::getchar()) {
        if (c != EOF && c != '\n') {
            if (c != '\r')
                line += static_cast<char>(c);
            continue;
        }
        if (c == EOF && line.empty())
            break;
        // The row advances for an empty line too, so blank input lines stay as blank rows in the
        // sheet.
        g_reportOutput.spreadsheet.row = row++;
        g_reportOutput.spreadsheet.column = 0;
        std::size_t start = 0;
        // Runs once per field, including empty ones. A line of a, tab, tab, 5 gives the fields
        // "a", "" and "5": two tab moves, one text cell and one number cell, with nothing written
        // for the middle one.
        for (bool first = true;; first = false) {
            std::size_t tab = line.find('\t', start);
            std::string field =
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!first)
                report_tabTo(0);
            double value;
            if (asNumber(field, value))
                xls_writeNumber(value);
            else if (!field.empty())
                report_printf("%s", field.c_str());
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        line.clear();
        if (c == EOF)
            break;
    }
    report_endJob();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Comes before any parsing so that numbers are read with a decimal point whatever the user's
    // locale.
    num_useCNumericLocale();
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "layout")
        return layoutCommand(argc - 2, argv + 2);
    if (command == "xls")
        return xlsCommand(argc - 2, argv + 2);
    return usage();
}
