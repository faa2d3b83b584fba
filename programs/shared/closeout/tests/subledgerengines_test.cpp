// The receivables, payables and inventory close-outs on fixture folders: what each file holds
// after a month end and a year end, the live walks that stop at the first closed record from
// the newest end, the printed cheques and the cheque list, the size checks, and a receivables
// month end killed at any write that leaves both folders whole or as before.

#include "apengine.h"
#include "arengine.h"
#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "companyfiles.h"
#include "datetext.h"
#include "gllive.h"
#include "invengine.h"
#include "invmop.h"
#include "isam.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "datapath.h"
#include "subledgerlayouts.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Fields = std::vector<std::pair<int, std::string>>;

// Runs the receivables, payables and inventory engines on a client without payroll. A test adds
// records with add() and addGlLive(), closes through run(), and reads the results back with
// records() and glLiveFlags(), which give the texts in key order.
class SubledgerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        INTISAM(20, 120, 4);
        date_setToday();
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        in = closeoutFixture_createInstallation(folder.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        closeout_loadModuleTables();
        closecnf_readAll(true);
        arname_read((in.folder[2] / "arname.01").c_str(), g_closeout.arCompany);
        apname_read((in.folder[3] / "apname.01").c_str(), g_closeout.apCompany);
        invname_read((in.folder[4] / "invname.01").c_str(), g_closeout.invCompany);
        // Takes out the hold time so that the tests do not wait; TearDown sets it to 1000 again.
        closeout_setHoldMilliseconds(0);
    }
    void TearDown() override {
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    void add(int module, const char* stem, const Fields& fields) {
        otherFixture_addRecord(in.folder[module], "01", stem, fields);
    }
    // Picks the engine by module, with inventory for anything that is neither receivables nor
    // payables. The group is committed even if the engine returns 0, so a change made before a
    // stop would show in the files.
    int run(int module, int mode) {
        g_closeout.currentModule = module;
        g_closeout.closeMode = mode;
        isam_beginGroup();
        int result = module == MODULE_AR ? closeout_runAR() : module == MODULE_AP ? closeout_runAP() : closeout_runINV();
        EXPECT_EQ(isam_commitGroup(), 0);
        return result;
    }
    // Field texts of every record by the key, in key order, right-trimmed, "|" between fields.
    std::vector<std::string> records(int module, const char* stem, int key, std::vector<int> fields,
                                     const std::string& client = "01", const fs::path& at = {}) {
        // Opens a file by its layout alone, with 950 as the data file and 951 upwards as its
        // indexes. All keys of the layout are added, although only the one asked for is walked.
        // Files that do not open give the single row "missing", which a comparison cannot mistake
        // for an empty file.
        const FieldTable* layout = otherLayout_find(stem);
        CQOR_CtreeDB t;
        t.SetFile(950, stem);
        t.SetFieldTable(layout);
        for (int k = 1; k <= layout->keyCount; ++k)
            t.AddKey(950 + k, &layout->keys[k], layout->keys[k].indexName);
        const fs::path dir = at.empty() ? in.folder[module] : at;
        std::vector<std::string> out;
        if (!t.OpenFiles((dir.string() + "/").c_str(), client.c_str()))
            return {"missing"};
        char found[200];
        for (long a = FRSKEY(950 + key, found); a != 0; a = NXTKEY(950 + key, found)) {
            t.SetRecordAddress(a);
            t.ReadRecord();
            std::string row;
            for (size_t i = 0; i < fields.size(); ++i) {
                std::string v = t.GetField(fields[i]);
                // Stored fields can carry trailing blanks, so they are trimmed here; a field of
                // blanks and an empty one both read as "".
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                row += (i == 0 ? "" : "|") + v;
            }
            out.push_back(row);
        }
        t.CloseFiles();
        return out;
    }
    // gllive lines of the sources given, oldest first, flags Current Month and Current Year.
    void addGlLive(const std::vector<std::pair<char, std::string>>& lines) {
        gllive_open(in.folder[1].c_str(), "01");
        // Each line has the same account and date, and the two characters of flags fill the month
        // flag and the year flag: "NY" would mean closed for the month but open for the year.
        for (const auto& [source, flags] : lines) {
            gllive_record().clearSlots();
            std::strcpy(gllive_field(GLL_ACCOUNT), "1000000");
            std::strcpy(gllive_field(GLL_SYSTEM_DATE), "C60115");
            std::snprintf(gllive_field(GLL_SOURCE_MODULE), 4, "%c", source);
            std::snprintf(gllive_field(GLL_CURRENT_MONTH), 4, "%c", flags[0]);
            std::snprintf(gllive_field(GLL_CURRENT_YEAR), 4, "%c", flags[1]);
            gllive_saveRecord(1);
        }
        gllive_close();
    }
    std::string glLiveFlags(int field) {
        gllive_open(in.folder[1].c_str(), "01");
        std::string flags;
        char key[64];
        for (long a = FRSKEY(GLLIVE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLLIVE_DATE_ID_KEY, key)) {
            gllive_record().address = a;
            gllive_record().unpack(1);
            // An empty field shows as '_', so the result has one character for each line and its
            // position tells which line it belongs to.
            flags += gllive_field(field)[0] ? gllive_field(field)[0] : '_';
        }
        gllive_close();
        return flags;
    }
    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
};

// Live records oldest first with their flags: "Y", blank, "L", "N" (where the walk stops) and
// newer ones after it.
const char* const kIds[] = {"000001", "000002", "000003", "000004", "000005", "000006"};

// Runs both modes on a new installation each time, so the year end does not start from files the
// month end has already closed. The same flags go into the month field or the year field,
// depending on the mode.
TEST_F(SubledgerEngineTest, ReceivablesMonthAndYearEnd) {
    for (int mode : {CLOSE_MONTH, CLOSE_YEAR}) {
        SCOPED_TRACE(mode);
        TempFolder fresh;
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        in = closeoutFixture_createInstallation(fresh.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        closeout_loadModuleTables();
        arname_read((in.folder[2] / "arname.01").c_str(), g_closeout.arCompany);
        // Field 17 belongs to the month and field 19 to the year, and a close blanks just its own.
        // The second customer covers amounts that count as nothing: 0.000001 and "0" stay as
        // written instead of being blanked.
        add(2, "armast", {{1, "Northwind"}, {17, "125.50"}, {19, "9000.00"}, {22, "00001"}});
        add(2, "armast", {{1, "Maple"}, {17, "0.000001"}, {19, "0"}, {22, "00002"}});
        // Fields 6 to 17 get the values 1 to 12, so any shift among them can be read directly from
        // the result.
        Fields code = {{1, "4000000"}, {3, "300"}, {4, "3300"}, {5, "1200"}, {18, "0000001"}};
        for (int k = 1; k <= 12; ++k)
            code.push_back({5 + k, std::to_string(k)});
        add(2, "arpcmast", code);
        // Oldest first: an open record older than the stop, the stop, then what the walk sees.
        const char* flags[] = {"Y", "N", "L", "", "Y", "X"};
        for (int i = 0; i < 6; ++i) {
            const int flagField = mode == CLOSE_YEAR ? ARL_CURRENT_YEAR : ARL_CURRENT_MONTH;
            add(2, "arlivmas", {{ARL_CUSTOMER, "00001"}, {ARL_SYSTEM_DATE, "C60115"}, {ARL_ID, kIds[i]}, {flagField, flags[i]}});
            const int cashFlag = mode == CLOSE_YEAR ? ARC_CURRENT_YEAR : ARC_CURRENT_MONTH;
            add(2, "arlicash", {{ARC_CUSTOMER, "00001"}, {ARC_SYSTEM_DATE, "C60115"}, {ARC_ID, kIds[i]}, {cashFlag, flags[i]}});
        }
        addGlLive({{'2', "NN"}, {'2', "YY"}, {'3', "YY"}, {'2', "YY"}});
        fresh.write("ar/ardist.01", "5\n6\n7\n");
        fresh.write("ar/artr.01", "9\n1\n");
        // The header takes 67 bytes: five characters and 62 spaces. When the second number grows
        // from 3 to 12 the close uses one space less, 6 + 61, so the records behind it keep their
        // place.
        fresh.write("ar/arglfld.01", "12\n3\n" + std::string(62, ' ') + std::string(68 * 2, 'r'));

        ScriptedMessages messages;
        ASSERT_EQ(run(MODULE_AR, mode), 1);
        EXPECT_TRUE(messages.texts().empty());
        const bool year = mode == CLOSE_YEAR;
        const std::vector<std::string> customers = records(2, "armast", 1, {22, 17, 19});
        EXPECT_EQ(customers,
                  year ? (std::vector<std::string>{"00001|125.50|", "00002|0.000001|0"})
                       : (std::vector<std::string>{"00001||9000.00", "00002|0.000001|0"}));
        std::vector<int> all;
        for (int f = 3; f <= 17; ++f)
            all.push_back(f);
        // At month end field 3 moves into field 6, each older value moves up by one, and the 12
        // drops off the end: 300 followed by 1 to 11. At year end field 4 moves into field 5,
        // replacing 1200, and fields 3 and 6 to 17 stay.
        EXPECT_EQ(records(2, "arpcmast", 1, all),
                  (std::vector<std::string>{year ? "300||3300|1|2|3|4|5|6|7|8|9|10|11|12"
                                                 : "|3300|1200|300|1|2|3|4|5|6|7|8|9|10|11"}));
        EXPECT_EQ(fresh.read("ar/ardist.01"), "0\n0\n0\n");
        EXPECT_EQ(fresh.read("ar/artr.01"), "0\n0\n");
        EXPECT_EQ(fresh.read("ar/arglfld.01"),
                  year ? std::string("0\n0\n") : "12\n12\n" + std::string(61, ' ') + std::string(68 * 2, 'r'));
        const int liveFlag = year ? ARL_CURRENT_YEAR : ARL_CURRENT_MONTH;
        // From the newest back: "X" becomes N, "Y" and blank become L, "L" becomes N, and the
        // record already at "N" ends the walk. The oldest one keeps its "Y" because the walk does
        // not get that far.
        EXPECT_EQ(records(2, "arlivmas", 1, {liveFlag}), (std::vector<std::string>{"Y", "N", "N", "L", "L", "N"}));
        const int cashFlag = year ? ARC_CURRENT_YEAR : ARC_CURRENT_MONTH;
        EXPECT_EQ(records(2, "arlicash", 1, {cashFlag}), (std::vector<std::string>{"Y", "N", "N", "L", "L", "N"}));
        // Source 2 from the newest back to its first 'N'; the payables line is not the close's.
        EXPECT_EQ(glLiveFlags(year ? GLL_CURRENT_YEAR : GLL_CURRENT_MONTH), "NLYL");
    }
}

TEST_F(SubledgerEngineTest, PayablesMonthEnd) {
    add(3, "apvendor", {{1, "Prairie Paper"}, {14, "410.00"}, {16, "5000.00"}, {53, "00010"}});
    // The codes differ in length on purpose. "ABC1234" fills the seven characters and is rolled,
    // so its 100 moves from field 3 to field 6 and the 1 to field 7; "ABC123" is one short and
    // keeps its amounts.
    Fields seven = {{1, "5000000"}, {3, "100"}, {6, "1"}, {18, "ABC1234"}};
    Fields six = {{1, "5100000"}, {3, "200"}, {6, "2"}, {18, "ABC123"}};
    add(3, "appcmast", seven);
    add(3, "appcmast", six);
    const char* flags[] = {"Y", "N", "L", " ", "Y"};
    for (int i = 0; i < 5; ++i)
        add(3, "aplive", {{APL_VENDOR, "00010"}, {APL_SYSTEM_DATE, "C60115"}, {APL_ID, kIds[i]}, {APL_CURRENT_MONTH, flags[i]}});
    addGlLive({{'3', "YY"}, {'2', "YY"}});
    // Printed cheques: type and days before today.
    struct Cheque {
        int type;
        int daysBack;
        char mark;
    };
    const Cheque cheques[] = {{2, 10, 'a'}, {4, 1, 'b'}, {2, 181, 'c'}, {3, 180, 'd'}, {1, 5, 'e'}, {6, 5, 'f'},
                              {7, 5, 'g'}, {5, 30, 'h'}};
    // The header fills one whole record of 76 bytes, so the first cheque starts at byte 76. In
    // each record the date is at byte 64 and the type is a four-byte integer at byte 72.
    std::string apch = "8\n0\n";
    apch.resize(76, '\0');
    for (const Cheque& c : cheques) {
        std::string r(76, c.mark);
        char date[8];
        std::strcpy(date, date_today());
        // Dates are counted back from today, so the cheques on either side of the age limit stay
        // 180 and 181 days old whenever the test runs.
        date_addDays(date, -c.daysBack);
        r.replace(64, 6, date);
        std::int32_t type = c.type;
        std::memcpy(r.data() + 72, &type, 4);
        apch += r;
    }
    folder.write("ap/apch.01", apch);
    // The header numbers are separated by spaces here but are expected back one to a line, so the
    // close has to accept any white space between them.
    std::string apchl = "4 12345 678";
    apchl.resize(40, ' ');
    for (char status : {'0', '1', '2', '3'}) {
        // The letters w, x, y and z stand for the statuses '0' to '3', so the kept records can be
        // told by their first byte.
        std::string r(40, static_cast<char>('w' + (status - '0')));
        r[31] = status;
        apchl += r;
    }
    folder.write("ap/apchl.01", apchl);
    folder.write("ap/apdist.01", "1\n2\n3\n");
    folder.write("ap/aptr.01", "4\n0\n");

    ScriptedMessages messages;
    ASSERT_EQ(run(MODULE_AP, CLOSE_MONTH), 1);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(records(3, "apvendor", 1, {53, 14, 16}), (std::vector<std::string>{"00010||5000.00"}));
    EXPECT_EQ(records(3, "appcmast", 1, {18, 3, 6, 7}),
              (std::vector<std::string>{"ABC123|200|2|", "ABC1234||100|1"}));
    // The walk works as in receivables, except that a blank flag becomes N here and not L. The
    // oldest record, behind the stop, keeps its "Y".
    EXPECT_EQ(records(3, "aplive", 1, {APL_CURRENT_MONTH}), (std::vector<std::string>{"Y", "N", "N", "N", "L"}));
    EXPECT_EQ(glLiveFlags(GLL_CURRENT_MONTH), "LY");
    const std::string kept = folder.read("ap/apch.01");
    ASSERT_EQ(kept.size(), 76u * 4);
    // The length is given because the text contains a NUL, at which a plain C string would end.
    EXPECT_EQ(kept.substr(0, 5), std::string("3\n0\n\0", 5));
    // Types 2, 3 and 5 are kept up to an age of 180 days. So a, d and h stay, c goes for being 181
    // days old, and b, e, f and g go for their types.
    EXPECT_EQ(std::string() + kept[76] + kept[152] + kept[228], "adh");
    const std::string list = folder.read("ap/apchl.01");
    ASSERT_EQ(list.size(), 40u * 3);
    EXPECT_EQ(list.substr(0, 14), std::string("2\n12345\n678\n\0\0", 14));
    EXPECT_EQ(std::string() + list[40] + list[80], "wz");
    EXPECT_EQ(folder.read("ap/apdist.01"), "0\n0\n0\n");
    EXPECT_EQ(folder.read("ap/aptr.01"), "0\n0\n");
    // The file was not there before the close, and a close must not create it.
    EXPECT_FALSE(fs::exists(folder.file("ap/apglfld.01")));
}

// The missing cheque list has to be found before the first update: the vendor's amount and the
// transaction header read the same afterwards. The year end then succeeds on the same files.
TEST_F(SubledgerEngineTest, PayablesWithoutTheChequeListChangeNothing) {
    add(3, "apvendor", {{1, "Prairie Paper"}, {14, "410.00"}, {53, "00010"}});
    add(3, "appcmast", {{1, "5000000"}, {18, "0000001"}});
    folder.write("ap/aptr.01", "4\n0\n");
    ScriptedMessages messages;
    EXPECT_EQ(run(MODULE_AP, CLOSE_MONTH), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not open " + (in.folder[3] / "apchl.01").string()}));
    EXPECT_EQ(records(3, "apvendor", 1, {14}), (std::vector<std::string>{"410.00"}));
    EXPECT_EQ(folder.read("ap/aptr.01"), "4\n0\n");
    // The year end has no cheque work to do.
    messages.clear();
    EXPECT_EQ(run(MODULE_AP, CLOSE_YEAR), 1);
    EXPECT_TRUE(messages.texts().empty());
}

// Each case creates an empty data file with a wrong record length and expects the engine to end
// the program with code 1. The first number in the message is the length found and the second the
// one expected.
TEST_F(SubledgerEngineTest, WrongRecordLengthsEndTheProgram) {
    struct Case {
        int module;
        const char* stem;
        const char* index;
        int length;
        const char* message;
    };
    const Case cases[] = {
        {MODULE_AR, "arlivmas", "arlivkey", 183, "AR Live record Size is Incorrect \\(183\\)\\(184\\)\n\nCall Tessaly Data"},
        {MODULE_AR, "arlicash", "arlicasi", 211, "AR Live Cash record Size is Incorrect \\(211\\)\\(210\\)\n\nCall Tessaly Data"},
        {MODULE_AP, "aplive", "aplive_dateID", 264, "AP Live record Size is Incorrect \\(264\\)\\(265\\)- Call QOR"},
        {MODULE_INV, "invstmas", "invstidx", 190, "Stock Count record Size is Incorrect \\(190\\)\\(188\\)\n\nCall Tessaly Data"},
    };
    // The master records and the empty cheque list let the engines get as far as the size check;
    // without the list, for example, a payables month end stops with its own message.
    otherFixture_addRecord(in.folder[2], "01", "armast", {{22, "00001"}});
    otherFixture_addRecord(in.folder[2], "01", "arpcmast", {{18, "0000001"}});
    otherFixture_addRecord(in.folder[3], "01", "apvendor", {{53, "00010"}});
    otherFixture_addRecord(in.folder[3], "01", "appcmast", {{18, "0000001"}});
    otherFixture_addRecord(in.folder[4], "01", "invmast", {{33, "000000000001234"}});
    otherFixture_addRecord(in.folder[4], "01", "invextra", {{1, "000000000001234"}});
    folder.write("ap/apchl.01", "0\n0\n0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::string data = (in.folder[c.module] / (std::string(c.stem) + ".01")).string();
        ASSERT_EQ(CREDAT(90, data.c_str(), c.length, 0, ISAM_SHARED), 0);
        CLSFIL(90, 0);
        g_closeout.currentModule = c.module;
        g_closeout.closeMode = CLOSE_MONTH;
        auto engine = c.module == MODULE_AR ? closeout_runAR : c.module == MODULE_AP ? closeout_runAP : closeout_runINV;
        // EXPECT_EXIT runs the engine in a child process, so the exit does not end the tests. The
        // expected text is a regular expression, which is why its brackets are escaped.
        EXPECT_EXIT(engine(), ::testing::ExitedWithCode(1), c.message);
        // Removed so that the wrong file of one case cannot stop the next case of the same module.
        fs::remove(data);
    }
}

TEST_F(SubledgerEngineTest, InventoryLocalCloseOfItems) {
    struct Case {
        const char* name;
        int mode;
        bool skipMonthSales;
        std::vector<std::string> items;  // part|month sales|year sales
        std::vector<std::string> extras; // item|last year end|received|last received|on hand|sales|cost
    };
    const std::string today = date_today();
    // At year end the received count moves to the last received field, so 7 replaces 3 and the
    // first field is blanked. On hand and the year's sales are copied over before the sales go to
    // 0. A month end leaves the extras alone.
    const Case cases[] = {
        {"month end", CLOSE_MONTH, false,
         {"000000000001234|0|900", "000000000005678|0|40", "9999|5|50"},
         {"000000000001234||7|3|||", "000000000005678||2||||", "000000000009999||1||||"}},
        {"month end keeping the month's sales", CLOSE_MONTH, true,
         {"000000000001234|120|900", "000000000005678|0|40", "9999|5|50"},
         {"000000000001234||7|3|||", "000000000005678||2||||", "000000000009999||1||||"}},
        {"year end", CLOSE_YEAR, false,
         {"000000000001234|0|0", "000000000005678|0|0", "9999|5|50"},
         {"000000000001234|" + today + "||7|40|900|550", "000000000005678|" + today + "||2|2|40|1200",
          "000000000009999||1||||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The indexes are removed together with their data files, so that the add() calls below
        // build both again and no index points to records of the case before.
        for (const char* stem : {"invmast", "invidx", "invpidx", "invdesc", "invkidx", "invextra", "invextra_item"})
            fs::remove(in.folder[4] / (std::string(stem) + ".01"));
        // Field 18 gives the cost of 550 for this item. The next one has "0" there, and its cost
        // of 1200 comes from field 16.
        add(4, "invmast", {{8, "40"}, {16, "500"}, {18, "550"}, {24, "120"}, {25, "900"}, {33, "000000000001234"}});
        add(4, "invmast", {{8, "2"}, {16, "1200"}, {18, "0"}, {24, "0"}, {25, "40"}, {33, "000000000005678"}});
        // A part number of fewer characters than the key's is not an item of the close.
        add(4, "invmast", {{8, "1"}, {24, "5"}, {25, "50"}, {33, "9999"}});
        add(4, "invextra", {{1, "000000000001234"}, {8, "7"}, {9, "3"}});
        add(4, "invextra", {{1, "000000000005678"}, {8, "2"}});
        add(4, "invextra", {{1, "000000000009999"}, {8, "1"}});
        // The option line names the client it applies to; an empty setup file leaves the option
        // off.
        folder.write("inv/invsetup.inf", c.skipMonthSales ? "SKIPMTDINV 01\n" : "");
        ScriptedMessages messages;
        ASSERT_EQ(run(MODULE_INV, c.mode), 1);
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(records(4, "invmast", 1, {33, 24, 25}), c.items);
        EXPECT_EQ(records(4, "invextra", 1, {1, 4, 8, 9, 10, 11, 12}), c.extras);
    }
}

TEST_F(SubledgerEngineTest, InventoryMonthEndOfTheOtherFiles) {
    add(4, "invmast", {{33, "000000000001234"}});
    add(4, "invextra", {{1, "000000000001234"}});
    for (const char* stem : {"invstrl", "invstrx", "invstrs", "invrclbl", "invrctr", "invwotr"})
        folder.write("inv/" + std::string(stem) + ".01", "7\n7\n");
    // Packing slips: type P, status I, current Y; the others stay as they are.
    add(4, "invrecvHead", {{RCH_VENDOR, "00010"}, {RCH_TYPE, "P"}, {RCH_ID, "1"}, {RCH_STATUS, "I"}, {RCH_DATE, "0110C6"}, {RCH_CURRENT, "Y"}});
    add(4, "invrecvHead", {{RCH_VENDOR, "00011"}, {RCH_TYPE, "P"}, {RCH_ID, "2"}, {RCH_STATUS, "I"}, {RCH_DATE, "0111C6"}, {RCH_CURRENT, "Y"}});
    add(4, "invrecvHead", {{RCH_VENDOR, "00012"}, {RCH_TYPE, "P"}, {RCH_ID, "3"}, {RCH_STATUS, "C"}, {RCH_DATE, "0112C6"}, {RCH_CURRENT, "Y"}});
    add(4, "invrecvHead", {{RCH_VENDOR, "00013"}, {RCH_TYPE, "R"}, {RCH_ID, "4"}, {RCH_STATUS, "I"}, {RCH_DATE, "0113C6"}, {RCH_CURRENT, "Y"}});
    const char* flags[] = {"Y", "N", "L", " ", "Y"};
    for (int i = 0; i < 5; ++i)
        add(4, "invstmas", {{STC_PART, "000000000001234"}, {STC_SYSTEM_ID, std::string("0") + kIds[i]}, {STC_CURRENT_MONTH, flags[i]}});
    // The work order ends in the flag the record starts with, and "_" stands for blank. The
    // expected rows can thus be read as before and after: WY|L means that a Y became L.
    for (const char* f : {"Y", "N", "L", ""})
        add(4, "invcommhist", {{CMH_WORK_ORDER, std::string("W") + (*f ? f : "_")}, {CMH_SALESPERSON, "01"}, {CMH_CURRENT_MONTH, f}});
    addGlLive({{'4', "YY"}, {'7', "YY"}});
    // Live invoices oldest first: flag, paid current month, billing type, commission approved.
    struct Invoice {
        const char* number;
        const char* flag;
        const char* paid;
        const char* billing;
        const char* name;
        const char* salesperson;
    };
    const Invoice invoices[] = {
        {"I000001", "N", "L", "", "Old Customer", "01"}, {"I000002", "L", "Y", "", "Northwind", "01"},
        {"I000003", "Y", "", "I", "Store Two Ltd", "02"}, {"I000004", "", "L", "", "northwind", "99"},
    };
    for (size_t i = 0; i < 4; ++i) {
        const Invoice& v = invoices[i];
        add(4, "invlive", {{IVL_INVOICE, v.number}, {IVL_DATE, "0115C6"}, {IVL_CUSTOMER, "00001"}, {IVL_NAME, v.name},
                           {IVL_SALESPERSON, v.salesperson}, {IVL_MATERIAL_COST, "10.00"}, {IVL_MATERIAL, "25.50"},
                           {IVL_CURRENT_MONTH, v.flag}, {IVL_PAID_CURRENT_MONTH, v.paid}, {IVL_BILLING_TYPE, v.billing},
                           {IVL_SYSTEM_DATE, "C60115"}, {IVL_ID, kIds[i]}});
    }
    struct Case {
        const char* name;
        const char* applyWhen; // null: not set
        bool summaries;
        std::vector<std::string> live; // number|flag|paid|approved
    };
    // With "0" a commission is approved when the paid flag goes from L to N, as on I000001 and
    // I000004. With "1" it is the invoice's own flag that has to go from L to N, which only
    // I000002 does. Without the setting none is approved.
    const Case cases[] = {
        {"commissions when paid", "0", false,
         {"I000001|N|I|N", "I000002|N||L", "I000003|L||", "I000004|L|I|N"}},
        {"commissions when invoiced", "1", false,
         {"I000001|N||N", "I000002|N|I|L", "I000003|L||", "I000004|L||N"}},
        {"no commission trigger", nullptr, true,
         {"I000001|N||N", "I000002|N||L", "I000003|L||", "I000004|L||N"}},
    };
    // The cases differ only in settings, so the files are built once and copied back before each
    // case. The ledger folder is included because the close changes its flags too.
    const fs::path pristine = folder.path() / "pristine";
    fs::copy(in.folder[4], pristine, fs::copy_options::recursive);
    fs::copy(in.folder[1], folder.path() / "pristine-gl", fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(in.folder[4]);
        fs::copy(pristine, in.folder[4], fs::copy_options::recursive);
        fs::remove_all(in.folder[1]);
        fs::copy(folder.path() / "pristine-gl", in.folder[1], fs::copy_options::recursive);
        if (c.applyWhen || c.summaries) {
            MKN_SETUP(in.folder[4].c_str(), "01");
            CSettingsStore store;
            store.OpenOrCreate(4);
            if (c.applyWhen)
                store.SetValue(4, "COMMISSIONS", "", "ApplyWhen", "", c.applyWhen);
            // The customer name of I000003 begins with this prefix, which makes it an internal
            // sale, and 99 is the salesperson of I000004. These two invoices are the ones the
            // summary case turns to L.
            store.SetValue(4, "COMMISSIONS", "", "InternalPrefix1", "", "Store Two");
            store.SetValue(4, "COMMISSIONS", "", "SkipApprovalSP", "", "99");
            store.Close();
        }
        folder.write("inv/invsetup.inf", c.summaries ? "SUMMARIZE_INVLIVE 01\n" : "");
        ScriptedMessages messages;
        ASSERT_EQ(run(MODULE_INV, CLOSE_MONTH), 1);
        EXPECT_TRUE(messages.texts().empty());
        for (const char* stem : {"invstrl", "invstrx", "invstrs", "invrclbl"})
            EXPECT_EQ(folder.read("inv/" + std::string(stem) + ".01"), "0\n0\n") << stem;
        for (const char* stem : {"invrctr", "invwotr"})
            EXPECT_EQ(folder.read("inv/" + std::string(stem) + ".01"), "0\n") << stem;
        EXPECT_EQ(records(4, "invrecvHead", 1, {RCH_VENDOR, RCH_CURRENT}),
                  (std::vector<std::string>{"00010|N", "00011|N", "00012|Y", "00013|Y"}));
        EXPECT_EQ(records(4, "invstmas", 2, {STC_CURRENT_MONTH}), (std::vector<std::string>{"Y", "N", "N", "N", "L"}));
        // These records are judged one by one, with no stop at an N: L, N and blank become N, and
        // Y becomes L. "W_" sorts last because the underscore comes after the capital letters.
        EXPECT_EQ(records(4, "invcommhist", 1, {CMH_WORK_ORDER, CMH_CURRENT_MONTH}),
                  (std::vector<std::string>{"WL|N", "WN|N", "WY|L", "W_|N"}));
        EXPECT_EQ(glLiveFlags(GLL_CURRENT_MONTH), "LY");
        // The columns are invoice, month flag, approval and paid flag. The paid flag changes on
        // its own: L becomes N and Y becomes L even on I000001, whose month flag is already N, and
        // a blank one stays blank.
        EXPECT_EQ(records(4, "invlive", 1, {IVL_INVOICE, IVL_CURRENT_MONTH, IVL_COMMISSION_APPROVED, IVL_PAID_CURRENT_MONTH}),
                  c.live);
        const fs::path shared = fs::path(g_session.winBasePath) / "shared";
        if (!c.summaries) {
            // The shared folder is not among those copied back for each case, so the case that
            // writes summaries has to come last; its file would make this check fail in a later
            // one.
            EXPECT_FALSE(fs::exists(shared / "invlivesummary.qor"));
            continue;
        }
        std::string today = date_today();
        std::vector<std::string> summary = records(4, "invlivesummary", 1, {LVS_ID, LVS_CLIENT, LVS_DATE, LVS_TOTAL_FIRST, LVS_TOTAL_FIRST + 3, LVS_EXEMPT_FIRST, LVS_EXEMPT_FIRST + 3}, "qor", shared);
        // I000003 and I000004 are summed: twice 10.00 is 20.00 and twice 25.50 is 51.00. The last
        // two columns hold the part of one exempt invoice, 10.00 and 25.50.
        EXPECT_EQ(summary, (std::vector<std::string>{"00001|01|" + today + "|20.00|51.00|10.00|25.50"}));
        // The approvals of this client and summary: the internal sale approved at once, the
        // salesperson that needs none left out.
        EXPECT_EQ(records(4, "invsaleApproval", 1, {SAP_CLIENT, SAP_SUMMARY, SAP_INVOICE, SAP_STATUS, SAP_NAME, SAP_TOTAL_FIRST + 3}, "qor", shared),
                  (std::vector<std::string>{"01|00001|I000003|1|Store Two Ltd|25.50"}));
    }
}

// A receivables month end killed at every write: the receivables and GL folders end as they were
// or wholly closed.
TEST_F(SubledgerEngineTest, AReceivablesMonthEndKilledAtAnyWriteIsWholeOrAsBefore) {
    add(2, "armast", {{1, "Northwind"}, {17, "125.50"}, {22, "00001"}});
    add(2, "armast", {{1, "Maple"}, {17, "30.00"}, {22, "00002"}});
    add(2, "arpcmast", {{1, "4000000"}, {3, "300"}, {18, "0000001"}});
    // All flags are open with no N among them, so the walks run through whole files and the
    // finished state has an L for each record.
    for (int i = 0; i < 3; ++i) {
        add(2, "arlivmas", {{ARL_CUSTOMER, "00001"}, {ARL_SYSTEM_DATE, "C60115"}, {ARL_ID, kIds[i]}, {ARL_CURRENT_MONTH, "Y"}});
        add(2, "arlicash", {{ARC_CUSTOMER, "00001"}, {ARC_SYSTEM_DATE, "C60115"}, {ARC_ID, kIds[i]}, {ARC_CURRENT_MONTH, "Y"}});
    }
    addGlLive({{'2', "YY"}, {'2', "YY"}});
    folder.write("ar/ardist.01", "5\n6\n7\n");
    folder.write("ar/artr.01", "9\n1\n");
    folder.write("ar/arglfld.01", "4\n0\n" + std::string(64, ' '));
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directories(pristine);
    fs::copy(in.folder[2], pristine / "ar", fs::copy_options::recursive);
    fs::copy(in.folder[1], pristine / "gl", fs::copy_options::recursive);
    auto state = [&] {
        // The kit's files first: opening them finishes or undoes a group a crash left behind.
        std::string s;
        for (const std::string& r : records(2, "armast", 1, {17}))
            s += r + ",";
        for (const std::string& r : records(2, "arpcmast", 1, {3, 6}))
            s += r + ",";
        for (const std::string& r : records(2, "arlivmas", 1, {ARL_CURRENT_MONTH}))
            s += r;
        for (const std::string& r : records(2, "arlicash", 1, {ARC_CURRENT_MONTH}))
            s += r;
        // s is complete before the return statement reads the flat files, so those are read only
        // after the ISAM files have been opened.
        s += "|" + glLiveFlags(GLL_CURRENT_MONTH);
        return folder.read("ar/ardist.01") + "|" + folder.read("ar/artr.01") + "|" +
               folder.read("ar/arglfld.01").substr(0, 5) + "|" + s;
    };
    const std::string before = state();
    // In order: the three flat headers, the two customers' blanked amounts, the 300 moved from
    // field 3 to field 6, three L for the live records and three for the cash records, and two for
    // the ledger lines.
    const std::string after = "0\n0\n0\n|0\n0\n|4\n4\n |,,|300,LLLLLL|LL";
    // Set before the loop because each child inherits the globals at the fork.
    g_closeout.currentModule = MODULE_AR;
    g_closeout.closeMode = CLOSE_MONTH;
    int crashes = 0;
    bool finished = false;
    for (long at = 1; at < 2000 && !finished; ++at) {
        SCOPED_TRACE(at);
        // ISAM is closed before the fork, so the child starts its own with INTISAM and shares no
        // open ISAM file with the parent.
        CLISAM();
        pid_t pid = fork();
        if (pid == 0) {
            INTISAM(20, 120, 4);
            ScriptedMessages quiet;
            // The crash point is set before the group begins, so kills can fall in the close
            // itself as well as in the commit. Each pass moves it one further until a run ends
            // without being killed.
            isam_setCrashAt(at);
            isam_beginGroup();
            int result = closeout_runAR();
            int rc = result == 1 && isam_commitGroup() == 0 ? 0 : 3;
            CLISAM();
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        INTISAM(20, 120, 4);
        const std::string now = state();
        // Only two texts are allowed, and each covers both folders, so receivables closed with
        // ledger lines still open would fail here.
        ASSERT_TRUE(now == before || now == after) << now;
        if (!killed)
            finished = true;
        else
            ++crashes;
        CLISAM();
        // Both folders go back to the saved copy while ISAM is closed, so the next pass starts
        // from the same files and no open file refers to the ones deleted.
        for (int m : {1, 2}) {
            fs::remove_all(in.folder[m]);
            fs::copy(pristine / (m == 1 ? "gl" : "ar"), in.folder[m], fs::copy_options::recursive);
        }
        INTISAM(20, 120, 4);
    }
    EXPECT_TRUE(finished);
    // A loop that ended on its first pass would have tested no kill, so a minimum number is
    // required.
    EXPECT_GE(crashes, 8);
}

// The records are added out of order, and each is placed in the table at the number its id gives.
// Id 02 is absent and leaves a gap that is not marked present, while 16 lies past the end and does
// not raise the highest number above 3.
TEST_F(SubledgerEngineTest, MethodsOfPaymentByTheirId) {
    add(4, "invmop", {{MOP_ID, "03"}, {MOP_NAME, "Visa"}, {MOP_GL_ACCOUNT, "1010000"}, {MOP_BANK_DEPOSIT, "Y"}, {MOP_TERMINAL, "T1"}});
    add(4, "invmop", {{MOP_ID, "01"}, {MOP_NAME, "Cash"}, {MOP_GL_ACCOUNT, "1000000"}, {MOP_SYSTEM, "S"}});
    add(4, "invmop", {{MOP_ID, "16"}, {MOP_NAME, "Beyond the table"}});
    InvMopTable table;
    ASSERT_TRUE(invmop_loadTable(in.folder[4].string(), "01", table));
    EXPECT_EQ(table.highest, 3);
    EXPECT_TRUE(table.anyTerminal);
    EXPECT_EQ(table.methods[1].name, "Cash");
    EXPECT_EQ(table.methods[1].system, 'S');
    EXPECT_FALSE(table.methods[2].present);
    EXPECT_EQ(table.methods[3].glAccount, "1010000");
    EXPECT_EQ(table.methods[3].bankDeposit, 'Y');
    EXPECT_EQ(table.methods[3].terminal, "T1");
    // A file of another record length.
    const std::string data = (in.folder[4] / "invmop.02").string();
    // The second client gets a file with records of 80 bytes where 78 are expected, and the load
    // must end the program with code 1 instead of reading it.
    ASSERT_EQ(CREDAT(90, data.c_str(), 80, 0, ISAM_SHARED), 0);
    CLSFIL(90, 0);
    EXPECT_EXIT(invmop_loadTable(in.folder[4].string(), "02", table), ::testing::ExitedWithCode(1),
                "INVMOP Header record Size is Incorrect \\(80\\)\\(78\\)\n\nCall Tessaly Data");
}

} // namespace
