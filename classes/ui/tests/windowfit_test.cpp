// The check that a shown window shows its texts whole: each kind of widget cut on purpose is
// named with its window, and the same widgets given room pass.
#include "reportctrl.h"
#include "windowfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Too wide for the narrow sizes below and short enough for 300 pixels.
const QString kLong = "Gross Pay Year to Date";

// One way to cut a text. The same place function builds both the narrow window and the one with
// room, so the size or position is the sole difference between a finding and none.
struct Case {
    const char* kind;
    // Puts the widget on the window, narrow (cut) or with room; the text the finding names.
    std::function<void(QWidget*, bool)> place;
    // Searched for inside the finding, so it may be a part of it.
    const char* named;
};

// The long text goes either into the cell or into the header, and the other one stays short. So a
// 40 pixel column cuts exactly one text and the test can expect a single finding. The model is a
// child of the view, because setModel does not take ownership.
QTableView* table(QWidget* window, bool narrow, bool cellOnly) {
    auto* view = new QTableView(window);
    auto* model = new QStandardItemModel(1, 1, view);
    model->setHorizontalHeaderLabels({cellOnly ? "No" : kLong});
    model->setItem(0, 0, new QStandardItem(cellOnly ? kLong : "1"));
    view->setModel(model);
    view->setGeometry(0, 0, 500, 200);
    view->setColumnWidth(0, narrow ? 40 : 300);
    return view;
}

TEST(WindowFit, EachCutTextIsNamedWithItsWindow) {
    // Not each cut comes from the widget's own size. The label past the edge is 300 wide in both
    // rounds, but at x 560 a window of 600 shows 40 pixels of it. The label under its field also
    // keeps its width: a field at x 80 covers its text, while one at 320 begins after the label's
    // end at 310.
    const Case cases[] = {
        {"label",
         [](QWidget* w, bool narrow) { (new QLabel(kLong, w))->setGeometry(10, 10, narrow ? 60 : 300, 20); },
         "QLabel \"Gross Pay Year to Date\""},
        {"label past its window's edge",
         [](QWidget* w, bool narrow) { (new QLabel(kLong, w))->setGeometry(narrow ? 560 : 10, 10, 300, 20); },
         "QLabel \"Gross Pay Year to Date\""},
        {"label cut in height",
         [](QWidget* w, bool narrow) { (new QLabel("One\nTwo", w))->setGeometry(10, 10, 300, narrow ? 16 : 60); },
         "QLabel \"One\\nTwo\""},
        {"label under its field",
         [](QWidget* w, bool narrow) {
             (new QLabel(kLong, w))->setGeometry(10, 10, 300, 20);
             (new QLineEdit(w))->setGeometry(narrow ? 80 : 320, 8, 100, 24);
         },
         "QLabel \"Gross Pay Year to Date\": text runs"},
        {"button",
         [](QWidget* w, bool narrow) { (new QPushButton(kLong, w))->setGeometry(10, 10, narrow ? 60 : 300, 30); },
         "QPushButton \"Gross Pay Year to Date\""},
        {"check box",
         [](QWidget* w, bool narrow) { (new QCheckBox(kLong, w))->setGeometry(10, 10, narrow ? 60 : 300, 24); },
         "QCheckBox \"Gross Pay Year to Date\""},
        {"radio button",
         [](QWidget* w, bool narrow) { (new QRadioButton(kLong, w))->setGeometry(10, 10, narrow ? 60 : 300, 24); },
         "QRadioButton \"Gross Pay Year to Date\""},
        {"group box",
         [](QWidget* w, bool narrow) { (new QGroupBox(kLong, w))->setGeometry(10, 10, narrow ? 60 : 300, 80); },
         "QGroupBox \"Gross Pay Year to Date\""},
        {"tab",
         [](QWidget* w, bool narrow) {
             auto* tabs = new QTabWidget(w);
             tabs->addTab(new QWidget, kLong);
             tabs->setGeometry(10, 10, narrow ? 120 : 500, 200);
         },
         "\"Gross Pay Year to Date\""},
        {"column header", [](QWidget* w, bool narrow) { table(w, narrow, false); },
         "header \"Gross Pay Year to Date\""},
        {"cell", [](QWidget* w, bool narrow) { table(w, narrow, true); }, "\"Gross Pay Year to Date\" needs"},
        {"report list cell",
         [](QWidget* w, bool narrow) {
             // Row and column go in through the list's own calls, and the cell alone holds the
             // long text.
             auto* list = new CReportCtrl(w);
             list->InsertColumn(0, "No", 0, narrow ? 40 : 300, 0);
             list->InsertRow(0, kLong.toStdString().c_str());
             list->setGeometry(0, 0, 500, 200);
         },
         "\"Gross Pay Year to Date\" needs"},
    };
    for (const Case& c : cases)
        for (bool narrow : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (narrow ? ", narrow" : ", with room"));
            QWidget window;
            // Called before show, since the narrow round cuts a text on purpose and the verdict
            // wanted is that of windowFit_problems below.
            windowFit_leaveToTest(&window);
            window.setWindowTitle("Cheque Details");
            window.resize(600, 300);
            c.place(&window, narrow);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const std::vector<std::string> found = windowFit_problems(&window);
            // With room the list must be empty, which guards against findings for texts that do
            // fit.
            if (!narrow) {
                EXPECT_TRUE(found.empty()) << windowFit_report(&window);
                continue;
            }
            // One cut text gives one finding, neither repeated nor joined by one for a neighbour.
            ASSERT_EQ(found.size(), 1u) << windowFit_report(&window);
            // A result of 0 from rfind with start 0 means that the finding begins with this
            // prefix, the window's class and title.
            EXPECT_EQ(found[0].rfind("QWidget \"Cheque Details\": ", 0), 0u) << found[0];
            EXPECT_NE(found[0].find(c.named), std::string::npos) << found[0];
        }
}

// The program's own ellipsis is its text, not a cut; a hidden widget and a hidden column show nothing.
TEST(WindowFit, WhatTheWindowDoesNotShowIsNotCut) {
    QWidget window;
    window.resize(400, 200);
    (new QLabel("Printing...", &window))->setGeometry(10, 10, 200, 20);
    // At 20 pixels this label would be cut if it were shown.
    auto* hidden = new QLabel(kLong, &window);
    hidden->setGeometry(10, 40, 20, 20);
    hidden->hide();
    QTableView* view = table(&window, false, true);
    view->move(0, 70);
    // The helper makes the view 500 wide; it has to fit the window of 400, or the window's edge
    // could cut it.
    view->resize(400, 120);
    // Two labels on a model of one column add the second column. Its long header would be cut, but
    // the width of 0 set next takes it out of sight.
    static_cast<QStandardItemModel*>(view->model())->setHorizontalHeaderLabels({"No", kLong});
    view->setColumnWidth(1, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(windowFit_report(&window), "");
}

// A page behind its tab is shown in turn and what it cuts is named with its tab; the page shown
// stays the one shown, and the focus where it was.
TEST(WindowFit, EveryTabPageIsChecked) {
    QWidget window;
    windowFit_leaveToTest(&window);
    window.setWindowTitle("Employees");
    window.resize(600, 300);
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(10, 10, 580, 280);
    // Page widgets start without a parent; addTab hands them to the tab widget.
    auto* general = new QWidget;
    auto* field = new QLineEdit(general);
    field->setGeometry(10, 10, 100, 24);
    tabs->addTab(general, "General");
    auto* dates = new QWidget;
    (new QLabel(kLong, dates))->setGeometry(10, 10, 60, 20);
    tabs->addTab(dates, "Dates");
    int switches = 0;
    // Connected after both pages were added, so the change that adding the first page causes is
    // not counted.
    QObject::connect(tabs, &QTabWidget::currentChanged, [&switches] { ++switches; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The field lies on the first page, which is hidden while the second is checked. The focus
    // leaves it then and has to be put back.
    field->setFocus();
    const std::vector<std::string> found = windowFit_problems(&window);
    ASSERT_EQ(found.size(), 1u) << windowFit_report(&window);
    // The tab's title stands between the window and the widget, so that a finding on a page out of
    // sight can be located.
    EXPECT_EQ(found[0].rfind("QWidget \"Employees\": tab \"Dates\": QLabel \"Gross Pay Year to Date\"", 0), 0u)
        << found[0];
    EXPECT_EQ(switches, 2) << "the page is shown as a click on its tab shows it, then the first again";
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// A bare dialog a test shows is checked like a window of our own classes, and fails the test;
// a test that shrinks it after showing does not make it cut.
TEST(WindowFit, ABareDialogIsWatchedAtItsFirstSize) {
    // The macro catches the failure the watch reports and passes if it is the one expected. The
    // wait inside the block lets the events run in which the dialog is judged, while it still
    // exists.
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog dialog;
            dialog.setWindowTitle("Hired");
            dialog.resize(300, 100);
            (new QLabel("Hired Date", &dialog))->setGeometry(10, 10, 20, 20);
            dialog.show();
            QTest::qWait(20);
        },
        "QDialog \"Hired\": QLabel \"Hired Date\": text needs");
    QDialog dialog;
    dialog.resize(300, 100);
    (new QLabel("Hired Date", &dialog))->setGeometry(10, 10, 200, 20);
    QStandardItemModel model(0, 1);
    auto* view = new QTableView(&dialog);
    view->setGeometry(0, 40, 300, 60);
    view->setModel(&model);
    dialog.show();
    QTest::qWait(20);
    // At 40 by 40 both the label, which ends at 210, and the table would be cut. The row added
    // next gives the watch a reason to look again, and a failure reported now would fail this
    // test.
    dialog.resize(40, 40);
    model.appendRow(new QStandardItem("1"));
    QTest::qWait(20);
    // The dialog must also keep the size the test gave it.
    EXPECT_EQ(dialog.size(), QSize(40, 40));
}

// Rows that arrive after the window was shown are judged when the events after them ran.
TEST(WindowFit, RowsFilledAfterShowingAreJudged) {
    QDialog dialog;
    dialog.setWindowTitle("Catalog Search");
    dialog.resize(300, 200);
    // Without rows there is just the short header to judge, so the first wait, outside the macro,
    // must pass.
    QStandardItemModel model(0, 1);
    model.setHorizontalHeaderLabels({"Vendor"});
    auto* view = new QTableView(&dialog);
    view->setGeometry(0, 0, 300, 200);
    view->setModel(&model);
    // Room for "Vendor" but not for the name that arrives later.
    view->setColumnWidth(0, 70);
    dialog.show();
    QTest::qWait(20);
    EXPECT_NONFATAL_FAILURE(
        {
            model.appendRow(new QStandardItem("MOHAWKINDUSTRIES"));
            QTest::qWait(20);
        },
        "\"MOHAWKINDUSTRIES\" needs");
}

} // namespace
