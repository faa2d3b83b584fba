/*
 * Runs the auto-complete list against real index files in a temporary folder. The fixture writes
 * six name records, then builds a dialog with an input and the list attached to it, and shows the
 * dialog so that focus and visibility can be tested. The tests choose a search mode, call Refill
 * or type into the input, and compare the rows read back through column(). Tests that need other
 * records open a second file beside the first and close it before the fixture shuts the database
 * layer down.
 */
#include "autocompletelist.h"

#include "ctreedb.h"
#include "input.h"
#include "isam.h"
#include "tempfolder.h"

#include <QHeaderView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A small name file: the name (key), a status character and a description.
const FieldDef kFields[] = {
    {0, '@', "dummy"}, {20, '@', "Name"}, {1, '@', "Status"}, {25, '@', "Description"}};
const KeyDef kKeys[] = {
    {0, 0, 0, "dummy", {}},
    {20, KeyUnique, 1, "actest_name", {{1, 0, 20}}},
};
// The record length is the sum of the fields, 20 + 1 + 25 = 46. Slot 0 of both tables is a dummy,
// so fields and keys count from 1.
const FieldTable kTable = {3, 1, 46, kFields, kKeys};
constexpr int kDataFile = 70;
constexpr int kNameIndex = 71;

class NameFile : public CQOR_CtreeDB {
public:
    NameFile() {
        SetFile(kDataFile, "actest");
        SetFieldTable(&kTable);
        AddKey(kNameIndex, &kKeys[1], "Test Name Key");
        // The temporary folder starts without the file, so opening has to create it.
        SetCreateWhenMissing(true);
    }
};

class AutoComplete : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(names.OpenFiles(folder.dir().c_str(), "01"));
        struct Row {
            const char* name;
            const char* status;
            const char* description;
        };
        // One record is marked D and one N, and four of the names start with SM, so searches for
        // the same prefix differ by mode.
        const Row rows[] = {{"ADAMS", "A", "Accounts"},      {"SMALL", "D", "Deleted one"},
                            {"SMART", "N", "Not active"},    {"SMITH", "A", "Payroll clerk"},
                            {"SMITHERS", "A", "Bookkeeper"}, {"SNOW", "A", "Warehouse"}};
        for (const Row& r : rows) {
            names.ClearFields();
            names.SetField(1, r.name);
            names.SetField(2, r.status);
            names.SetField(3, r.description);
            ASSERT_TRUE(names.WriteRecord(true)) << r.name;
        }
        dialog.resize(400, 300);
        input = new CQOR_Input(&dialog);
        input->setGeometry(10, 10, 150, 24);
        list = CAutoCompleteList::Create(input);
        ASSERT_NE(list, nullptr);
        list->setIndex(kNameIndex, kDataFile);
        dialog.show();
        dialog.activateWindow();
        // Widgets get the keyboard focus only in an active window, and the focus tests below
        // depend on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void TearDown() override {
        // The file is closed first, while the database layer it belongs to is still up.
        names.CloseFiles();
        CLISAM();
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 0; r < list->rowCount(); ++r)
            out.push_back(list->RowText(r, c));
        return out;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the file
    // object and the widgets.
    TempFolder folder;
    NameFile names;
    QWidget dialog;
    CQOR_Input* input = nullptr;
    CAutoCompleteList* list = nullptr;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(AutoComplete, TheKeyWalkOffersMatchingKeys) {
    struct Case {
        const char* name;
        int flags;
        const char* text;
        Texts rows;
    };
    // In "SM?T" the question mark sorts before the letters, so the first key from there on is
    // SMALL. Its fourth letter is not T and the prefix walk ends, although SMITH further on would
    // fit. The full scan does go on to SMITH and SMITHERS.
    const Case cases[] = {
        {"prefix search stops at SNOW", CAutoCompleteList::PrefixSearch, "SMI", {"SMITH", "SMITHERS"}},
        {"prefix search ends at the first key that does not match",
         CAutoCompleteList::PrefixSearch,
         "SM?T",
         {}},
        {"full scan with a wildcard", 0, "sm?t", {"SMITH", "SMITHERS"}},
        {"full scan matches at the key's start only", 0, "ith", {}},
        {"full scan compares in lower case", 0, "smi", {"SMITH", "SMITHERS"}},
        {"nothing typed offers nothing", CAutoCompleteList::PrefixSearch, "", {}},
    };
    for (const Case& c : cases) {
        list->setSearchFlags(c.flags);
        list->Refill(c.text);
        EXPECT_EQ(column(0), c.rows) << c.name;
        EXPECT_EQ(list->isVisible(), !c.rows.empty()) << c.name;
    }
    list->setSearchFlags(CAutoCompleteList::PrefixSearch);
    list->Refill("SMI");
    // The input is 150 wide, so the list stores 170. Its height is exactly the two rows found,
    // unlike in the status modes below.
    EXPECT_EQ(list->storedWidth(), input->width() + 20);
    EXPECT_EQ(list->height(), 2 * list->verticalHeader()->defaultSectionSize());
    // The row limit of the walk.
    list->setMaxRows(1);
    // Five keys start with S, and the limit keeps the first. SMALL is offered despite its status
    // D, since this mode does not look at the status.
    list->Refill("S");
    EXPECT_EQ(column(0), Texts{"SMALL"});
}

TEST_F(AutoComplete, StatusModesPassDeletedAndInactiveRecordsOver) {
    // Offsets into the record: the status byte follows the 20-byte name at 20, and the description
    // starts at 21. The two unused places are -1.
    list->setRecordTexts({20, 21, -1, -1});
    struct Case {
        const char* name;
        int mode;
        Texts keys;
        Texts second;
    };
    const Case cases[] = {
        {"mode 1 leaves out status D",
         CAutoCompleteList::ModeStatus,
         {"SMART", "SMITH", "SMITHERS"},
         {"Not active", "Payroll clerk", "Bookkeeper"}},
        {"mode 2 also leaves out status N",
         CAutoCompleteList::ModeStatusActive,
         {"SMITH", "SMITHERS"},
         {"Payroll clerk", "Bookkeeper"}},
    };
    input->setText("SM");
    for (const Case& c : cases) {
        list->setMode(c.mode);
        list->Refill("SM");
        EXPECT_EQ(column(0), c.keys) << c.name;
        EXPECT_EQ(column(1), c.second) << c.name;
        EXPECT_TRUE(list->isVisible()) << c.name;
        // Room for one more row.
        EXPECT_EQ(list->height(),
                  static_cast<int>(c.keys.size() + 1) * list->verticalHeader()->defaultSectionSize())
            << c.name;
    }
    // SX sorts after SNOW, the last key, so the walk finds nothing; FillFromKeys reports that as
    // -1.
    input->setText("SX");
    list->Refill("SX");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->FillFromKeys(), -1);
}

// Neither number belongs to an opened file. Both ways of searching, by prefix and by status, have
// to end with a hidden list.
TEST_F(AutoComplete, AnIndexThatIsNotOpenKeepsTheListHidden) {
    list->setSearchFlags(CAutoCompleteList::PrefixSearch);
    list->setIndex(99, 98);
    list->Refill("SMI");
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->isVisible());
    list->setMode(CAutoCompleteList::ModeStatus);
    input->setText("SMI");
    list->Refill("SMI");
    EXPECT_FALSE(list->isVisible());
}

TEST_F(AutoComplete, TypingFillsTheListAndAClickPutsTheRowIntoTheInput) {
    list->setSearchFlags(CAutoCompleteList::PrefixSearch);
    int chosen = 0;
    list->setChosenFunction([&chosen](CAutoCompleteList*) { ++chosen; });
    input->setFocus();
    ASSERT_TRUE(input->hasFocus());
    QTest::keyClicks(input, "SMI");
    // The list may appear some time after the last key, so the test waits up to two seconds for
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 2000);
    EXPECT_EQ(column(0), (Texts{"SMITH", "SMITHERS"}));
    QRect second = list->visualItemRect(list->item(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // The click replaces the typed SMI by the whole key, hides the list, returns the focus to the
    // input and calls the chosen function once. Refilling must be on again afterwards, or later
    // typing would offer nothing.
    EXPECT_EQ(input->text().toStdString(), "SMITHERS");
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list->refillEnabled(), 1);
    // The Down arrow moves into the list without hiding it; leaving the input otherwise hides it.
    list->Refill("SMI");
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentRow(), 0);
    input->setFocus();
    list->Refill("SMI");
    ASSERT_TRUE(list->isVisible());
    dialog.setFocus();
    input->clearFocus();
    EXPECT_FALSE(list->isVisible());
    // Placing the input places the list under it.
    input->SetWindowPosAll(nullptr, 40, 60, 150, 24, 0);
    // Directly below the input: 60 + 24 = 84. The list is hidden at this moment and moves all the
    // same.
    EXPECT_EQ(list->pos(), QPoint(40, 84));
    // A suspended list does not refill.
    list->Enable(0);
    list->Refill("SMI");
    EXPECT_FALSE(list->isVisible());
}

TEST_F(AutoComplete, ARelatedRecordMarkedNPassesItsKeyOverOnceThreeCharactersAreTyped) {
    static const FieldDef relatedFields[] = {{0, '@', "dummy"}, {15, '@', "Code"}, {1, '@', "Flag"}};
    static const KeyDef relatedKeys[] = {{0, 0, 0, "dummy", {}},
                                         {15, KeyUnique, 1, "acrel_code", {{1, 0, 15}}}};
    static const FieldTable relatedTable = {2, 1, 16, relatedFields, relatedKeys};
    CQOR_CtreeDB related;
    related.SetFile(72, "acrel");
    related.SetFieldTable(&relatedTable);
    related.AddKey(73, &relatedKeys[1], "Related Code Key");
    related.SetCreateWhenMissing(true);
    ASSERT_TRUE(related.OpenFiles(folder.dir().c_str(), "01"));
    related.ClearFields();
    // The related key is 15 characters wide, so the five letters of SMITH are preceded by ten
    // zeros.
    related.SetField(1, "0000000000SMITH");
    related.SetField(2, "N");
    ASSERT_TRUE(related.WriteRecord(true));
    list->setMode(CAutoCompleteList::ModeStatus);
    // In the related record the flag follows the 15-byte code, at offset 15.
    list->setRecordTexts({20, 21, -1, 15});
    list->setSecondIndex(73, 72);
    struct Case {
        const char* typed;
        Texts keys;
    };
    // With two characters typed the related file has no effect. With three, SMITH drops out
    // through its N, while SMITHERS, which has no related record, stays.
    const Case cases[] = {{"SM", {"SMART", "SMITH", "SMITHERS"}}, {"SMI", {"SMITHERS"}}};
    for (const Case& c : cases) {
        input->setText(c.typed);
        list->Refill(c.typed);
        EXPECT_EQ(column(0), c.keys) << c.typed;
    }
    // Closed here because the fixture's TearDown closes only its own file before it calls CLISAM.
    related.CloseFiles();
}

TEST_F(AutoComplete, NameModeSearchesInLowerCaseAndShowsTheNames) {
    static const FieldDef nameFields[] = {
        {0, '@', "dummy"}, {20, '@', "Search"}, {20, '@', "First"}, {20, '@', "Last"}};
    static const KeyDef nameKeys[] = {{0, 0, 0, "dummy", {}}, {20, KeyUnique, 1, "acname_key", {{1, 0, 20}}}};
    static const FieldTable nameTable = {3, 1, 60, nameFields, nameKeys};
    CQOR_CtreeDB people;
    people.SetFile(74, "acname");
    people.SetFieldTable(&nameTable);
    people.AddKey(75, &nameKeys[1], "Search Name Key");
    people.SetCreateWhenMissing(true);
    ASSERT_TRUE(people.OpenFiles(folder.dir().c_str(), "01"));
    // The search keys are stored in lower case, so the typed SMI can match only if it is lowered
    // first; snow lee must stay out.
    const char* rows[][3] = {
        {"smith john", "John", "Smith"}, {"smithers ann", "Ann", "Smithers"}, {"snow lee", "Lee", "Snow"}};
    for (auto& r : rows) {
        people.ClearFields();
        for (int f = 0; f < 3; ++f)
            people.SetField(f + 1, r[f]);
        ASSERT_TRUE(people.WriteRecord(true)) << r[0];
    }
    list->setIndex(75, 74);
    list->setMode(CAutoCompleteList::ModeName);
    // The first name lies at offset 20 and the last name at 40, after two 20-byte fields; the
    // places for status and related record are unused.
    list->setRecordTexts({-1, 20, 40, -1});
    input->setText("SMI");
    list->Refill("SMI");
    EXPECT_EQ(column(0), (Texts{"smith john", "smithers ann"}));
    // Twenty characters, a blank and twenty more: the last names line up.
    EXPECT_EQ(column(1), (Texts{"John                 Smith", "Ann                  Smithers"}));
    people.CloseFiles();
}
