/*
 * Drives the note windows and the two exports cmbNotes and cmbNoteEdit, then checks the stored
 * notes by opening the note files directly. A test registers its window handler with onModal
 * before it calls an export, because the export runs the window modally and returns once the
 * handler has closed it. The fixture gives each test temporary folders, a port without a server
 * and a time zone of its own. Direct file access goes through the Files guard, whose scope must
 * end before the next export starts. Further tests cover the list's rows, line wrapping, the
 * delete prompts and a note file of the wrong record length.
 */
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "handover.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "noteeditdlg.h"
#include "notefile.h"
#include "notelistctrl.h"
#include "notesdlg.h"
#include "notesedit.h"
#include "postest.h"
#include "qorcommon.h"
#include "scriptedmessages.h"
#include "spool.h"
#include "standinserver.h"
#include "tempfolder.h"

#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Now as a stamp in the time zone (null: the machine's own, as the server stand-in has it).
std::string stampNow(const char* zone) {
    const char* was = std::getenv("TZ");
    // The value is copied because the setenv below may overwrite or free the text getenv pointed
    // to. From here on the pointer serves just to tell a set TZ from an unset one.
    const std::string saved = was ? was : "";
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    // localtime_r need not look at TZ itself, so the C library has to be told of the change before
    // the conversion.
    tzset();
    const time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &t);
    // Puts back the caller's zone, or its absence. The tests run under HST10, and a zone left
    // changed here would shift the stamps of later exports.
    if (was)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    return text;
}

// Reads both stamps as UTC, so the TZ in force does not affect the result, and drops the sign. For
// example 20260315093000 and 20260315093100 give 60 in either order.
long secondsApart(const std::string& a, const std::string& b) {
    auto moment = [](const std::string& s) {
        std::tm t{};
        std::sscanf(s.c_str(), "%4d%2d%2d%2d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec);
        // struct tm counts years from 1900 and months from 0, so 2026 becomes 126 and March
        // becomes 2.
        t.tm_year -= 1900;
        t.tm_mon -= 1;
        return static_cast<long>(timegm(&t));
    };
    return std::labs(moment(a) - moment(b));
}

// Base for the tests that go through the exports. Settings, clock, time zone and spool state
// belong to the whole process, so SetUp establishes them and TearDown resets them; otherwise one
// test would colour the next.
class NotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders must exist before the hand-over names them; rowmirror/spool is where a later
        // test looks for the change files.
        for (const char* f : {"ar", "inv", "rowmirror/spool"})
            fs::create_directories(work_.path() / f);
        HostSettings host = host_settings();
        host.infoPassword = "info";
        host.timeoutSeconds = 10;
        host_setSettings(host);
        handOver(test_closedPort());
        spool_resetState();
        // In the POSIX form the number is what must be added to local time to reach UTC, so HST10
        // is ten hours behind UTC. That makes a local stamp distinguishable from one made by the
        // server on a machine running at UTC.
        setenv("TZ", "HST10", 1);
        tzset();
    }
    void TearDown() override {
        test_clearHandOver();
        host_setSettings(HostSettings{});
        // Undoes the clock setting of the test that calls date_setNow, so later tests see real
        // time again.
        date_setNow(0);
        unsetenv("TZ");
        tzset();
        spool_resetState();
    }
    // May be called again within a test: SetUp hands over a closed port, and a test with a server
    // repeats the call once the port is known. The extra text goes after the port line and has to
    // bring its own line ends.
    void handOver(int port, const std::string& more = "") {
        test_handOverSuite(work_.path(), work_.path(),
                           {{"ar", work_.path() / "ar"}, {"inv", work_.path() / "inv"}},
                           "serverport=" + std::to_string(port) + "\n" + more);
    }
    // A new note through the edit export, its text typed into the window.
    long newNote(const std::string& owner, char kind, const std::string& text, char category = 0) {
        // Registered before the export is called, since cmbNoteEdit does not return until the
        // window is closed. The text is captured by value, so the handler does not depend on the
        // caller's string.
        onModal<CNoteEditDlg>([text](CNoteEditDlg* d) {
            d->textEdit()->setPlainText(QString::fromLatin1(text.c_str()));
            d->accept();
        });
        // Address 0 asks for a new note; the result is the address of the stored record, which
        // tests pass back to edit or read it.
        return cmbNoteEdit(2, 0, owner.c_str(), kind, category);
    }
    std::string arFile(const std::string& name) const { return (work_.path() / "ar" / name).string(); }

    // The receivables note files open in the test, never while an export runs.
    struct Files {
        // Starts the ISAM layer, sets up the folder and then opens the note files; the destructor
        // undoes these steps in reverse. Tests wrap the object in a block of its own when another
        // export follows.
        explicit Files(const std::string& folder) {
            INTISAM(12, 12, 4);
            MKN_SETUP(folder.c_str(), "01");
            note_openFiles(2);
        }
        ~Files() {
            note_closeFiles();
            CLISAM();
            db_forgetSetUp();
        }
        // The note at the address read into the note fields.
        bool read(long address) {
            // The address is set first because note_readRecord takes no argument and reads the
            // record set there. The result is false once the record has been deleted or moved
            // away, which the tests use as proof that it is gone.
            note_setAddress(address);
            return note_readRecord();
        }
    };
    std::string arDir() const { return (work_.path() / "ar").string() + "/"; }

    TempFolder work_, serverFolder_;
    ScriptedMessages messages_;
};

TEST_F(NotesTest, ANewCustomerNoteIsStampedByTheServerAndShownAtTheTop) {
    StandInServer server(serverFolder_);
    ASSERT_TRUE(server.start("")) << server.log();
    // The port is known only after the server has started, so the hand-over is repeated here and
    // replaces the closed port from SetUp.
    handOver(server.port());
    long shownAddress = 0;
    // Two windows are nested: this handler runs inside cmbNotes, and it registers the handler of
    // the edit window before OnAdd opens that one.
    onModal<CNotesDlg>([&shownAddress](CNotesDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Customer Notes");
        EXPECT_TRUE(d->categoryCombo()->isHidden()) << "no optometry system";
        onModal<CNoteEditDlg>([](CNoteEditDlg* e) {
            EXPECT_EQ(e->windowTitle(), "Add");
            EXPECT_TRUE(e->titleInput()->isHidden());
            e->textEdit()->setPlainText("First line\nSecond line");
            e->accept();
        });
        // Returns after the inner handler has accepted the edit window, so the list read next
        // already shows the new note.
        d->OnAdd();
        CNoteListCtrl* list = d->list();
        // One note of two text lines takes two rows. A customer note has no title row; its first
        // text line carries the header colour instead.
        ASSERT_EQ(list->GetRowCount(), 2);
        EXPECT_EQ(list->GetItemText(0, CNoteListCtrl::ColDetail), "First line");
        EXPECT_EQ(list->GetCellBackColor(0, CNoteListCtrl::ColDetail), kNoteHeaderColor);
        EXPECT_EQ(list->GetItemText(1, CNoteListCtrl::ColDetail), "Second line");
        // The row's tag is the address of its note. It is kept to compare with what the export
        // returns after the window has closed.
        shownAddress = list->GetRowTag(0);
        d->reject();
    });
    const long address = cmbNotes(2, "123", 'C', 0);
    EXPECT_GT(address, 0);
    EXPECT_EQ(address, shownAddress);
    const std::string machine = stampNow(nullptr), local = stampNow("HST10");
    Files files(arDir());
    ASSERT_TRUE(files.read(address));
    EXPECT_EQ(note_field(NOTE_TYPE), "C");
    // The export was called with 123; the stored owner is filled with zeros to 15 digits.
    EXPECT_EQ(note_field(NOTE_IDENTIFIER), "000000000000123");
    EXPECT_EQ(note_field(NOTE_EXTENDED_TYPE), "");
    EXPECT_EQ(note_field(NOTE_CREATED_USER), test_loginName());
    EXPECT_EQ(note_field(NOTE_DATA), "First line\nSecond line");
    // 10 characters, one line feed and 11 characters make 22.
    EXPECT_EQ(note_field(NOTE_SIZE), "22");
    // The key is the kind (1), the owner (15), the category (1, a blank when there is none) and
    // the stamp (14), together 31 characters.
    EXPECT_EQ(note_keyOfFields(), "C000000000000123 " + note_field(NOTE_CREATED_STAMP));
    // The server's clock, not this desktop's ten hours behind.
    EXPECT_LT(secondsApart(note_field(NOTE_CREATED_STAMP), machine), 120) << note_field(NOTE_CREATED_STAMP);
    // With the machine at UTC the two clocks lie 36,000 seconds apart, so an hour as lower bound
    // leaves ample room for a slow run.
    EXPECT_GT(secondsApart(note_field(NOTE_CREATED_STAMP), local), 3600);
}

TEST_F(NotesTest, WithoutTheServerTheStampIsLocalAndTwoInOneSecondStayApart) {
    // Both notes have the same owner, kind and category and are likely to fall within one second.
    // Each must still be stored, hence the two checks for a valid address.
    const long first = newNote("000000000000123", 'C', "one");
    const long second = newNote("000000000000123", 'C', "two");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const std::string local = stampNow("HST10");
    {
        Files files(arDir());
        ASSERT_TRUE(files.read(first));
        EXPECT_LT(secondsApart(note_field(NOTE_CREATED_STAMP), local), 120);
    }
    // Within one second for one owner, kind and category: the next free second.
    date_setNow(std::time(nullptr));
    // Owner, kind and category are equal, so the keys can differ in the stamp alone; the second
    // note has to take another second to get a key of its own.
    const long a = newNote("000000000000777", 'C', "same second", '2');
    const long b = newNote("000000000000777", 'C', "same second again", '2');
    Files files(arDir());
    ASSERT_TRUE(files.read(a));
    // Copied now, because reading the second note replaces the contents of the note fields.
    const std::string stampA = note_field(NOTE_CREATED_STAMP);
    EXPECT_EQ(note_field(NOTE_EXTENDED_TYPE), "2");
    ASSERT_TRUE(files.read(b));
    EXPECT_EQ(secondsApart(note_field(NOTE_CREATED_STAMP), stampA), 1);
    EXPECT_EQ(note_field(NOTE_DATA), "same second again");
}

TEST_F(NotesTest, AGrownNoteMovesAndTheWritesReachTheChangeSpool) {
    const long address = newNote("000000000000123", 'C', "short");
    std::string key;
    {
        Files files(arDir());
        ASSERT_TRUE(files.read(address));
        // Remembered to show later that the note keeps its key, creation stamp included, although
        // its record moves.
        key = note_keyOfFields();
    }
    // Smaller than the stored record: rewritten in place.
    onModal<CNoteEditDlg>([](CNoteEditDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Edit");
        EXPECT_EQ(d->textEdit()->toPlainText(), "short");
        d->textEdit()->setPlainText("tiny");
        d->accept();
    });
    // The text shrinks from 5 to 4 characters and fits the stored record, so the address stays the
    // same.
    EXPECT_EQ(cmbNoteEdit(2, static_cast<int>(address), "000000000000123", 'C', 0), address);
    // With the line end and the word after it the text comes to 604 characters, far more than the
    // record written for the five of the first text can take.
    const std::string grown(600, 'g');
    onModal<CNoteEditDlg>([&grown](CNoteEditDlg* d) {
        d->textEdit()->setPlainText(QString::fromLatin1(grown.c_str()) + "\nend");
        d->accept();
    });
    // The result is the new address. A caller that went on using the old one would find no record
    // there, as the next block shows.
    const long moved = cmbNoteEdit(2, static_cast<int>(address), "000000000000123", 'C', 0);
    EXPECT_GT(moved, 0);
    EXPECT_NE(moved, address);
    {
        Files files(arDir());
        EXPECT_FALSE(files.read(address)) << "the old record is gone";
        ASSERT_TRUE(files.read(moved));
        EXPECT_EQ(note_keyOfFields(), key);
        EXPECT_EQ(note_field(NOTE_DATA), grown + "\nend");
        EXPECT_EQ(note_field(NOTE_MODIFIED_USER), test_loginName());
        EXPECT_EQ(note_field(NOTE_MODIFIED_STAMP).size(), 14u);
        // Looks the key up in the index itself: the entry must have followed the record to its new
        // place, not merely exist.
        EXPECT_EQ(EQLKEY(kNoteIndexFile, key.data()), moved);
    }
    // Cancel changes nothing.
    onModal<CNoteEditDlg>([](CNoteEditDlg* d) { d->reject(); });
    // Cancelling gives -1, which cannot be mistaken for the address of a note.
    EXPECT_EQ(cmbNoteEdit(2, static_cast<int>(moved), "000000000000123", 'C', 0), -1);

    std::string spooled;
    // Directory order is unspecified, so the contents of the files whose names begin with
    // sqlupdate are joined and then searched for single entries, without relying on their order.
    // rfind from position 0 is a test for the beginning of the name.
    for (const auto& entry : fs::directory_iterator(work_.path() / "rowmirror/spool"))
        if (entry.path().filename().string().rfind("sqlupdate", 0) == 0)
            spooled += std::string(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
    EXPECT_NE(spooled.find("TYPE:WRTVREC"), std::string::npos) << spooled;
    EXPECT_NE(spooled.find("TYPE:RETVREC"), std::string::npos) << spooled;
    EXPECT_NE(spooled.find("arcmbnote.01"), std::string::npos) << spooled;
    // The spool must name the record's new address, since that is where the grown note now lives.
    EXPECT_NE(spooled.find("DRN:" + std::to_string(moved)), std::string::npos) << spooled;
}

TEST_F(NotesTest, TheEditWindowsLimitsLocksAndProductCodes) {
    // 8,001 characters are refused, 8,000 are kept.
    onModal<CNoteEditDlg>([this](CNoteEditDlg* d) {
        // One character over the limit: accept must leave the window open with its text and show
        // the message. The same window then takes 8,000, which also shows that a refusal does not
        // block a later attempt.
        d->textEdit()->setPlainText(QString(8001, 'x'));
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Note is too long"});
        d->textEdit()->setPlainText(QString(8000, 'x'));
        d->accept();
    });
    const long address = cmbNoteEdit(2, 0, "000000000000123", 'C', 0);
    ASSERT_GT(address, 0);
    {
        Files files(arDir());
        ASSERT_TRUE(files.read(address));
        EXPECT_EQ(note_field(NOTE_DATA).size(), 8000u);
    }
    // The text control refuses a 151st line.
    messages_.clear();
    int lines = 0;
    onModal<CNoteEditDlg>([&lines](CNoteEditDlg* d) {
        // An empty document already counts as one line. 149 of the 150 presses below bring it to
        // 150 lines, and the last one is refused, which accounts for the single message expected.
        d->textEdit()->setPlainText("");
        d->textEdit()->setFocus();
        for (int n = 0; n < 150; ++n)
            QTest::keyClick(d->textEdit(), Qt::Key_Return);
        // Read before the window closes, because the document belongs to the edit control.
        lines = d->textEdit()->document()->blockCount();
        d->reject();
    });
    EXPECT_EQ(cmbNoteEdit(2, 0, "000000000000123", 'C', 0), -1);
    EXPECT_EQ(lines, 150);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Maximum Notes length Reached\nCannot add lines"});

    // Another program holding the note's lock.
    messages_.clear();
    {
        // Holds the lock on this one record for the length of the block; the lock must be in place
        // before the export runs, hence the check that follows.
        LockHolder other(QORKIT, arFile("arcmbnote.01"), address);
        ASSERT_TRUE(other.locked());
        // No window handler is registered here: the export has to give up with -1 before an edit
        // window appears.
        EXPECT_EQ(cmbNoteEdit(2, static_cast<int>(address), "000000000000123", 'C', 0), -1);
    }
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Another User is editing this note");
    EXPECT_EQ(messages_.shown()[0].caption, "Note Locked");

    // A product without note files opens nothing.
    EXPECT_EQ(cmbNoteEdit(7, 0, "000000000000123", 'C', 0), -1);
    EXPECT_EQ(cmbNotes(1, "123", 'C', 0), -1);
    // Refusing the product must also not leave an empty note file behind in the other product's
    // folder.
    EXPECT_FALSE(fs::exists(work_.path() / "inv" / "invcmbnote.01"));
}

// Notes written straight into the files, for the list.
struct ListNote {
    char kind;
    const char* owner;
    // 0 stands for no category and is stored as an empty field.
    char category;
    const char* stamp;
    const char* title;
    const char* group;
    std::string text;
};

class NoteListTest : public NotesTest {
protected:
    // Stores the notes in the order given and returns their addresses in the same order. The files
    // are closed again on return, so an export may follow at once.
    std::vector<long> write(const std::vector<ListNote>& notes) {
        Files files(arDir());
        std::vector<long> addresses;
        for (const ListNote& n : notes) {
            // The fields are shared by the whole note module; clearing them keeps values of the
            // previous note out of those not set below.
            note_clearFields();
            note_setField(NOTE_TYPE, std::string(1, n.kind));
            note_setField(NOTE_IDENTIFIER, n.owner);
            // A string built from category 0 would contain a zero byte instead of being empty, so
            // that case is handled apart.
            note_setField(NOTE_EXTENDED_TYPE, n.category ? std::string(1, n.category) : "");
            note_setField(NOTE_CREATED_USER, "clerk");
            note_setField(NOTE_CREATED_STAMP, n.stamp);
            note_setField(NOTE_TITLE, n.title);
            note_setField(NOTE_CATEGORY, n.group);
            note_setField(NOTE_DATA, n.text);
            note_writeRecord(true);
            // Must be asked for right after the write, before the next note in the loop changes
            // the current address.
            addresses.push_back(note_address());
        }
        return addresses;
    }
    struct Row {
        std::string group, title, detail;
        bool header, link; // the header background across the row, the link colour
        // The comparison lets a test check a whole list against its expected rows in one step,
        // order and colours included.
        bool operator==(const Row&) const = default;
    };
    // Reduces the list to what the tests compare. A row counts as a header only when both the user
    // and the detail cell have the header colour, so a partly coloured row shows up as a
    // difference.
    static std::vector<Row> rowsOf(CNoteListCtrl* list) {
        std::vector<Row> rows;
        for (int r = 0; r < list->GetRowCount(); ++r)
            rows.push_back({list->GetItemText(r, CNoteListCtrl::ColGroup),
                            list->GetItemText(r, CNoteListCtrl::ColTitle),
                            list->GetItemText(r, CNoteListCtrl::ColDetail),
                            list->GetCellBackColor(r, CNoteListCtrl::ColUser) == kNoteHeaderColor &&
                                list->GetCellBackColor(r, CNoteListCtrl::ColDetail) == kNoteHeaderColor,
                            list->GetCellTextColor(r, CNoteListCtrl::ColDetail) == kNoteLinkColor});
        return rows;
    }
};

TEST_F(NoteListTest, EachKindsRowsAndLayout) {
    // Longer than two lines of 120: the list must show it as 120, 120 and 10 characters.
    const std::string wide(250, 'w');
    write({
        {'T', "000000000000001", 0, "20260315093000", "Zeta", "B", "zeta text"},
        {'T', "000000000000001", 0, "20260315093100", "Beta", "A", "beta one\n\n\nbeta two"},
        {'T', "000000000000001", 0, "20260315093200", "Alpha", "A", wide},
        {'L', "000000000000001", 0, "20260315093300", "Site", "", "https://example.com/a\nsecond"},
        {'C', "000000000000001", 0, "20260315093400", "", "", "older"},
        {'C', "000000000000001", 0, "20260315093500", "", "", "newer\nline two"},
        {'C', "000000000000002", 0, "20260315093600", "", "", "another owner"},
    });
    const bool none = false, head = true, link = true;
    struct Case {
        char kind;
        std::vector<Row> rows;
        bool groupShown, titleShown, userShown;
        int width, height;
        const char* addText;
        bool deleteShown;
    };
    // Quick texts are ordered by group and title, the reverse of their stamps here: A/Alpha,
    // A/Beta, B/Zeta. Blank lines are dropped, and the group appears on the header row alone. A
    // link shows just its first line. Customer notes come newest first, and the note of owner 2
    // must not appear.
    const Case cases[] = {
        {'T',
         {{"A", "Alpha", "Alpha", head, none},
          {"", "Alpha", std::string(120, 'w'), none, none},
          {"", "", std::string(120, 'w'), none, none},
          {"", "", std::string(10, 'w'), none, none},
          {"A", "Beta", "Beta", head, none},
          {"", "Beta", "beta one", none, none},
          {"", "", "beta two", none, none},
          {"B", "Zeta", "Zeta", head, none},
          {"", "Zeta", "zeta text", none, none}},
         true,
         false,
         false,
         950,
         800,
         "Add Quick Text",
         true},
        {'L', {{"", "Site", "https://example.com/a", none, link}}, false, true, false, 950, 300, "Add Link", true},
        {'C',
         {{"", "", "newer", head, none}, {"", "", "line two", none, none}, {"", "", "older", head, none}},
         false,
         false,
         true,
         800,
         500,
         "&Add Note",
         false},
    };
    for (const Case& c : cases) {
        onModal<CNotesDlg>([&c](CNotesDlg* d) {
            CNoteListCtrl* list = d->list();
            EXPECT_EQ(rowsOf(list), c.rows) << c.kind;
            EXPECT_EQ(!list->isColumnHidden(CNoteListCtrl::ColGroup), c.groupShown) << c.kind;
            EXPECT_EQ(!list->isColumnHidden(CNoteListCtrl::ColTitle), c.titleShown) << c.kind;
            EXPECT_EQ(!list->isColumnHidden(CNoteListCtrl::ColUser), c.userShown) << c.kind;
            EXPECT_EQ(d->width(), c.width) << c.kind;
            EXPECT_EQ(d->height(), c.height) << c.kind;
            EXPECT_EQ(d->addButton()->text(), c.addText) << c.kind;
            EXPECT_EQ(!d->deleteButton()->isHidden(), c.deleteShown) << c.kind;
            if (c.kind == 'C') {
                // The stamp 20260315093500 is split into a date and a time without seconds; row 0
                // is the newer of the two notes.
                EXPECT_EQ(list->GetItemText(0, CNoteListCtrl::ColDate), "2026-03-15");
                EXPECT_EQ(list->GetItemText(0, CNoteListCtrl::ColTime), "09:35");
                EXPECT_EQ(list->GetItemText(0, CNoteListCtrl::ColUser), "clerk");
            }
            d->reject();
        });
        EXPECT_GT(cmbNotes(2, "1", c.kind, 0), 0) << c.kind;
    }
    // The quick-text editor: Courier, 40 characters by 50 lines, with title and group.
    onModal<CNotesDlg>([](CNotesDlg* d) {
        // Row 0 is the header row of Alpha, so this also shows that a header row leads to its note
        // when Edit is pressed.
        d->list()->SetRowState(0, RPT_SELECT | RPT_FOCUS);
        onModal<CNoteEditDlg>([](CNoteEditDlg* e) {
            EXPECT_EQ(e->textEdit()->maxLineWidth(), 40);
            EXPECT_EQ(e->textEdit()->maxLines(), 50);
            EXPECT_EQ(e->width(), 330);
            EXPECT_EQ(e->height(), 500);
            EXPECT_FALSE(e->titleInput()->isHidden());
            EXPECT_FALSE(e->groupInput()->isHidden());
            EXPECT_EQ(e->titleInput()->text(), "Alpha");
            e->reject();
        });
        d->OnEdit();
        d->reject();
    });
    cmbNotes(2, "1", 'T', 0);
}

TEST(NoteListRows, WrappingAndTheLineTable) {
    // The 131 characters exceed 120, so the break falls at the blank, which the line end replaces.
    EXPECT_EQ(noteList_wrap(std::string(100, 'a') + " " + std::string(30, 'b'), 120),
              std::string(100, 'a') + "\n" + std::string(30, 'b'));
    // Without a blank to break at, the text is cut hard after 120 characters, leaving 5.
    EXPECT_EQ(noteList_wrap(std::string(125, 'c'), 120), std::string(120, 'c') + "\n" + std::string(5, 'c'));
    // Here a line is cut at 255 characters and its remaining 45 are dropped rather than wrapped;
    // the blank lines vanish too.
    const std::vector<std::string> lines = noteList_lines(std::string(300, 'a') + "\n\n\nb");
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(255, 'a'), "b"}));
    std::string many;
    for (int n = 0; n < 120; ++n)
        many += "line " + std::to_string(n) + "\n";
    const std::vector<std::string> kept = noteList_lines(many);
    // At most 100 lines are kept, counted from the start: of 0 to 119 the last one left is 99.
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.back(), "line 99");
}

TEST_F(NoteListTest, DeletePromptsCategoriesAndAMissingOwner) {
    const std::vector<long> a = write({
        {'T', "000000000000001", 0, "20260315093000", "Greeting", "G", "Hello"},
        {'L', "000000000000001", 0, "20260315093100", "Site", "", "https://example.com"},
        {'C', "000000000000001", '1', "20260315093200", "", "", "public note"},
        {'C', "000000000000001", '2', "20260315093300", "", "", "private note"},
    });
    struct Case {
        char kind;
        const char* question;
    };
    for (const Case& c : {Case{'T', "Delete Note ?"}, Case{'L', "Delete Link ?"}}) {
        messages_.clear();
        // The answers are taken in order and are positions in the list of labels, so 1 is No and 0
        // is Yes. Both must be queued before the window opens.
        messages_.answer(1); // No
        messages_.answer(0); // Yes
        onModal<CNotesDlg>([&c](CNotesDlg* d) {
            d->list()->SetRowState(0, RPT_SELECT | RPT_FOCUS);
            // The row stays selected after No, so the second call asks about the same note and
            // this time removes it.
            d->OnDelete();
            EXPECT_GT(d->list()->GetRowCount(), 0) << c.kind << ": No keeps the note";
            d->OnDelete();
            EXPECT_EQ(d->list()->GetRowCount(), 0) << c.kind;
            d->reject();
        });
        cmbNotes(2, "1", c.kind, 0);
        ASSERT_EQ(messages_.shown().size(), 2u) << c.kind;
        for (const auto& shown : messages_.shown()) {
            EXPECT_EQ(shown.text, c.question);
            EXPECT_EQ(shown.caption, "Confirm Delete");
            EXPECT_EQ(shown.labels, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(shown.defaultButton, 1) << "No is the default";
        }
    }
    {
        Files files(arDir());
        // An empty list alone would not prove the deletion; the records themselves must be
        // unreadable at their old addresses.
        EXPECT_FALSE(files.read(a[0]));
        EXPECT_FALSE(files.read(a[1]));
    }

    // An optometry system's customer notes come by category.
    std::ofstream(work_.path() / "inv" / "invsetup.inf") << "OPTOMETRYSYS 01\n";
    // The temporary stream has been destroyed by now, so invsetup.inf is written and closed before
    // the export runs.
    onModal<CNotesDlg>([](CNotesDlg* d) {
        CQOR_ComboBox* combo = d->categoryCombo();
        EXPECT_FALSE(combo->isHidden());
        ASSERT_EQ(combo->count(), 5);
        EXPECT_EQ(combo->itemDisplayText(1), "Private");
        EXPECT_STREQ(combo->GetValue(), "1");
        EXPECT_EQ(d->list()->GetItemText(0, CNoteListCtrl::ColDetail), "public note");
        EXPECT_EQ(d->list()->geometry().top(), 60);
        // Changing the category reloads the list at once. Position 1 is the category stored as
        // '2', so the private note replaces the public one.
        combo->setCurrentIndex(1);
        EXPECT_EQ(d->list()->GetItemText(0, CNoteListCtrl::ColDetail), "private note");
        EXPECT_EQ(d->list()->GetRowCount(), 1);
        d->reject();
    });
    cmbNotes(2, "1", 'C', 0);

    messages_.clear();
    onModal<CNotesDlg>([](CNotesDlg* d) {
        EXPECT_EQ(d->list()->GetRowCount(), 0);
        d->reject();
    });
    // An empty owner brings a message, yet the window still opens with an empty list, so a handler
    // is needed to close it. The result is 0, unlike the -1 for a product without note files.
    EXPECT_EQ(cmbNotes(2, "", 'C', 0), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"QOR Internal Error, Note ID Missing"});
}

// A note file of another fixed length ends the program with the size message.
TEST(NoteFileDeathTest, AWrongFixedLengthEndsTheProgram) {
    // In this style the child process runs the test binary afresh up to the checked statement
    // instead of going on from a bare fork, which is the sounder choice when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    INTISAM(12, 12, 4);
    // The fixed part is made one byte longer than the 269 the program expects. The index has the
    // proper key length of 31, so the record length is what the export objects to.
    ASSERT_EQ(CREDAT(450, folder.file("arcmbnote.01").c_str(), 270, 4096, ISAM_SHARED | ISAM_VARIABLE), 0);
    ASSERT_EQ(CREIDX(451, folder.file("arcmbnote_idx.01").c_str(), 31, 0, 0, 0, 4096, ISAM_SHARED), 0);
    // The files just made are closed and the ISAM layer is shut down before the export opens them
    // itself.
    CLISAM();
    test_handOverSuite(folder.path(), folder.path(), {{"ar", folder.path()}});
    // The statement runs in a child process, which must exit with code 1 and print the text to
    // stderr. The pattern is a regular expression, hence the escaped brackets; the length found
    // comes first, then the one expected.
    EXPECT_EXIT(cmbNoteEdit(2, 0, "000000000000123", 'C', 0), ::testing::ExitedWithCode(1),
                "Note record Size is Incorrect \\(270\\)\\(269\\)");
    test_clearHandOver();
}

} // namespace
