/*
 * Files one PDF per employee and year under the client's folder. The client's folder is secured
 * first, then for each employee a subfolder is made, the year's old file removed, and the slip
 * built, drawn and closed.
 */
#include "t4history.h"

#include "datapath.h"
#include "msgseam.h"
#include "text.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders of a data folder are made 0777 less the umask, as the kit makes its files.
bool makeWritable(const std::string& folder) {
    // mkdir makes one level only, so the parent must exist. Its result is not read: the second
    // stat decides, and also turns down a plain file of that name.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        ::mkdir(folder.c_str(), 0777);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
}

} // namespace

std::string t4history_folder() {
    // No separator is added, so the data directory has to end in one.
    return db_dataDirectory() + "PAYT4s." + db_client();
}

bool t4history_write(const T4Run& run, const std::vector<std::string>& employees, const T4PrintHeader& header,
                     const std::function<void(const std::string& employee)>& progress) {
    const std::string folder = t4history_folder();
    if (!makeWritable(folder)) {
        msg_box("Could not write to path for Historical Copies", folder);
        return false;
    }
    T4SlipData slip;
    for (const std::string& employee : employees) {
        char number[16] = {};
        text_copyBounded(number, employee.c_str(), 6);
        text_zeroPadUpper(number, 5);
        if (progress)
            progress(text_skipLeadingZeros(number));
        const std::string own = folder + "/" + number;
        if (!makeWritable(own))
            continue;
        const std::string file = own + "/" + std::to_string(run.year) + ".pdf";
        // ENOENT is no failure, as the first print of a year has nothing to remove.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            continue;
        T4PdfDocument doc;
        if (t4pdf_open(doc, file.c_str(), 0, run.year) != 0)
            return true;
        t4_buildSlip(run, number, &slip);
        t4pdf_drawSlip(doc, slip, T4HistoricalCopy, 30, header);
        t4pdf_close(doc);
    }
    return true;
}
