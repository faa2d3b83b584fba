/*
 * Gives each test a temporary folder holding a small payroll client, "01", with two employees
 * filled in for an ROE, and makes that folder the working directory. The helpers change the
 * client's files through the programs' own record routines; each one starts the ISAM layer, does
 * its work and shuts it down again, so they are called one after another and not while a test
 * holds files open. TearDown undoes what is process-wide: environment variables, session, program
 * folder and working directory.
 */
#pragma once
// A fixture client for the ROE program: the sample employees with the particulars an ROE
// needs, their year-to-date EI fields and EI-period records, on either road.

#include "datapath.h"
#include "datetext.h"
#include "eiperiodfile.h"
#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "handover.h"
#include "payrollfixture.h"
#include "payytd.h"
#include "process.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "text.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Binary mode keeps carriage returns and form feeds for exact comparison. A file that cannot be
// opened reads as an empty string.
inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A date moved by days, in the decade-letter form.
inline std::string shifted(const std::string& date, int days) {
    // date_addDays changes the buffer in place, so the caller's date is copied first; negative
    // days go back.
    char buffer[16];
    text_copyBounded(buffer, date.c_str(), sizeof buffer);
    date_addDays(buffer, days);
    return buffer;
}

// Runs xmllint on the file against the ROE Web schema read in place; the output and exit code.
inline bool roeSchemaFolderMissing() {
    return referenceFolder().empty() ||
           !fs::exists(referenceFolder() / "schemas" / "roe" / "PayrollExtractXmlV2.xsd");
}
inline std::string validateRoeXml(const fs::path& file, int* status) {
    const fs::path schema = referenceFolder() / "schemas" / "roe" / "PayrollExtractXmlV2.xsd";
    // The 2>&1 brings xmllint's complaints into the returned text, so a failing test can show
    // them.
    return test_commandOutput("xmllint --noout --nonet --schema '" + schema.string() + "' '" + file.string() + "' 2>&1",
                  status);
}

class LeaverformClient : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept before the change, so TearDown can leave the temporary folder before tmp is
        // destroyed.
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        fs::create_directories(win);
        test_installResourcePictures(tmp.path());
        payrollFixture_createClient(pay, "01");
        // Adams weekly with a full address and SIN; Brown bi-weekly without an initial.
        setEmployee("00001", {{2, "12 Elm Street"},
                              {4, "K2P 1L4"},
                              {5, "613-555-0100"},
                              {6, "130 692 544"},
                              {8, "52"},
                              {106, "Q"},
                              {108, "Machinist"}});
        setEmployee("00002", {{2, "4 Oak Lane"}, {4, "K1S 5B6"}, {6, "987-654-321"}, {8, "26"}});
    }
    void TearDown() override {
        // Runs first, while the client's files and the session are still there for a derived
        // fixture to close its dialog.
        dialogDone();
        test_clearHandOver();
        // The environment outlives a test within the process, so leftovers would reach the next
        // one.
        for (const char* name : {"QORTEST_CHILD", "QORTEST_RECORD", "QORSESSIONSTATE", "QORREMOTEQ"})
            unsetenv(name);
        proc_setProgramFolder("");
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    virtual void dialogDone() {}

    // Writes master fields of an existing employee through the procedural path.
    void setEmployee(const std::string& number, const std::map<int, std::string>& fields) {
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        paymast_openOrCreate();
        // The key lookup gives the record's address, above 0 when found; it is set on the record
        // before the fields are unpacked from it. A failed ASSERT ends this helper only, not the
        // calling test.
        const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, number.c_str());
        ASSERT_GT(at, 0) << number;
        paymast_record().address = at;
        paymast_unpackFields(0);
        // Only the fields in the map change, the others keep what was just read. Values are padded
        // with blanks on the right to the field's width.
        for (const auto& [field, value] : fields)
            std::snprintf(paymast_field(field), 127, "%-*s", paymast_record().width(field), value.c_str());
        paymast_saveRecord(0);
        paymast_close();
        CLISAM();
        db_forgetSetUp();
    }
    std::string masterField(const std::string& number, int field) {
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        paymast_openOrCreate();
        const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, number.c_str());
        paymast_record().address = at;
        paymast_unpackFields(1);
        // Copied into a string before the file is closed; an unknown employee gives an empty one.
        std::string value = at > 0 ? paymast_field(field) : "";
        paymast_close();
        CLISAM();
        db_forgetSetUp();
        return value;
    }
    // Year-to-date EI fields: wages of periods 1 to 28 and hours of 1 to 54, as dollars and hours.
    void setYtdEi(const std::string& number, double wages, double hours) {
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        payytd_openOrCreate();
        const long at = EQLKEY(PAYYTD_KEY, number.c_str());
        ASSERT_GT(at, 0) << number;
        payytd_record().address = at;
        payytd_unpackFields(0);
        // Stored in hundredths without a point, and rising by a dollar each period so a test can
        // tell periods apart: wages of 600 store "60000" for period 1 and "60200" for period 3.
        // The hours are the same throughout.
        for (int i = 0; i < 28; ++i)
            std::snprintf(payytd_field(YTD_EI_PERIOD_1 + i), 20, "%.0f", (wages + i) * 100);
        for (int i = 0; i < 54; ++i)
            std::snprintf(payytd_field(YTD_EI_HOURS_1 + i), 20, "%.0f", hours * 100);
        payytd_saveRecord(0);
        CLSFIL(PAYYTD_FILE, 0);
        CLSFIL(PAYYTD_KEY, 0);
        CLISAM();
        db_forgetSetUp();
    }
    // EI-period records every `days` days back from the last date, wages 500 + the period's number.
    void addWeeks(const std::string& number, const std::string& last, int count, int days,
                  double hours = 40) {
        INTISAM(8, 8, 4);
        CEiPeriodFile ei;
        ASSERT_TRUE(ei.OpenFiles(pay.c_str(), "01"));
        std::string date = last;
        // The newest record comes first: n = 1 has the last date and wages of 501, n = 2 lies
        // `days` earlier with 502.
        for (int n = 1; n <= count; ++n) {
            ei.AddWeek(number.c_str(), date.c_str(), date.c_str(), hours, 500 + n);
            date = shifted(date, -days);
        }
        ei.CloseFiles();
        CLISAM();
    }
    void removeYtd(const std::string& number) {
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        payytd_openOrCreate();
        const long at = EQLKEY(PAYYTD_KEY, number.c_str());
        ASSERT_GT(at, 0);
        // payytd_deleteRecord takes no argument, so the record to delete is made the current one
        // first.
        payytd_record().address = at;
        payytd_unpackFields(0);
        payytd_deleteRecord();
        CLSFIL(PAYYTD_FILE, 0);
        CLSFIL(PAYYTD_KEY, 0);
        CLISAM();
        db_forgetSetUp();
    }

    void environment(Road road) {
        setenv("QORUSERID", "7", 1);
        // On this road only the pay folder is handed over; the other also needs a gl folder,
        // created here.
        if (road == Road::PayAlone) {
            test_handOverPayAlone(pay);
            return;
        }
        const fs::path gl = tmp.path() / "gl";
        fs::create_directories(gl);
        test_handOverSuite(tmp.path(), win, {{"pay", pay}, {"gl", gl}});
    }

    // Must stay declared before pay and win, whose initialisers call tmp.path().
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path win = tmp.path() / "win";
    fs::path old;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
};
