/*
 * Builds a small payroll client in a temporary folder and points the process at it, so that
 * time-sheet code can run against real data files. The constructor changes to the folder, lays
 * down the base client, adds records through short-lived tables, then sets the environment
 * variables and the clock. The file layer is started and stopped around each batch of changes,
 * leaving it free for the program under test to start itself. The destructor undoes the
 * process-wide settings, so one client at a time can exist.
 */
#pragma once
// A client for the time-sheet tests: the payroll fixture's three employees and two more
// salaried ones, a terminated one, pay codes of every type, rates per pay code, and the session
// the menu hands a module, with the clock fixed on 15 January 2026.

#include "ctreedb.h"
#include "datetext.h"
#include "deductionfile.h"
#include "isam.h"
#include "paycodefile.h"
#include "paymast.h"
#include "payratem.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QImage>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace hourgridtest {

namespace fs = std::filesystem;

// One of the client's tables, opened under numbers of its own and closed at the end.
class Table : public CQOR_CtreeDB {
public:
    // The data file takes the given number and its keys take the numbers after it, so 600 with two
    // keys uses 600, 601 and 602. Callers space their numbers by ten to keep tables open together
    // from colliding. INTISAM must have run before.
    Table(int number, const char* stem, const FieldTable& layout, const std::string& dir)
        : m_key(number + 1) {
        SetFile(number, stem);
        SetFieldTable(&layout);
        for (int k = 1; k <= layout.keyCount; ++k)
            AddKey(number + k, &layout.keys[k], layout.keys[k].indexName);
        OpenFiles(dir.c_str(), "01");
    }
    ~Table() override { CloseFiles(); }
    // Fields are cleared first, so a new record carries nothing over from the one written before
    // it.
    void add(std::initializer_list<std::pair<int, std::string>> fields) {
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
    }
    // Changes fields of the record found by the first key.
    bool change(const std::string& key, std::initializer_list<std::pair<int, std::string>> fields) {
        if (FindKey(m_key, key.c_str()) == 0)
            return false;
        // The record is read before the fields are set, so those not named in the call keep their
        // stored values when it is written back.
        ReadRecord(1);
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        return WriteRecord(false);
    }

private:
    int m_key;
};

// tm_year counts from 1900, so 126 is 2026, and tm_mon counts from 0. The -1 lets mktime work out
// daylight saving for the local zone, which keeps the hour at 10 local time.
inline time_t fixedNow() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A file that cannot be opened reads as an empty string, so a test cannot tell a missing file from
// an empty one by this result.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HourgridClient {
public:
    HourgridClient() {
        old_ = fs::current_path();
        // The pictures below are saved under relative names, so the change of folder has to come
        // before them.
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        // The work folder's pictures of the search and calendar buttons.
        fs::create_directories(tmp.path() / "resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(name, "BMP");
        payrollFixture_createClient(pay, "01");
        // The tables live in an inner block so that their destructors close the files before
        // CLISAM shuts the file layer down.
        INTISAM(20, 20, 4);
        {
            Table employees(600, "paymast", kEmployeeMasterRecord, dir());
            // The text after the slash gives the rate parsing something to cut off: this regular
            // rate has to come out as 12.50.
            employees.change("00001", {{9, "12.50/hr"}, {10, "18.75"}});
            employees.add(
                {{EMP_NUMBER, "00004"}, {EMP_NAME, "Dubois, Dana"}, {14, "S"}, {8, "12"}, {9, "3000.00"}});
            employees.add(
                {{EMP_NUMBER, "00005"}, {EMP_NAME, "Evans, Eric"}, {14, "S"}, {8, "26"}, {9, "1500.00"}});
            employees.add(
                {{EMP_NUMBER, "00009"}, {EMP_NAME, "Zed, Tom"}, {14, "S"}, {8, "26"}, {19, "0105C6"}});
            Table codes(610, "paypaycode", kPayCodeRecord, dir());
            const char* added[][3] = {{"04", "Salary", "S"},
                                      {"05", "Stat Hours", "B"},
                                      {"06", "Vacation", " "},
                                      {"07", "Car Allowance", "S"}};
            for (auto& row : added)
                codes.add({{PC_ID, row[0]},
                           {PC_NAME, row[1]},
                           {PC_HOURS_FLAG, "Y"},
                           {PC_WAGES_FLAG, "Y"},
                           {PC_TYPE, row[2]}});
            Table rates(620, "payratem", kPayRateRecord, dir());
            // Employee 00002 has a rate for both S codes, 4 and 7, while 00004 and 00005 have one
            // for code 4 alone. A pass over the salary codes therefore meets both a found and a
            // missing rate.
            const char* rate[][3] = {{"00002", " 4", "2000.00"},
                                     {"00002", " 7", "150.00"},
                                     {"00004", " 4", "3000.00"},
                                     {"00005", " 4", "1500.00"},
                                     {"00009", " 4", "900.00"}};
            for (auto& row : rate)
                rates.add({{RATE_EMPLOYEE, row[0]}, {RATE_PAY_CODE, row[1]}, {RATE_AMOUNT, row[2]}});
        }
        CLISAM();
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", dir().c_str(), 1);
        setenv("QORLINENO", "0", 1);
        date_setNow(fixedNow());
    }
    // The environment, the clock and the session outlive the object, so they are reset here or the
    // next test in the process would inherit them.
    ~HourgridClient() {
        date_setNow(0);
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORLINENO"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        // Members are destroyed after this body, so the process has left the temporary folder by
        // the time tmp goes.
        fs::current_path(old_);
    }
    std::string dir() const { return pay.string() + "/"; }
    // Changes the client's files between runs of the program.
    void changePayCode(const std::string& id, const std::string& type) {
        // Call this only while the program has its files closed, because it starts and stops the
        // same file layer that timesheet_openFiles uses.
        INTISAM(20, 20, 4);
        {
            Table codes(610, "paypaycode", kPayCodeRecord, dir());
            codes.change(id, {{PC_TYPE, type}});
        }
        CLISAM();
    }
    void changeEmployee(const std::string& number,
                        std::initializer_list<std::pair<int, std::string>> fields) {
        INTISAM(20, 20, 4);
        {
            Table employees(600, "paymast", kEmployeeMasterRecord, dir());
            employees.change(number, fields);
        }
        CLISAM();
    }
    std::string payTransactions() const { return readFile(pay / "paytp.01"); }

    TempFolder tmp;
    // Initialised from tmp, so it must stay declared after it.
    fs::path pay = tmp.path() / "pay";
    ScriptedMessages messages;

private:
    fs::path old_;
};

} // namespace hourgridtest
