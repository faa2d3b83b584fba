// The check that a shown window shows its texts whole: each kind of widget cut on purpose is
// named with its window, and the same widgets given room pass.
#include "reportctrl.h"
#include "windowfit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kLong = "Gross Pay Year to Date";

struct Case {
    const char* kind;
    // Puts the widget on the window, narrow (cut) or with room; the text the finding names.
    std::function<void(QWidget*, bool)> place;
    const char* named;
};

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
            window.setWindowTitle("Cheque Details");
            window.resize(600, 300);
            c.place(&window, narrow);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const std::vector<std::string> found = windowFit_problems(&window);
            if (!narrow) {
                EXPECT_TRUE(found.empty()) << windowFit_report(&window);
                continue;
            }
            ASSERT_EQ(found.size(), 1u) << windowFit_report(&window);
            EXPECT_EQ(found[0].rfind("QWidget \"Cheque Details\": ", 0), 0u) << found[0];
            EXPECT_NE(found[0].find(c.named), std::string::npos) << found[0];
        }
}

// The program's own ellipsis is its text, not a cut; a hidden widget and a hidden column show nothing.
TEST(WindowFit, WhatTheWindowDoesNotShowIsNotCut) {
    QWidget window;
    window.resize(400, 200);
    (new QLabel("Printing...", &window))->setGeometry(10, 10, 200, 20);
    auto* hidden = new QLabel(kLong, &window);
    hidden->setGeometry(10, 40, 20, 20);
    hidden->hide();
    QTableView* view = table(&window, false, true);
    view->move(0, 70);
    view->resize(400, 120);
    static_cast<QStandardItemModel*>(view->model())->setHorizontalHeaderLabels({"No", kLong});
    view->setColumnWidth(1, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(windowFit_report(&window), "");
}

} // namespace
