/*
 * Opens real Qt message boxes through msg_box and checks the answer that each button or the Enter
 * key gives. msg_box blocks until its box is closed, so a zero-delay timer is queued first and
 * acts on the box from inside the modal loop. The tests install the Qt boxes at the start and
 * clear the handler at the end, because the handler outlives a single test.
 */
#include "messageboxes.h"
#include "msgseam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxes, EachButtonGivesItsAnswer) {
    messageboxes_install();
    struct Case {
        int buttons;
        QMessageBox::StandardButton press;
        int answer;
    };
    const Case cases[] = {{MsgOk, QMessageBox::Ok, AnswerOk},
                          {MsgOkCancel, QMessageBox::Cancel, AnswerCancel},
                          {MsgYesNo, QMessageBox::Yes, AnswerYes},
                          {MsgYesNoCancel, QMessageBox::No, AnswerNo}};
    for (const Case& c : cases) {
        QString caption, text;
        // The locals can be captured by reference because msg_box returns only after this lambda
        // has clicked the box away; caption and text are filled by then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        EXPECT_EQ(msg_box("Could not write caf\xe9", "Employee Locked", c.buttons), c.answer) << c.buttons;
        EXPECT_EQ(caption, "Employee Locked");
        EXPECT_EQ(text, QString::fromUtf8("Could not write café")) << "shown from the ANSI code page";
    }
    msg_setHandler({});
}

TEST(MessageBoxes, EnterTakesTheDefaultButton) {
    messageboxes_install();
    struct Case {
        int buttons;
        int defaultAnswer;
        int answer;
    };
    // A default of 0 leaves the choice to the box, which takes Yes. Asking for Cancel on a box
    // with only Yes and No also falls back to Yes.
    const Case cases[] = {{MsgYesNo, AnswerNo, AnswerNo},
                          {MsgYesNo, 0, AnswerYes},
                          {MsgYesNoCancel, AnswerCancel, AnswerCancel},
                          {MsgYesNoCancel, AnswerNo, AnswerNo},
                          {MsgOkCancel, AnswerCancel, AnswerCancel},
                          {MsgYesNo, AnswerCancel, AnswerYes}};
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(msg_box("Delete this employee ?", "", c.buttons, c.defaultAnswer), c.answer)
            << c.buttons << " default " << c.defaultAnswer;
    }
    msg_setHandler({});
}

} // namespace
