// A pay stub drawn by the report engine as PCL, turned into a PDF, and read back with the PDF tools.
#include "layoutfile.h"
#include "pclpdf.h"
#include "pclreader.h"
#include "pdftools.h"
#include "report.h"
#include "tempfolder.h"

#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Points on the sheet of a position in dots of the printer's logical page.
double pointX(double dots) {
    return (kPclLogicalLeft + dots) * 72 / 300;
}
double pointY(double dots) {
    return (kPclDefaultTopMargin + dots) * 72 / 300;
}

const char* const kStubLayout = "# pay stub\n"
                                "box: top=2 left=2 height=10 width=60 border=12\n"
                                "line: top=6 left=2 length=60 vertical=0 thickness=12\n"
                                "box: top=13 left=2 height=2 width=20 shading=-20\n"
                                "image: top=1 left=50 filename=logo.pcl\n"
                                "text: top=3 left=4 text=\"ACME PAYROLL LTD\" size=12 bold=1 font=arial\n"
                                "text: top=4 left=4 text=\"PAY STUB\" size=10 font=courier\n"
                                "text: top=8 left=4 text=\"GROSS 1234.56\"\n"
                                "text: top=9 left=4 text=\"NET 987.65\"\n";

class StubConversion : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdftools_available())
            GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
        folder.write("paystub", kStubLayout);
        folder.write("logo.pcl", "\033*r1A\033*b1W\xff\033*rB");
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(Qt::black);
        ASSERT_TRUE(logo.save(QString::fromStdString(folder.file("logo.jpg")), "JPEG"));

        // The report engine prints the layout with image references, as the pay run does.
        std::FILE* out = std::fopen(folder.file("stub.pcl").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        layout_setFolder(folder.path().c_str());
        report_attachFile(out);
        layout_print("paystub", 2, "");
        report_closeFile();
        layout_setFolder("");
    }

    TempFolder folder;
};

TEST_F(StubConversion, LooksLikeThePrintedPage) {
    PclConversion result;
    std::string pdf = folder.file("stub.pcl.PDF");
    ASSERT_TRUE(pcl_convertToPdf(folder.file("stub.pcl"), pdf, folder.path().string(), result))
        << result.error;
    EXPECT_EQ(result.pages, 1);
    EXPECT_TRUE(result.missingImages.empty());
    EXPECT_TRUE(result.skipped.empty())
        << "the engine's own escapes are all known, " << result.skipped.size() << " kinds skipped";
    EXPECT_TRUE(pdftools_check(pdf));

    PdfInfo info = pdftools_info(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_DOUBLE_EQ(info.width, 612);
    EXPECT_DOUBLE_EQ(info.height, 792);

    // The stub's texts in reading order.
    std::string text = pdftools_text(pdf);
    std::size_t at = 0;
    for (const char* expected : {"ACME PAYROLL LTD", "PAY STUB", "GROSS 1234.56", "NET 987.65"}) {
        std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << " in order in:\n" << text;
        at = found;
    }
    // "GROSS" starts at column 4 on the baseline of row 8 (a row is 50 dots, a column 30).
    PdfWord gross = pdftools_word(pdftools_words(pdf), "GROSS");
    ASSERT_FALSE(gross.text.empty());
    EXPECT_NEAR(gross.xMin, pointX(4 * 30), 1.0);
    double baseline = pointY(9 * 50 - 7);
    EXPECT_LT(gross.yMin, baseline);
    EXPECT_GT(gross.yMax, baseline - 1);

    // The lines and boxes where the PCL put them: the box's borders are 12 dots thick, its top
    // left corner at row 2, column 2 (y 97 dots after the 3-dot offset, x 60).
    QImage page = pdftools_raster(pdf);
    ASSERT_FALSE(page.isNull());
    struct Probe {
        const char* what;
        double x, y; // dots of the logical page
        bool dark;
    };
    const Probe probes[] = {
        {"top border", 60 + 900, 97 + 6, true},
        {"above the box", 60 + 900, 97 - 20, false},
        {"left border", 60 + 6, 97 + 100, true},
        {"inside the box", 60 + 100, 97 + 100, false},
        {"bottom border", 60 + 900, 97 + 500 + 6, true},
        {"right border", 60 + 1800 + 6, 97 + 100, true},
        {"rule at row 6", 60 + 1500, 6 * 50 - 3 + 6, true},
        {"beside the box", 60 + 1900, 97 + 100, false},
        {"image", 50 * 30 + 20, 2 * 50 - 7 + 20, true},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pdftools_dark(page, static_cast<int>(pointX(p.x)), static_cast<int>(pointY(p.y))), p.dark)
            << p.what;
    // The shaded box: 20 per cent of the layout's shading grey (222) over the white paper.
    int grey =
        qGray(page.pixel(static_cast<int>(pointX(60 + 300)), static_cast<int>(pointY(13 * 50 - 3 + 50))));
    EXPECT_NEAR(grey, 255 - (255 - 222) * 0.2, 3);
    EXPECT_EQ(pdftools_images(pdf).size(), 1u);
}

TEST(PrintFileConversion, ReportTextKeepsItsColumnsAndPages) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    TempFolder folder;
    std::string report = "CLIENT : 01\n\r";
    report += "EMPLOYEE        GROSS\n\r";
    report += "\033&k2S";
    for (int i = 0; i < 3; ++i)
        report += "00012 SMITH      1,234.56\n\r";
    report += "\033&k0S\r\fPAGE 2\r\f";
    folder.write("report.txt", report);
    PclConversion result;
    std::string pdf = folder.file("report.txt.PDF");
    ASSERT_TRUE(pcl_convertToPdf(folder.file("report.txt"), pdf, "", result)) << result.error;
    EXPECT_EQ(result.pages, 2);
    EXPECT_EQ(pdftools_info(pdf).pages, 2);
    std::vector<PdfWord> words = pdftools_words(pdf);
    PdfWord client = pdftools_word(words, "CLIENT");
    PdfWord gross = pdftools_word(words, "GROSS");
    // Ten characters an inch: column 16 lies 1.6 inches right of column 0.
    EXPECT_NEAR(gross.xMin - client.xMin, 16 * 7.2, 0.5);
    PdfWord amount = pdftools_word(words, "1,234.56");
    PdfWord number = pdftools_word(words, "00012");
    // Compressed print: 16.67 characters an inch.
    EXPECT_NEAR(amount.xMin - number.xMin, 17 * 72 / 16.67, 0.5);
    EXPECT_NE(pdftools_text(pdf, 2).find("PAGE 2"), std::string::npos);

    EXPECT_FALSE(pcl_convertToPdf(folder.file("missing"), pdf + "2", "", result));
    EXPECT_FALSE(result.error.empty());
}

TEST(PrintFileConversion, RasterPicturesOfTheStreamAreDrawn) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    TempFolder folder;
    // A half-inch square at 150 pixels an inch, one inch right and one inch down.
    std::string pcl = "\033*t150R\033*p300x300Y\033*r1A\033*b2M";
    for (int row = 0; row < 75; ++row)
        pcl += "\033*b3W" + std::string("\xf7\xff\xff", 3); // 10 bytes of 0xff, then 0xff once: 80 pixels
    pcl += "\033*rB\f";
    folder.write("logo.pcl", pcl);
    PclConversion result;
    std::string pdf = folder.file("logo.pcl.PDF");
    ASSERT_TRUE(pcl_convertToPdf(folder.file("logo.pcl"), pdf, "", result)) << result.error;
    EXPECT_TRUE(result.skipped.empty());
    QImage page = pdftools_raster(pdf);
    EXPECT_TRUE(pdftools_dark(page, static_cast<int>(pointX(300 + 60)), static_cast<int>(pointY(300 + 60))));
    EXPECT_FALSE(pdftools_dark(page, static_cast<int>(pointX(300 + 200)), static_cast<int>(pointY(300 + 60))))
        << "80 pixels at 150 an inch end 160 dots to the right";
    EXPECT_FALSE(pdftools_dark(page, static_cast<int>(pointX(300 - 20)), static_cast<int>(pointY(300 + 60))));
}

TEST(PrintFileConversion, ImageNamesStayInsideTheImageFolder) {
    struct Case {
        const char* reference;
        const char* file; // empty: refused
    };
    const Case cases[] = {
        {"logo.pcl.0badf00d", "/images/logo.jpg"},
        {"logo.pcl", "/images/logo.jpg"},
        {"forms/cheque.pcl.12345678", "/images/forms/cheque.jpg"},
        {"../secret.pcl.12345678", ""},
        {"/etc/logo.pcl", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pcl_imageFile("/images", c.reference), c.file) << c.reference;
}

} // namespace
