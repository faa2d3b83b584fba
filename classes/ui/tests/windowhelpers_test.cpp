/*
 * Checks the free helper functions for windows: rows of buttons, search by title, list looks and
 * the choice of a file. A file is chosen either in a local dialog, which a timer operates, or
 * through the service on the user's PC, which a fake replaces. The second way goes through the
 * global services and g_session, so that test puts both back at its end.
 */
#include "windowhelpers.h"

#include "qorservices.h"
#include "sessionenvironment.h"

#include "tempfolder.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

TEST(WindowHelpers, ButtonRowsOnADialog) {
    QDialog dialog;
    dialog.resize(400, 300);
    QPushButton a(&dialog), b(&dialog), c(&dialog);
    // Hidden and disabled first, so that what each layout call changes can be seen.
    for (QPushButton* p : {&a, &b, &c}) {
        p->hide();
        p->setEnabled(false);
    }
    dlg_layoutButtonRow(&dialog, 0, 0, 400, 300, 80, 25, {&a, &b, &c});
    // Buttons start 84 apart, 80 wide with 4 between. The row's y leaves 8 below it: 300 - 25 - 8
    // = 267.
    EXPECT_EQ(a.geometry(), QRect(74, 267, 80, 25));
    EXPECT_EQ(b.geometry(), QRect(158, 267, 80, 25));
    EXPECT_EQ(c.geometry(), QRect(242, 267, 80, 25));
    // isHidden reads the button's own flag; isVisible would be false here because the dialog is
    // never shown.
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(a.isEnabled()) << "placing does not enable";

    dlg_layoutEnableButtonRow(&dialog, 0, 0, 400, 300, 80, 25, {&b});
    // A single button is centred: (400 - 80) / 2 = 160.
    EXPECT_EQ(b.geometry(), QRect(160, 267, 80, 25));
    EXPECT_TRUE(b.isEnabled());

    dlg_hideControls(&dialog, {&a, &b});
    EXPECT_TRUE(a.isHidden() && b.isHidden());
    EXPECT_FALSE(a.isEnabled() || b.isEnabled());
}

TEST(WindowHelpers, FindsThisProgramsWindowsByTitle) {
    QDialog first, second, viewer;
    first.setWindowTitle("01 - Calculate (Acme Ltd.)");
    second.setWindowTitle("02 - Calculate (Beta Inc.)");
    viewer.setWindowTitle("stub.pdf - SumatraPDF");
    for (QDialog* d : {&first, &second, &viewer})
        d->show();
    // Part of a title is enough. Two titles match and the first window is given; 0 means none.
    EXPECT_EQ(ui_findWindowByTitle("Calculate", 0x04), 1);
    EXPECT_EQ(ui_findWindowByTitle("stub.pdf", 0), 3);
    EXPECT_EQ(ui_findWindowByTitle("Employees", 0), 0);
}

TEST(WindowHelpers, ListLooks) {
    QListView list;
    list_setExplorerStyle(&list);
    EXPECT_TRUE(list.hasMouseTracking());
    QPixmap pm(20, 20);
    pm.fill(Qt::red);
    const QList<QIcon> images{QIcon(pm), QIcon(pm)};
    list_setSmallImageList(&list, &images);
    EXPECT_EQ(list_smallImageList(&list).size(), 2);
    EXPECT_EQ(list.iconSize(), QSize(20, 20));
    // A null list clears the images set before.
    list_setSmallImageList(&list, nullptr);
    EXPECT_TRUE(list_smallImageList(&list).isEmpty());
}

TEST(WindowHelpers, FileChoice) {
    TempFolder tmp;
    tmp.write("deposit.txt", "x");
    struct Case {
        bool accept;
        std::string result, name;
    };
    const Case cases[] = {{true, tmp.file("deposit.txt"), "deposit.txt"}, {false, "", "start.txt"}};
    for (const auto& c : cases) {
        QStringList filters;
        // file_openDialog blocks in the dialog's own event loop, so the timer is set beforehand
        // and fires inside it. That also keeps the captured locals alive.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            if (!c.accept)
                return dialog->reject();
            dialog->selectFile(QString::fromStdString(tmp.file("deposit.txt")));
            // accept is protected in QFileDialog, so it is called through the base class; being
            // virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
        std::string name = "start.txt";
        EXPECT_EQ(file_openDialog(name, "txt", "Deposit File", "", nullptr), c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(filters, QStringList{"txt Files (*.txt)"});
    }
}

TEST(WindowHelpers, FileChoiceOnTheUsersPc) {
    // Static, so that the lambda can write to it without a capture.
    static std::string seen;
    QorServices fake;
    fake.remoteFileOpenDlg = [](char* fileName, const char* extension, const char* title, const char* filter,
                                int maxSize) -> const char* {
        seen = std::string(fileName) + "|" + extension + "|" + title + "|" + filter + "|" +
               std::to_string(maxSize);
        // The chosen name goes back through the caller's buffer, the path through the return
        // value.
        std::strcpy(fileName, "return.cpa");
        return "tmpdata/return.cpa";
    };
    QorServices previous = qor_setServices(fake);
    // A remote queue in the session sends the choice to the service instead of a local dialog.
    g_session.remoteQueue = "/q/user";
    std::string name = "start.cpa";
    EXPECT_EQ(file_openDialog(name, "cpa", "Bank Return", "", nullptr), "tmpdata/return.cpa");
    EXPECT_EQ(name, "return.cpa");
    EXPECT_EQ(seen, "start.cpa|cpa|Bank Return||2");

    qor_setServices(QorServices{});
    name = "start.cpa";
    EXPECT_EQ(file_openDialog(name, "cpa", "Bank Return", "", nullptr), "") << "no library bound: cancelled";
    EXPECT_EQ(name, "start.cpa");
    qor_setServices(previous);
    g_session = SessionEnvironment{};
}
