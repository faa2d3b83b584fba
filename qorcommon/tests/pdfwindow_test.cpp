/*
 * Opens, reuses, unloads and closes the PDF viewer through the qor_pdfWindow functions and checks
 * the state left in the current CPdfViewerDlg. Documents come from CPdfWriter and go into a
 * temporary folder that is also the current folder, so the relative policy file lands there too.
 * The window outlives the call that opens it, so tear-down closes it and flushes Qt's deferred
 * deletes before the next test. Placement depends on rectangles and flags alone and is checked
 * both by a table and against a real owner window.
 */
#include "pdfviewerdlg.h"
#include "pdfwriter.h"
#include "qorcommon.h"
#include "resolutiontestdlg.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QFrame>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QToolButton>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test in its own current folder, where the window writes its policy file.
class PdfWindowTest : public ::testing::Test {
protected:
    // The old folder is read before the change because TearDown has to return to it. The session
    // state starts unset, so a value inherited from the shell can't decide whether saving and
    // printing are allowed.
    void SetUp() override {
        before_ = fs::current_path();
        fs::current_path(work_.path());
        unsetenv("QORSESSIONSTATE");
        work_.write("qor.ctl", "winbasepath=" + work_.path().string() + "\n");
        // setenv copies its value, so the temporary string behind c_str() may end with the
        // statement.
        setenv("QORCTLFILE", work_.file("qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
    }
    void TearDown() override {
        qor_pdfWindowClose();
        // Deferred deletes wait for an event loop, and none runs between tests, so the queue is
        // flushed by hand. Otherwise a closed window would live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unsetenv("QORSESSIONSTATE");
        unsetenv("QORCTLFILE");
        unsetenv("QORUNIXPATH");
        // The process leaves the temporary folder here, before work_ is destroyed along with the
        // fixture.
        fs::current_path(before_);
    }
    // A document of `pages` pages, a black rectangle on the first.
    std::string makePdf(const std::string& name, int pages) const {
        const std::string path = work_.file(name);
        CPdfWriter writer;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a string can't do.
        EXPECT_EQ(writer.Open(path.c_str()), 0);
        for (int page = 0; page < pages; ++page) {
            writer.NewPage();
            writer.SetRGBColor(0, 0, 0);
            if (page == 0)
                writer.FillRectangle(100, 100, 200, 150);
        }
        EXPECT_EQ(writer.Close(), 0);
        return path;
    }

    TempFolder work_;
    fs::path before_;
};

TEST_F(PdfWindowTest, ShowsTheDocumentAndReusesTheWindowForTheNext) {
    const std::string first = makePdf("first.pdf", 1);
    ASSERT_EQ(qor_pdfWindow(nullptr, first.c_str(), 0), 1);
    CPdfViewerDlg* window = CPdfViewerDlg::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "QOR PDF Viewer");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(qor_pdfWindowIsOpen(), 1);
    QPdfDocument* document = window->Host().Document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 1);
    // The view lives in the window's document area, which fills the window less its margin.
    ASSERT_NE(window->DocumentWindow(), nullptr);
    EXPECT_TRUE(window->DocumentWindow()->isAncestorOf(window->Host().View()));
    EXPECT_TRUE(window->Host().View()->isVisible());
    EXPECT_EQ(window->DocumentWindow()->geometry(), window->rect().adjusted(10, 10, -10, -10));
    EXPECT_EQ(window->Host().ViewerWindow()->geometry(), window->DocumentWindow()->contentsRect());

    // 612 x 792 points drawn at one pixel a point: the rectangle's middle is dark, a corner light.
    QImage page(612, 792, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and the rendered page may be transparent where
    // nothing is drawn. The white ground makes the light corner a reliable check.
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, document->render(0, page.size()));
    const QPoint inside(200, 180);
    EXPECT_LT(qGray(page.pixel(inside)), 64);
    EXPECT_GT(qGray(page.pixel(5, 5)), 192);

    // And the view draws it: the page's rectangle shows dark on the screen.
    auto viewShowsDark = [&] {
        const QImage shown = window->Host().View()->viewport()->grab().toImage();
        // Every second pixel in both directions is enough, since the rectangle is far larger than
        // the gaps, and it keeps each poll cheap.
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                if (qGray(shown.pixel(x, y)) < 64)
                    return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    // The view may draw later than the call that opened it. qWait runs the event loop between the
    // polls, and the loop ends at the first dark pixel or after 20 seconds.
    while (!viewShowsDark() && waited.elapsed() < 20000)
        QTest::qWait(50);
    EXPECT_TRUE(viewShowsDark());

    window->resize(500, 700);
    // The margin of 10 on each side takes 500 x 700 down to 480 x 680. The last 2 each way are
    // what contentsRect leaves out for the frame.
    EXPECT_EQ(window->Host().ViewerWindow()->size(), QSize(478, 678));

    // A QPointer turns null when its widget is destroyed, so this shows that the second document
    // replaces the first viewer instead of being stacked on it.
    QPointer<QWidget> firstViewer = window->Host().ViewerWindow();
    const std::string second = makePdf("second.pdf", 2);
    ASSERT_EQ(qor_pdfWindow(nullptr, second.c_str(), 0), 1);
    EXPECT_EQ(CPdfViewerDlg::Current(), window);
    EXPECT_TRUE(firstViewer.isNull());
    EXPECT_EQ(window->Host().Document()->pageCount(), 2);
    EXPECT_EQ(window->File().toStdString(), second);
}

// With flag 1 the window takes the room right of the owner if at least 450 is left: an owner
// ending at 800 gives 1280 - 800 = 480. Otherwise it is 450 wide at the right edge, from 1280 -
// 450 = 830, even where it covers part of the owner. Adding 8 gives it the owner's top and height
// instead of the work area's.
TEST(PdfWindowPlacement, BesideTheOwnerOrAtTheRightEdge) {
    const QRect work(0, 0, 1280, 1000);
    struct Case {
        QRect owner;
        int flags;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 800, 600), 1, QRect(800, 0, 480, 1000)},
        {QRect(0, 0, 1100, 600), 1, QRect(830, 0, 450, 1000)},
        {QRect(0, 0, 830, 600), 1, QRect(830, 0, 450, 1000)}, // exactly 450 left: beside it
        {QRect(0, 0, 831, 600), 1, QRect(830, 0, 450, 1000)},
        {QRect(100, 50, 800, 600), 1 | 8, QRect(900, 50, 480, 600)},
        {QRect(0, 120, 1100, 400), 1 | 8, QRect(830, 120, 450, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdfwindow_placement(work, c.owner, c.flags), c.expected) << c.owner.width() << " " << c.flags;
}

TEST_F(PdfWindowTest, FlagOnePlacesTheWindowBesideItsOwner) {
    const std::string file = makePdf("placed.pdf", 1);
    QWidget owner;
    owner.setGeometry(0, 40, 300, 200);
    owner.show();
    ASSERT_EQ(qor_pdfWindow(&owner, file.c_str(), 1 | 8), 1);
    // The expected rectangle is worked out at run time from the real work area and the owner's
    // outer frame, because both depend on the desktop the test runs on.
    const QRect expected = pdfwindow_placement(resolution_workArea(&owner), owner.frameGeometry(), 1 | 8);
    EXPECT_EQ(CPdfViewerDlg::Current()->geometry(), expected);
    EXPECT_EQ(expected.top(), owner.frameGeometry().top());
    EXPECT_EQ(expected.height(), owner.frameGeometry().height());
}

TEST_F(PdfWindowTest, ARemoteSessionNeitherSavesNorPrints) {
    const std::string file = makePdf("policy.pdf", 1);
    // Both states go through the same open window, so the second round also shows that the policy
    // file and the buttons are worked out anew on each call.
    for (const char* state : {"0", "2"}) {
        SCOPED_TRACE(state);
        const bool local = std::string(state) == "0";
        setenv("QORSESSIONSTATE", state, 1);
        ASSERT_EQ(qor_pdfWindow(nullptr, file.c_str(), 0), 1);
        const std::string policy = work_.read("pdf/sumatrapdfrestrict.ini");
        EXPECT_EQ(policy, std::string("[Policies]\nInternetAccess=0\nSavePreferences=0\nRegistryAccess=0\n"
                                      "CopySelection=1\nDiskAccess=") +
                              (local ? "1" : "0") + "\nPrinterAccess=" + (local ? "1" : "0") + "\n");
        CPdfViewerHost& host = CPdfViewerDlg::Current()->Host();
        // isHidden tells whether the button itself was hidden, whatever the state of its parents,
        // which isVisible would mix in.
        EXPECT_EQ(!host.SaveButton()->isHidden(), local);
        EXPECT_EQ(!host.PrintButton()->isHidden(), local);
    }
}

TEST_F(PdfWindowTest, AFileThatDoesNotLoadLeavesAnEmptyArea) {
    ScriptedMessages messages;
    const std::string missing = work_.file("no-such.pdf");
    EXPECT_EQ(qor_pdfWindow(nullptr, missing.c_str(), 0), 0);
    // The numbers in these messages match QPdfDocument's error codes: 3 for a file not found, 4
    // below for an invalid format.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error :3 trying to load " + missing});
    CPdfViewerDlg* window = CPdfViewerDlg::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(qor_pdfWindowIsOpen(), 1);
    EXPECT_FALSE(window->Host().IsRunning());
    ASSERT_NE(window->DocumentWindow(), nullptr);
    EXPECT_TRUE(window->DocumentWindow()->findChildren<QPdfView*>().isEmpty());

    // Not a PDF either: the load error of its format.
    messages.clear();
    work_.write("text.pdf", "plain text\n");
    EXPECT_EQ(qor_pdfWindow(nullptr, work_.file("text.pdf").c_str(), 0), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error :4 trying to load " + work_.file("text.pdf")});

    // A good file after it shows in the same window.
    EXPECT_EQ(qor_pdfWindow(nullptr, makePdf("good.pdf", 1).c_str(), 0), 1);
    EXPECT_EQ(CPdfViewerDlg::Current(), window);
}

TEST_F(PdfWindowTest, UnloadKeepsTheWindowAndCloseForgetsIt) {
    const std::string file = makePdf("close.pdf", 1);
    ASSERT_EQ(qor_pdfWindow(nullptr, file.c_str(), 0), 1);
    QPointer<CPdfViewerDlg> window = CPdfViewerDlg::Current();
    qor_pdfWindowUnload();
    EXPECT_EQ(qor_pdfWindowIsOpen(), 1);
    EXPECT_FALSE(window->Host().IsRunning());
    EXPECT_EQ(window->DocumentWindow(), nullptr);
    EXPECT_TRUE(window->DocumentArea()->isVisible());
    // Refresh with nothing loaded has no result to compare; it just has to return.
    qor_pdfWindowRefresh();

    qor_pdfWindowClose();
    // The window counts as closed at once, while the widget itself goes with the next flush of
    // deferred deletes. That is why the two are checked in this order.
    EXPECT_EQ(qor_pdfWindowIsOpen(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // The clerk closes it with Escape; the next call makes a new window.
    ASSERT_EQ(qor_pdfWindow(nullptr, file.c_str(), 0), 1);
    window = CPdfViewerDlg::Current();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_EQ(qor_pdfWindowIsOpen(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    ASSERT_EQ(qor_pdfWindow(nullptr, file.c_str(), 0), 1);
    EXPECT_EQ(qor_pdfWindowIsOpen(), 1);
}

} // namespace
