// The form selector: its file, the default form, the dialog's list and the detail record.
#include "formselector.h"
#include "formselectordlg.h"
#include "qorcommon.h"

#include "combobox.h"
#include "tempfolder.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The form list gives id, name, letter, a Y/N flag, kind and an optional number. A program section
// then lists form ids, and the ;Copies, ;CopyMessage and ;Message lines after an id belong to that
// form. INV2 and INV4 are flagged, INV2 is of kind P and INV3 of kind E, which is what the option
// tests rely on.
const char* kFormFile = ";Form List\n"
                        "INV1|Invoice Plain|A|N|A|1\n"
                        ";Description\nPlain paper\ntwo lines\n;EndDescription\n"
                        "INV2||Invoice Laser||B|Y|P|2\n"
                        "INV3|Invoice Email|C|N|E\n"
                        "INV4|Invoice Flagged|D|Y|A\n"
                        ";End Form List\n"
                        ";posinvoice\n"
                        ";DefaultCopies=1\n"
                        "INV1\n"
                        "INV2\n"
                        ";Copies=2\n"
                        ";CopyMessage=1|Customer Copy\n"
                        ";CopyMessage=2|Office Copy\n"
                        ";Message\n"
                        "Thanks|MSG|01\n"
                        "Thank you for\r\nyour business\n"
                        ";EndMessage\n"
                        "INV3\n"
                        "INV4\n"
                        ";End\n"
                        ";nosuchprogram\n"
                        "INV1\n"
                        ";End\n"
                        ";quote\n"
                        ";End\n";

class FormSelector : public ::testing::Test {
protected:
    // The client number is the suffix of the file name, so client 01 reads this file. The settings
    // last beyond a test, so they are made afresh each time.
    void SetUp() override {
        folder.write("invforms.inf.01", kFormFile);
        _formpick_setpath(folder.dir().c_str());
        _formpick_setclient("01");
        _formpick_setprogram("posinvoice");
        _formpick_setoptions(1, 1);
    }
    TempFolder folder;
};

} // namespace

TEST(FormDetail, RecordLayout) {
    // The size and offsets are checked at compile time: a member added or moved in the record
    // stops the build instead of shifting data for code that relies on the layout.
    static_assert(sizeof(FormDetailRecord) == 1960);
    static_assert(offsetof(FormDetailRecord, messageText) == 864);
    static_assert(offsetof(FormDetailRecord, recordNumber) == 1944);
    int count = 0;
    const FormProgram* programs = formpick_programs(&count);
    EXPECT_EQ(count, 12);
    int titled = 0;
    for (int i = 0; i < count; ++i)
        titled += programs[i].title[0] != '\0';
    EXPECT_EQ(titled, 7);
}

TEST_F(FormSelector, ReadsTheFormsAndTheProgramSections) {
    FormFile file;
    ASSERT_TRUE(formpick_read(folder.dir(), "01", file));
    ASSERT_EQ(file.forms.size(), 4u);
    // The lines are joined with a newline between them and none after the last.
    EXPECT_EQ(file.forms[0].description, "Plain paper\ntwo lines");
    // Because of this a field cannot be left blank in the middle of a line; the ones after it
    // would move up.
    EXPECT_EQ(file.forms[1].name, "Invoice Laser") << "a run of '|' counts as one";
    EXPECT_EQ(file.forms[1].letter, 'B');
    EXPECT_EQ(file.forms[1].kind, 'P');
    // INV3 has no sixth field, and -1 marks the missing number.
    EXPECT_EQ(file.forms[2].number, -1);
    const FormProgramSection& pos = file.programs[static_cast<std::size_t>(formpick_programIndex("posinvoice"))];
    ASSERT_EQ(pos.forms.size(), 4u);
    EXPECT_EQ(pos.defaults.copies, 1);
    // INV1 has no ;Copies line. The section's default of 1 is kept apart, in defaults, and the
    // form itself is marked as having none.
    EXPECT_EQ(pos.forms[0].detail.copiesGiven, 0);
    EXPECT_EQ(pos.forms[1].detail.copies, 2);
    // The messages are stored under the number in the file, so entry 2 is the second copy's.
    EXPECT_STREQ(pos.forms[1].detail.copyMessages[2], "Office Copy");
    EXPECT_STREQ(pos.forms[1].detail.messageField2, "MSG");
    // The file's \r\n is reduced to \n, and the line end before ;EndMessage is dropped.
    EXPECT_STREQ(pos.forms[1].detail.messageText, "Thank you for\nyour business");

    // Options (0, 0): the flagged forms and the e-mail kind are left out.
    std::vector<FormChoice> choices = formpick_choices(file, formpick_programIndex("posinvoice"), 0, 0);
    // Of the four forms, INV2 and INV4 fall out as flagged and INV3 as e-mail, which leaves INV1.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].name, "Invoice Plain");
    // The first option admits flagged forms. The second exchanges the kinds: with 1 the e-mail
    // form is offered and the P kind is not, so INV2 is the one missing.
    EXPECT_EQ(formpick_choices(file, formpick_programIndex("posinvoice"), 1, 1).size(), 3u);
}

TEST_F(FormSelector, DefaultFormAndTheFallbacks) {
    EXPECT_EQ(_formpick_getform(1), 'A');
    FormDetailRecord* detail = _formpick_getFDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(detail->formName, "Invoice Plain");
    EXPECT_EQ(detail->copies, 1) << "the first form has no copies of its own";
    EXPECT_EQ(detail->kind, 'A');

    // An unknown key gives 0 and keeps the detail pointer.
    _formpick_setprogram("nosuchprogram");
    EXPECT_EQ(_formpick_getform(1), 0);
    EXPECT_EQ(_formpick_getFDetail(), detail);
    // A program without forms.
    _formpick_setprogram("quote");
    EXPECT_EQ(_formpick_getform(1), 0);

    // The client's file missing: the plain one.
    _formpick_setprogram("posinvoice");
    _formpick_setclient("02");
    EXPECT_EQ(_formpick_getform(1), 0) << "neither file";
    // No setter is called between the two checks, yet the result changes from 0 to Z, so the file
    // is read again at each call.
    folder.write("invforms.inf", ";Form List\nPL|Plain|Z\n;End Form List\n;posinvoice\nPL\n;End\n");
    EXPECT_EQ(_formpick_getform(1), 'Z');

    // The common file's forms come first; its program sections do not count.
    folder.write("invforms.inf.qor", ";Form List\nCM|Common|K\n;End Form List\n;posinvoice\nCM\n;End\n");
    // CM is defined in the common file, but this file's section names it and puts it first, which
    // gives K.
    folder.write("invforms.inf", ";Form List\nPL|Plain|Z\n;End Form List\n;posinvoice\nCM\nPL\n;End\n");
    EXPECT_EQ(_formpick_getform(1), 'K');
    // Now CM is named just by the common file's own section, which is ignored, so the first form
    // is PL.
    folder.write("invforms.inf", ";Form List\nPL|Plain|Z\n;End Form List\n;posinvoice\nPL\n;End\n");
    EXPECT_EQ(_formpick_getform(1), 'Z');
}

TEST_F(FormSelector, LongTextsAreCutAndA101stIdIgnored) {
    std::string text = ";Form List\n" + std::string(12, 'I') + "|" + std::string(60, 'N') + "|Q\n;End Form List\n";
    text += ";workorder\n";
    // Counting from F0, the 100th id is F99 and F100 is the one dropped. None of these ids is in
    // the form list; a section keeps them without looking them up.
    for (int i = 0; i < 101; ++i)
        text += "F" + std::to_string(i) + "\n";
    text += ";Copies=3\n;CopyMessage=1|" + std::string(100, 'm') + "\n;End\n";
    FormFile file;
    formpick_parse(text, file, true);
    EXPECT_EQ(file.forms[0].id.size(), 9u);
    EXPECT_EQ(file.forms[0].name.size(), 49u);
    const FormProgramSection& wo = file.programs[static_cast<std::size_t>(formpick_programIndex("workorder"))];
    ASSERT_EQ(wo.forms.size(), 100u);
    EXPECT_EQ(wo.forms.back().id, "F99");
    EXPECT_EQ(wo.forms.back().detail.copies, 3) << "the lines after the 101st id belong to the last kept";
    // The message of 100 characters is cut to 80.
    EXPECT_EQ(std::strlen(wo.forms.back().detail.copyMessages[1]), 80u);
}

TEST_F(FormSelector, DialogListsTheFormsAndTheirCopies) {
    FormFile file;
    ASSERT_TRUE(formpick_read(folder.dir(), "01", file));
    int program = formpick_programIndex("posinvoice");
    // The dialog works on the caller's FormFile, and OK writes the choice into it. This one is
    // never accepted, so the second dialog starts from unchanged data.
    CFormSelectorDlg dialog(nullptr, file, program, 0, 1);
    ASSERT_EQ(dialog.forms()->count(), 2) << "the flagged and the P kind left out";
    EXPECT_EQ(dialog.forms()->itemText(0), QStringLiteral("Invoice Plain"));
    EXPECT_EQ(dialog.forms()->itemText(1), QStringLiteral("Invoice Email"));
    EXPECT_EQ(dialog.letter(), 'A');
    // INV1, the current form, has no ;Copies line, and the list is hidden. The test asks
    // isHidden() because the dialog is never shown, and isVisible() would be false either way.
    EXPECT_TRUE(dialog.copies()->isHidden());

    CFormSelectorDlg all(nullptr, file, program, 1, 0);
    ASSERT_EQ(all.forms()->count(), 3);
    // Entry 1 is INV2, whose ;Copies=2 shows and presets the copies list.
    all.forms()->setCurrentIndex(1);
    EXPECT_EQ(all.letter(), 'B');
    EXPECT_FALSE(all.copies()->isHidden());
    EXPECT_EQ(all.copies()->currentText(), QStringLiteral("2"));
    // The list starts at 1, so index 2 means three copies.
    all.copies()->setCurrentIndex(2);
    all.onOk();
    // OK leaves its result in the defaults of the program's section: the detail of the chosen form
    // with its messages, name and letter, and the number of copies from the list.
    const FormDetailRecord& chosen = file.programs[static_cast<std::size_t>(program)].defaults;
    EXPECT_EQ(chosen.copies, 3) << "the copies list replaces the file's number";
    EXPECT_EQ(chosen.formLetter, 'B');
    EXPECT_STREQ(chosen.copyMessages[1], "Customer Copy");
    EXPECT_STREQ(chosen.messageText, "Thank you for\nyour business");
    EXPECT_STREQ(chosen.formName, "Invoice Laser");
}
