/*
 * Checks that a table name becomes a full path from the folder and client given to MKN_SETUP, or
 * from the session's values before that call, and that db_openFile ends the process with a message
 * when set-up or file is missing.
 */
#include "datapath.h"
#include "sessionenvironment.h"

#include <gtest/gtest.h>

TEST(DataPath, FileNames) {
    g_session.payPath = "/data/pay";
    g_session.payClient = "07";
    EXPECT_STREQ(db_makeFileName("paymast"), "/data/pay/paymast.07") << "before MKN_SETUP";
    struct Case {
        const char* dir;
        const char* client;
        const char* name;
        const char* out;
    };
    // A closing dot on the name or a closing slash on the folder is not doubled, and an empty
    // client adds no suffix.
    const Case cases[] = {
        {"/d", "01", "paytp.", "/d/paytp.01"},
        {"/d/", "01", "paymast", "/d/paymast.01"},
        {"/d\\", "01", "qorctl", "/d\\qorctl.01"},
        {"/d", "", "qor.ctl", "/d/qor.ctl"},
    };
    for (const auto& c : cases) {
        MKN_SETUP(c.dir, c.client);
        EXPECT_STREQ(db_makeFileName(c.name), c.out) << c.dir << " " << c.name;
    }
}

TEST(DataPath, OpenFileEndsTheProgramWithoutSetUpOrFile) {
    EXPECT_EXIT(db_openFile("paymast", 1, 3), ::testing::ExitedWithCode(1), "MKN_SETUP not run");
    MKN_SETUP("/no/such/folder", "01");
    EXPECT_EXIT(db_openFile("paymast", 1, 3), ::testing::ExitedWithCode(1),
                "Could not open file.*Error Code : 12.*Error File : /no/such/folder/paymast.01");
}
