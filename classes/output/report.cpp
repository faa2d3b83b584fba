/*
 * Sends report text to one of several outputs through a single shared job state. A job is opened
 * by report_startJob, which picks the mode and opens its output, is fed by the writers, and is
 * closed by report_endJob, which returns the mode to idle. The writers meet in writeText, which
 * routes by mode and keeps the column that report_tabTo relies on. Text written while the mode is
 * idle is dropped, so a failed start needs no check in each writer. report_printFile runs the
 * whole sequence for an existing file.
 */
#include "report.h"

#include "pcl.h"

#include "childprogram.h"
#include "datapath.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "privatefile.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"
#include "xls.h"

#include <cstdarg>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

ReportOutputState g_reportOutput;

namespace {

ReportOutputState& job() {
    return g_reportOutput;
}

// Keeps the column of the next character, counted from 1. A line end sets 0 and the common
// increment makes it 1; "abc" written from column 1 leaves 4.
void countColumns(const std::string& text) {
    for (char c : text) {
        if (c == '\n' || c == '\r')
            job().column = 0;
        ++job().column;
    }
}

void writeStream(const std::string& text) {
    if (job().stream && !text.empty())
        std::fwrite(text.data(), 1, text.size(), job().stream);
}

// One writer call's text, whatever bytes it holds, to the current destination.
void writeText(std::string text) {
    ReportOutputState& s = job();
    switch (s.mode) {
    case ReportModeIdle:
        return;
    case ReportModePrinter:
        if (s.portFile) {
            writeStream(text);
        } else if (s.gdi) {
            // Leaves before the column is counted, because on this path report_tabTo hands its
            // column to the page instead of padding with blanks.
            if (s.printer && s.pageOpen)
                s.printer->pageWrite(text.c_str());
            return;
        } else {
            // The raw printer wants a carriage return after every line feed.
            std::string expanded;
            expanded.reserve(text.size() + 16);
            for (char c : text) {
                expanded += c;
                if (c == '\n')
                    expanded += '\r';
            }
            text = std::move(expanded);
            if (s.printer && s.rawOpen)
                s.printer->rawWrite(text.data(), text.size());
        }
        break;
    case ReportModeFile:
        writeStream(text);
        break;
    case ReportModeSpreadsheet:
        xls_writeLabel(text.c_str());
        break;
    default:
        break;
    }
    countColumns(text);
}

// Going idle first means that whatever the caller still writes is discarded.
void failed(const std::string& name) {
    job().mode = ReportModeIdle;
    msg_box("Could not open print file " + name);
}

// The screen viewer's file, private to this user: a new file, never through a link or into
// another user's file, never readable by others.
FILE* openScreenFile(const std::string& name) {
    private_makeSharedTemp();
    const int fd = private_createFile(name, 0600);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds, so after a failure it has to be
    // closed here.
    if (!file)
        ::close(fd);
    return file;
}

std::string withReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + "\n\n" + reason;
}

// Asks for the device and port, then opens one of three outputs: the port as a file, a page, or a
// raw document. Each way out other than ReportStarted leaves the mode idle. A cancelled choice
// shows no message, since the user made it.
int startPrinter() {
    ReportOutputState& s = job();
    if (!s.printer) {
        s.mode = ReportModeIdle;
        msg_box("Could not open printer");
        return ReportFailed;
    }
    std::string device, port;
    if (!s.printer->choosePrinter(device, port)) {
        s.mode = ReportModeIdle;
        return ReportCancelled;
    }
    if (s.portFile) {
        s.stream = std::fopen(port.c_str(), "wb");
        if (!s.stream) {
            failed(port);
            return ReportFailed;
        }
    } else if (s.gdi ? !s.printer->pageStart() : !s.printer->rawStart(device)) {
        s.mode = ReportModeIdle;
        msg_box(withReason("Could not open printer " + device, s.printer->lastError()));
        return ReportFailed;
    } else {
        (s.gdi ? s.pageOpen : s.rawOpen) = 1;
        // Kept for the message report_endJob shows when the printer fails at the end.
        s.printerName = device;
    }
    return ReportStarted;
}

} // namespace

std::string report_screenFileName() {
    return "tmpdata/output." + std::to_string(g_session.userId);
}

void report_attachFile(FILE* file) {
    job().stream = file;
    // An empty screenFile together with an open stream marks the file as the caller's:
    // report_startJob keeps it as the output and report_endJob opens no viewer for it. The stream
    // is still closed by report_endJob.
    job().screenFile.clear();
    job().mode = ReportModeFile;
    // A new file's first line starts at the first column, and its printer knows no palette yet,
    // whatever the last job left.
    job().column = 1;
    g_print.paletteLoaded = 0;
}

ReportPrinterLayer* report_setPrinterLayer(ReportPrinterLayer* layer) {
    ReportPrinterLayer* previous = job().printer;
    job().printer = layer;
    // The former layer is handed back so that a caller can put it back afterwards.
    return previous;
}

int report_startJob(int flags) {
    ReportOutputState& s = job();
    s.column = 1;
    g_print.paletteLoaded = 0;
    if (flags == 0) {
        // Flags of 0 load only the three printer options and leave the mode as it was, so a file
        // attached beforehand remains the destination.
        report_loadPrintDefaults();
    } else {
        s.noCompress = s.portFile = s.gdi = 0;
        // The tests below run in order and a later one overrides the mode of an earlier one:
        // screen plus raw printer ends as printer, and spreadsheet wins over the rest. With
        // ReportNoCompress alone the job goes to the printer.
        s.mode = ReportModePrinter;
        if (flags & ReportToScreen)
            s.mode = ReportModeFile;
        if (flags & ReportToGdiPrinter) {
            s.gdi = 1;
            s.mode = ReportModePrinter;
        }
        if (flags & ReportToRawPrinter)
            s.mode = ReportModePrinter;
        if (flags & ReportToPortFile) {
            s.portFile = 1;
            s.mode = ReportModePrinter;
        }
        if (flags & ReportToNothing)
            s.mode = ReportModeDiscard;
        if (flags & ReportToSpreadsheet)
            s.mode = ReportModeSpreadsheet;
        if (flags & ReportNoCompress)
            s.noCompress = 1;
    }
    s.compressed = 0;

    switch (s.mode) {
    case ReportModePrinter:
        return startPrinter();
    case ReportModeFile:
        // A print file the caller attached stays the output.
        if (s.stream && s.screenFile.empty())
            break;
        s.screenFile = report_screenFileName();
        s.stream = openScreenFile(s.screenFile);
        if (!s.stream) {
            // The name is copied because the field is cleared before the message that shows it.
            std::string name = s.screenFile;
            s.screenFile.clear();
            failed(name);
            return ReportFailed;
        }
        break;
    case ReportModeSpreadsheet:
        xls_startFile(s.spreadsheet.fileName.c_str());
        if (!s.spreadsheet.stream) {
            failed(s.spreadsheet.fileName);
            return ReportFailed;
        }
        break;
    default:
        break;
    }
    return ReportStarted;
}

void report_printf(const char* format, ...) {
    if (job().mode == ReportModeIdle)
        return;
    va_list args;
    va_start(args, format);
    std::string text = num_vprintf(format, args);
    va_end(args);
    writeText(std::move(text));
}

// Moves forward with blanks, or starts a new line first when the column is already passed. From
// column 12, a request for 5 writes a line feed, which sets the counter to 1, and then 4 blanks.
void report_tabTo(int column) {
    ReportOutputState& s = job();
    if (column == -1) {
        // Writes nothing; with the counter at 0, a following move to column 5 pads 5 blanks
        // instead of 4.
        s.column = 0;
        return;
    }
    if (s.mode == ReportModeSpreadsheet) {
        // A spreadsheet has cells, not character positions, so each call moves on by one cell
        // whatever column was asked for.
        ++s.spreadsheet.column;
        return;
    }
    if (s.mode == ReportModePrinter && s.gdi) {
        if (s.printer && s.pageOpen)
            s.printer->pageSetColumn(column);
        return;
    }
    if (column < s.column)
        report_printf("\n");
    if (column > s.column)
        writeText(std::string(static_cast<size_t>(column - s.column), ' '));
}

void report_compressOn() {
    ReportOutputState& s = job();
    // The compressed flag makes a repeated call harmless: the switch is sent once, until
    // report_compressOff clears it.
    if (s.noCompress || s.mode != ReportModePrinter || s.compressed)
        return;
    s.compressed = 1;
    if (s.gdi) {
        if (s.printer && s.pageOpen)
            s.printer->pageSetFontSize(7);
    } else {
        report_printf("\033&k2S");
    }
}

void report_compressOff() {
    ReportOutputState& s = job();
    if (s.noCompress || s.mode != ReportModePrinter || !s.compressed)
        return;
    s.compressed = 0;
    if (s.gdi) {
        if (s.printer && s.pageOpen)
            s.printer->pageSetFontSize(11);
    } else {
        report_printf("\033&k0S");
    }
}

// Also resets screenFile and the mode, so a caller that needs the file's name afterwards must copy
// it first.
void report_closeFile() {
    ReportOutputState& s = job();
    if (s.stream) {
        std::fflush(s.stream);
        std::fclose(s.stream);
    }
    s.stream = nullptr;
    s.screenFile.clear();
    s.mode = ReportModeIdle;
}

int report_endJob() {
    ReportOutputState& s = job();
    int printed = 1;
    switch (s.mode) {
    case ReportModePrinter: {
        // Stays true when nothing was opened, so only a failure reported by the layer gives the
        // result 0.
        bool ok = true;
        if (s.portFile) {
            report_closeFile();
        } else if (s.gdi) {
            if (s.printer && s.pageOpen)
                ok = s.printer->pageEnd();
        } else if (s.printer && s.rawOpen) {
            ok = s.printer->rawEnd();
        }
        if (!ok) {
            msg_box(withReason("Could not print to " + s.printerName, s.printer->lastError()));
            printed = 0;
        }
        s.pageOpen = s.rawOpen = 0;
        s.printerName.clear();
        break;
    }
    case ReportModeFile: {
        // The name is taken before closing clears it, and the viewer starts only after closing,
        // when the buffered text has reached the file.
        std::string viewed = s.screenFile;
        report_closeFile();
        if (!viewed.empty())
            viewer_launch(g_session.moduleNumber, viewed.c_str());
        break;
    }
    case ReportModeSpreadsheet:
        xls_endFile();
        break;
    default:
        break;
    }
    s.compressed = 0;
    s.mode = ReportModeIdle;
    return printed;
}

void report_loadPrintDefaults() {
    ReportOutputState& s = job();
    s.noCompress = s.portFile = s.gdi = 0;
    // Only read: a company file the user may not change still gives its options.
    if (!payname_readLines(db_makeFileName("payname.")))
        return;
    std::string line = payname_line(18);
    if (line.size() > 0 && line[0] == '1')
        s.noCompress = 1;
    if (line.size() > 1 && line[1] == '1')
        s.portFile = 1;
    else if (line.size() > 1 && line[1] == '2')
        s.gdi = 1;
}

// Replays the file through the current output, turning its compression codes into calls so that
// they also work where the printer is not driven by escape codes. Returns 0 when the file or the
// job cannot be opened, otherwise the result of report_endJob.
int report_printFile(const char* path, int flags) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        msg_box("Could not open print file");
        return 0;
    }
    if (report_startJob(flags) != ReportStarted) {
        std::fclose(file);
        return 0;
    }
    std::string bytes;
    char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);

    // Pieces keep their length: image data in a print file holds NUL bytes.
    std::string piece;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == 'E') {
            // The printer reset is left out of the output; the text collected so far can wait, as
            // nothing changes state here.
            i += 2;
            continue;
        }
        if (c == '\033' && i + 4 < bytes.size() && bytes[i + 1] == '&' && bytes[i + 2] == 'k' &&
            bytes[i + 3] >= '0' && bytes[i + 3] <= '9') {
            // Text before the code must go out first, or it would be printed in the new pitch.
            if (!piece.empty())
                writeText(piece);
            piece.clear();
            if (bytes[i + 3] == '0')
                report_compressOff();
            else if (bytes[i + 3] == '2')
                report_compressOn();
            // Skips escape, '&', 'k', the digit and the closing byte. Digits other than 0 and 2
            // are therefore removed without effect, while a sequence cut off by the end of the
            // file is copied as text.
            i += 5;
            continue;
        }
        piece += c;
        ++i;
        // Pieces end at a line feed or at 251 bytes, so a long run without line feeds goes out in
        // several writes.
        if (c == '\n' || piece.size() >= 251) {
            writeText(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        writeText(piece);
    return report_endJob();
}

void num_printPicture(const char* picture, double value) {
    const char* text = num_formatPicture(picture, value);
    if (g_reportOutput.mode == ReportModeSpreadsheet) {
        // A spreadsheet gets the number itself, not the formatted text. Values closer to zero than
        // 0.000001 become a plain 0, so -0.0000004 does not appear as a negative amount.
        xls_writeNumber(value > -0.000001 && value < 0.000001 ? 0.0 : value);
        return;
    }
    writeText(text);
}
