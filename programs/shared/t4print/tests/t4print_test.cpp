/*
 * Tests the T4 slips, listing, summary, historical copies and output folder by producing real
 * files and reading them back. The fixture builds a sample client in a temporary folder, makes
 * that the working folder and opens the client's files for a year. A test then takes slips from
 * the year's run, changes them where a case needs it and prints them. The PDFs are examined
 * through pdftools for pages, images and word positions, while messages are collected in a
 * ScriptedMessages rather than checked by eye.
 */
#include "datapath.h"
#include "deductiondefinition.h"
#include "isam.h"
#include "pdftools.h"
#include "report.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "t4files.h"
#include "t4fixture.h"
#include "t4history.h"
#include "t4listing.h"
#include "t4output.h"
#include "t4pdf.h"
#include "t4summary.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that listings are compared byte for byte; a file that cannot be opened reads
// as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own client, form images and working folder. The files under test use
// relative paths such as "resource/...", which is why the working folder has to move.
class T4Print : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdftools_available())
            GTEST_SKIP() << "poppler-utils or qpdf missing";
        // Stays empty when the test is skipped above, and TearDown relies on that to know whether
        // there is a folder to return to.
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories("resource");
        const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
        for (const char* image :
             {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg", "T4Summary.P1.jpg", "T4Summary.P2.jpg"})
            fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
        fs::create_directories(pay);
        t4Fixture_createClient(pay, "01", 5, t4Fixture_sampleEmployees());
        open(2025);
    }
    void TearDown() override {
        // The T4 files are released before CLISAM, the same order as in open().
        files.reset();
        CLISAM();
        db_forgetSetUp();
        if (!old.empty())
            fs::current_path(old);
    }
    // Opens the client for a year and can be called again within a test to change it. The run
    // holds pointers into the CT4Files object, so it is rebuilt whenever that object is replaced;
    // slips built earlier are separate values and can still be used.
    void open(int year) {
        files.reset();
        CLISAM();
        INTISAM(12, 40, 4);
        MKN_SETUP((pay.string() + "/").c_str(), "01");
        files = std::make_unique<CT4Files>();
        files->Open(year);
        files->OpenYearToDate(0);
        run = T4Run{};
        run.year = year;
        run.live = &files->Live();
        run.detail = &files->Detail();
        header.year = year;
    }
    T4SlipData slip(const char* employee) {
        T4SlipData s;
        t4_buildSlip(run, employee, &s);
        return s;
    }
    // Prints the slips from box 30 on into one PDF, checks that the file is well formed and
    // returns its path. A test that prints twice passes another name to keep both files.
    std::string print(int mode, const std::vector<T4SlipData>& slips, const char* name = "t4.pdf") {
        T4PdfDocument doc;
        EXPECT_EQ(t4pdf_open(doc, tmp.file(name).c_str(), 0, run.year), 0);
        for (const T4SlipData& s : slips)
            t4pdf_drawSlip(doc, s, mode, 30, header);
        EXPECT_EQ(t4pdf_close(doc), 0);
        EXPECT_TRUE(pdftools_check(tmp.file(name)));
        return tmp.file(name);
    }
    TempFolder tmp;
    // Must stay declared after tmp, because members are initialised in the order of their
    // declaration.
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CT4Files> files;
    T4Run run;
    T4PrintHeader header{2025, "Sample Payroll Co.", "123456789RP0001", "ONT", ""};
};

// The word's left edge and baseline lie at the position (Courier 10: six points a character).
void expectAt(const std::vector<PdfWord>& words, const std::string& text, double x, double y, const char* what) {
    // The word of that text nearest to the position.
    PdfWord w{};
    // The same amount can stand in several boxes, so the nearest match is taken, by horizontal
    // plus vertical distance. When the text is missing altogether, the word stays empty and the
    // assertion below fails.
    double best = 1e9;
    for (const PdfWord& candidate : words) {
        const double d = std::fabs(candidate.xMin - x) + std::fabs(candidate.yMax - y);
        if (candidate.text == text && d < best) {
            best = d;
            w = candidate;
        }
    }
    ASSERT_EQ(w.text, text) << what;
    EXPECT_NEAR(w.xMin, x, 1.5) << what;
    // The baseline has to run through the word's box, with less than 4 points of the box below it.
    EXPECT_LT(w.yMin, y) << what;
    EXPECT_GT(w.yMax, y) << what;
    EXPECT_LT(w.yMax - y, 4) << what;
}

// An amount right-aligned in "#,####,###.##" from x.
double amountX(double x, const std::string& text) {
    // The picture is 13 characters wide. "52,000.00" has 9, so it starts 4 blanks or 24 points in,
    // at 389 for x = 365.
    return x + 6.0 * (13 - static_cast<double>(text.size()));
}

// Checks how the mode bits decide pages and images. Three employer copies fill one page and half
// of another, with a front image on each. An employee copy has a front and a back, a historical
// copy only the front, and T4NoImages keeps both pages but leaves them without images.
TEST_F(T4Print, PagesAndImagesByMode) {
    struct Case {
        const char* name;
        int mode;
        std::vector<const char*> employees;
        int pages;
        size_t images;
    } cases[] = {{"employer copies", T4EmployerCopy, {"00001", "00002", "00003"}, 2, 2},
                 {"employee copy", T4EmployeeCopy, {"00001"}, 2, 2},
                 {"historical copy", T4HistoricalCopy, {"00001"}, 1, 1},
                 {"no images", T4EmployeeCopy | T4NoImages, {"00001"}, 2, 0}};
    for (const Case& c : cases) {
        std::vector<T4SlipData> slips;
        for (const char* e : c.employees)
            slips.push_back(slip(e));
        const std::string pdf = print(c.mode, slips);
        EXPECT_EQ(pdftools_info(pdf).pages, c.pages) << c.name;
        EXPECT_DOUBLE_EQ(pdftools_info(pdf).width, 612) << c.name;
        EXPECT_EQ(pdftools_images(pdf).size(), c.images) << c.name;
        const std::vector<PdfWord> first = pdftools_words(pdf, 1);
        expectAt(first, "52,000.00", amountX(365, "52,000.00"), 65, c.name);
        if (c.mode == T4EmployerCopy) {
            // The second employee is on the lower half: 65 + 400 = 465.
            expectAt(first, "110,300.00", amountX(365, "110,300.00"), 465, c.name);
            // The third employee starts a new page and so is back at the upper position.
            expectAt(pdftools_words(pdf, 2), "38,480.00", amountX(365, "38,480.00"), 65, c.name);
        } else {
            // The same employee twice; the back page carries no text.
            int count = 0;
            for (const PdfWord& w : first)
                count += w.text == "52,000.00";
            EXPECT_EQ(count, 2 * 3) << c.name; // boxes 14, 24 and 26 on each half
            if (c.pages == 2)
                EXPECT_TRUE(pdftools_words(pdf, 2).empty()) << c.name;
        }
    }
}

// Checks single texts against their positions on both halves of a page, then that the employee
// copy repeats the slip without the business number.
TEST_F(T4Print, PositionsOfTheTexts) {
    T4SlipData adams = slip("00001");
    adams.master[T4M_CPP_EXEMPT] = "Y";
    // A negative amount shows that boxes are dropped for being zero, not for being below it.
    adams.box[40] = -25;
    T4SlipData evans = slip("00005");
    const std::string employer = print(T4EmployerCopy, {adams, evans});
    const std::vector<PdfWord> words = pdftools_words(employer, 1);
    expectAt(words, "7,800.00", amountX(505, "7,800.00"), 65, "box 22");
    expectAt(words, "123456789RP0001", 70, 93, "business number");
    expectAt(words, "X", 207, 137, "CPP exempt");
    expectAt(words, "2025", 300, 25, "year");
    expectAt(words, "ONT", 300, 112, "province");
    expectAt(words, "Adams", 50, 200, "last name");
    expectAt(words, "Alice", 220, 200, "first name");
    expectAt(words, "2,080.00", amountX(365, "2,080.00"), 240, "box 20");
    expectAt(words, "520.00", amountX(505, "520.00"), 205, "box 44");
    // Other information: box 40 in the first cell, its amount 54 points to the right.
    expectAt(words, "40", 110, 335, "box 40");
    expectAt(words, "-25.00", amountX(164, "-25.00"), 335, "box 40 amount");
    // Evans, below: a zero box 14 prints 0.00.
    expectAt(words, "Evans", 50, 600, "lower last name");
    // The main boxes print even when zero, unlike the other information, where a zero box takes no
    // cell.
    expectAt(words, "0.00", amountX(365, "0.00"), 465, "lower box 14");
    // An employee copy has no business number.
    const std::vector<PdfWord> own = pdftools_words(print(T4EmployeeCopy, {adams}, "own.pdf"), 1);
    // A word that is not on the page comes back with an empty text.
    EXPECT_EQ(pdftools_word(own, "123456789RP0001").text, "");
    expectAt(own, "Adams", 50, 600, "second copy");
}

// Fills eight listed boxes, two more than the cells hold, so that one employee needs a second
// slip.
TEST_F(T4Print, ContinuationSlipForTheOtherInformation) {
    T4SlipData s = slip("00001");
    s.master[2] = "1 Main Street";
    // Each box is given its own number as its amount, so a misplaced amount shows which box it
    // came from.
    const int boxes[] = {30, 32, 34, 36, 38, 40, 42, 66};
    for (int b : boxes)
        s.box[static_cast<size_t>(b)] = b;
    s.box[50] = 9; // never listed: 43 to 56 and 61 to 65
    s.box[62] = 9;
    const std::vector<PdfWord> words = pdftools_words(print(T4EmployerCopy, {s}), 1);
    // The expected cells are written out here rather than shared with the drawing code, so a
    // change there does not pass unnoticed. On the lower half they lie 405 points down: 335 + 405
    // = 740.
    const double cells[6][2] = {{110, 335}, {280, 335}, {450, 335}, {110, 365}, {280, 365}, {450, 365}};
    for (int i = 0; i < 6; ++i) {
        expectAt(words, std::to_string(boxes[i]), cells[i][0], cells[i][1], "slip");
        const std::string amount = std::to_string(boxes[i]) + ".00";
        expectAt(words, amount, amountX(cells[i][0] + 54, amount), cells[i][1], "slip amount");
    }
    // The continuation takes the lower slip: the other two boxes, the names, no address.
    expectAt(words, "42", 110, 740, "continuation");
    expectAt(words, "66", 280, 740, "continuation");
    expectAt(words, "Adams", 50, 600, "continuation name");
    int streets = 0, amounts14 = 0;
    for (const PdfWord& w : words) {
        streets += w.text == "Main";
        amounts14 += w.text == "52,000.00";
    }
    // The address is printed once, as the continuation leaves it out.
    EXPECT_EQ(streets, 1);
    EXPECT_EQ(amounts14, 3); // boxes 14, 24 and 26 of the first slip only
    EXPECT_EQ(pdftools_word(words, "9.00").text, "");
}

// Checks that a copy goes to a folder per employee with the year as its name, and that the number
// "1" ends up under "00001".
TEST_F(T4Print, HistoricalCopies) {
    ASSERT_TRUE(t4history_write(run, {"1", "00002"}, header, nullptr));
    const fs::path copy = pay / "PAYT4s.01" / "00001" / "2025.pdf";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(pdftools_info(copy.string()).pages, 1);
    EXPECT_TRUE(fs::exists(pay / "PAYT4s.01" / "00002" / "2025.pdf"));
    // A second print of the year replaces the first.
    std::ofstream(copy) << "old";
    ASSERT_TRUE(t4history_write(run, {"1"}, header, nullptr));
    EXPECT_EQ(pdftools_info(copy.string()).pages, 1);
    EXPECT_TRUE(messages.texts().empty());
    // A folder that cannot be written: no copies.
    fs::remove_all(pay / "PAYT4s.01");
    // A plain file with the folder's name stands in the way, so the folder cannot be created.
    std::ofstream(pay / "PAYT4s.01") << "in the way";
    EXPECT_FALSE(t4history_write(run, {"1"}, header, nullptr));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Could not write to path for Historical Copies");
    EXPECT_EQ(messages.shown()[0].caption, (pay / "PAYT4s.01").string());
}

TEST_F(T4Print, MissingFormImage) {
    // The back is the second image to load, so the front has already succeeded when this fails.
    // That no PDF exists afterwards shows that the file is opened only after both.
    fs::remove("resource/T4Form.P2.jpg");
    T4PdfDocument doc;
    EXPECT_EQ(t4pdf_open(doc, tmp.file("none.pdf").c_str(), 0, 2025), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not load form image resource/T4Form.P2.jpg"});
    EXPECT_FALSE(fs::exists(tmp.file("none.pdf")));
}

// Writes the listing of the slips to a file of its own and returns the content. The report has to
// be closed before the file is read, or text still buffered would be missing.
std::string listing(const std::vector<T4SlipData>& slips, const T4PrintHeader& header, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    report_attachFile(f);
    for (const T4SlipData& s : slips)
        t4_writeListing(s, header);
    report_closeFile();
    return readFile(path);
}

// Compares listings with stored ones, for 2025 and for 2020.
TEST_F(T4Print, ManualListing) {
    T4SlipData adams = slip("00001");
    adams.master[T4M_EI_EXEMPT] = "Y";
    EXPECT_EQ(listing({adams, slip("00002")}, header, tmp.file("2025.txt")),
              readFile(std::string(QOR_T4PRINT_GOLDEN) + "/listing-2025.txt"));
    std::vector<T4FixtureCheque> covid(1);
    covid[0].date = "20200401";
    covid[0].gross = 1000;
    // The files are let go before the fixture posts cheques to the same client, and opened again
    // afterwards for 2020.
    files.reset();
    CLISAM();
    t4Fixture_postCheques(pay, "01", "00001", covid, false);
    open(2020);
    EXPECT_EQ(listing({slip("00001")}, header, tmp.file("2020.txt")),
              readFile(std::string(QOR_T4PRINT_GOLDEN) + "/listing-2020.txt"));
}

// Checks the sums over the whole sample client. Including a deduction may change only the income:
// 267080 + 520 = 267600 with the union dues and 267080 + 2080 = 269160 with the RPP.
TEST_F(T4Print, SummaryTotals) {
    struct Case {
        const char* name;
        int year;
        std::vector<int> included;
        double income, rpp, cpp, cpp2, ei, tax;
        int slips;
    } cases[] = {
        // Gross of everyone but Evans (nothing on the year to date).
        {"no deduction", 2025, {}, 267080, 2080, 11596.98, 2505.90, 4380.32, 40630, 6},
        // The union dues (520) count as income; the RPP counts either way.
        {"union dues included", 2025, {3}, 267600, 2080, 11596.98, 2505.90, 4380.32, 40630, 6},
        {"RPP included", 2025, {4}, 269160, 2080, 11596.98, 2505.90, 4380.32, 40630, 6},
        // 2023 keeps CPP whole.
        {"2023", 2023, {}, 267080, 2080, 14102.88, 0, 4380.32, 40630, 6},
    };
    for (const Case& c : cases) {
        // The year decides whether CPP is split, so the files are opened again for each case.
        open(c.year);
        std::array<bool, 25> included{};
        for (int n : c.included)
            included[static_cast<size_t>(n)] = true;
        const T4SummaryTotals t = t4summary_compute(run, included, 1.4);
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(t.total[1], c.income, 0.005);
        EXPECT_NEAR(t.total[9], c.rpp, 0.005);
        EXPECT_NEAR(t.total[2], c.cpp, 0.005);
        EXPECT_NEAR(t.total[8], c.cpp2, 0.005);
        EXPECT_NEAR(t.total[4], c.ei, 0.005);
        EXPECT_NEAR(t.total[6], c.tax, 0.005);
        EXPECT_EQ(t.slips, c.slips);
        EXPECT_DOUBLE_EQ(t.total[3], t.total[2]);
        // The employer's EI follows from the factor passed in: 4380.32 * 1.4 = 6132.45.
        EXPECT_NEAR(t.total[5], t.total[4] * 1.4, 1e-9);
        EXPECT_NEAR(t.total[7], t.total[4] + 2 * t.total[8] + 2 * t.total[2] + t.total[6] + t.total[5], 1e-6);
    }
}

// Checks the two summary pages, with expected positions worked out from the same row and column
// spacing as the printing code.
TEST_F(T4Print, SummaryPages) {
    const T4SummaryTotals totals = t4summary_compute(run, {}, 1.4);
    T4SummaryHeader h{"2025", "123456789RP0001", "Sample Payroll Co.", "1 Sample Road", "Ottawa, ON", "K1A 0A1"};
    const std::string pdf = tmp.file("summary.pdf");
    ASSERT_EQ(t4summary_writePdf(pdf.c_str(), 0, h, totals), 0);
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_EQ(pdftools_info(pdf).pages, 2);
    EXPECT_EQ(pdftools_images(pdf).size(), 2u);
    const std::vector<PdfWord> words = pdftools_words(pdf, 1);
    expectAt(words, "25", 20 * 9.2, 2 * 12.66, "year ending");
    expectAt(words, "123456789RP0001", 35 * 9.2, 6 * 12.66, "business number");
    // The count is printed in five places, so "6" comes after four blanks of six points each.
    expectAt(words, "6", 14 * 9.2 + 4 * 6, 16 * 12.66, "slips");
    // Amounts take ten places: "267080.00" has nine characters and one blank before it, "2080.00"
    // seven and three blanks.
    expectAt(words, "267080.00", 13.4 * 9.2 + 6, 22 * 10.97, "income");
    expectAt(words, "2080.00", 13.4 * 9.2 + 3 * 6, 26 * 10.97, "RPP");
    EXPECT_TRUE(pdftools_words(pdf, 2).empty());
    // Nothing follows the second character, so no year is printed.
    h.yearEnding = "20";
    ASSERT_EQ(t4summary_writePdf(pdf.c_str(), 0, h, totals), 0);
    EXPECT_EQ(pdftools_word(pdftools_words(pdf, 1), "20").text, "");
}

// Plants a different folder at the user's place for each case and checks whether t4output_pdfPath
// accepts it. Refused cases must give an empty path and the message; with no folder yet, one is
// made with mode 0700.
TEST_F(T4Print, TheSlipsGoOnlyIntoTheUsersClosedFolder) {
    // The session is global, so it is saved here and put back at the end for the tests that
    // follow.
    const SessionEnvironment saved = g_session;
    g_session.payAlone = 0;
    g_session.user = "clerk";
    g_session.userId = 7;
    g_session.userTempFolder = "tmpdata/clerk";
    fs::create_directories("elsewhere");
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool refused;
    };
    const Case cases[] = {
        {"a link to another folder",
         [] { fs::create_directory_symlink(fs::absolute("elsewhere"), "tmpdata/clerk"); }, true},
        {"a folder open to others",
         [] {
             fs::create_directory("tmpdata/clerk");
             fs::permissions("tmpdata/clerk", fs::perms(0755));
         },
         true},
        {"another user's folder",
         [] {
             fs::create_directory("tmpdata/clerk");
             fs::permissions("tmpdata/clerk", fs::perms(0700));
             EXPECT_EQ(chown("tmpdata/clerk", 65534, 65534), 0);
         },
         true},
        {"none yet", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Giving a folder to another user takes root rights, so this case runs only as root.
        if (std::string(c.what) == "another user's folder" && geteuid() != 0)
            continue;
        // Each case starts from an empty tmpdata, so nothing planted by the one before is left.
        fs::remove_all("tmpdata");
        fs::create_directory("tmpdata");
        c.plant();
        messages.clear();
        const std::string path = t4output_pdfPath("T4s");
        if (c.refused) {
            EXPECT_EQ(path, "");
            EXPECT_EQ(messages.texts(),
                      std::vector<std::string>{"Your private folder tmpdata/clerk is not a folder of "
                                               "yours closed to other users: remove it and try again"});
            EXPECT_FALSE(t4output_removeOld(path));
        } else {
            EXPECT_EQ(path, (fs::current_path() / "tmpdata/clerk/T4s-7.pdf").string());
            EXPECT_EQ(fs::status("tmpdata/clerk").permissions(), fs::perms(0700));
            // No PDF has been written yet, so this also checks that a missing file counts as
            // removed.
            EXPECT_TRUE(t4output_removeOld(path));
        }
        // Nothing may have been written through the link to the other folder.
        EXPECT_TRUE(fs::is_empty("elsewhere"));
    }
    g_session = saved;
}

} // namespace
