// The Documents button's icon against a real MariaDB server started by the test fixture.
#include "staffbookfixture.h"
#include "testmariadb.h"

#include <mysql.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

class StaffbookDocuments : public Staffbook {
protected:
    void SetUp() override {
        Staffbook::SetUp();
        auto found = testMariadb();
        if (!found)
            GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
        server = *found;
        database = "qt_staffbook_" + std::to_string(getpid());
        // "localhost" reaches the server through the client library's default socket.
        setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
        admin = mysql_init(nullptr);
        ASSERT_NE(mysql_real_connect(admin, "localhost", server.user.c_str(), server.password.c_str(), nullptr, 0,
                                     server.socket.c_str(), 0),
                  nullptr)
            << mysql_error(admin);
        run("CREATE DATABASE `" + database + "`");
        run("USE `" + database + "`");
        run("CREATE TABLE PAY_DocumentsTags_01 (DocType VARCHAR(20), DocKey VARCHAR(40), Status CHAR(1),"
            " CtreeDRN INT) CHARACTER SET latin1");
        run("INSERT INTO PAY_DocumentsTags_01 VALUES ('EMPLOYEE','1','A',1), ('EMPLOYEE','1','',2),"
            " ('EMPLOYEE','1','D',3), ('EMPLOYEE','3','D',4)");
    }
    void TearDown() override {
        dialog.reset();
        if (admin) {
            run("DROP DATABASE IF EXISTS `" + database + "`");
            mysql_close(admin);
        }
        unsetenv("MYSQL_UNIX_PORT");
        Staffbook::TearDown();
    }
    void run(const std::string& statement) {
        ASSERT_EQ(mysql_query(admin, statement.c_str()), 0) << statement << ": " << mysql_error(admin);
    }
    // The suite's road with the document storage on and the mirror's settings in the base folder.
    CEmployeesDlg& startWithDocuments() {
        // Without code 5 an employee opens for viewing, where the icon is refreshed.
        test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111011111111111");
        environment(Road::Suite);
        const fs::path inv = tmp.path() / "inv";
        fs::create_directories(inv);
        tmp.write("inv/invsetup.inf", "INVDOCUMENTS 01\n");
        std::ifstream in(tmp.file("qor.ctl"));
        std::string ctl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ctl.replace(ctl.find("server=127.0.0.1"), 16, "server=localhost");
        tmp.write("qor.ctl", ctl + "inv=" + inv.string() + "\n");
        setenv("QORINVCL", "01", 1);
        fs::create_directories(win / "rowmirror");
        tmp.write("win/rowmirror/sqlserver.ctl",
                  "localhost\n" + server.user + "\n" + server.password + "\n" + database + "\n");
        fs::permissions(win / "rowmirror/sqlserver.ctl", fs::perms::owner_read | fs::perms::owner_write);
        dialog = std::make_unique<CEmployeesDlg>();
        dialog->show();
        return *dialog;
    }

    TestMariadb server;
    std::string database;
    MYSQL* admin = nullptr;
};

TEST_F(StaffbookDocuments, LiveTagsOfTheEmployeeShowTheMailIcon) {
    CEmployeesDlg& d = startWithDocuments();
    // Two live tags and a deleted one for Adams; only a deleted one for Brown.
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    EXPECT_EQ(d.documentsIcon(), 1);
    d.OnCancel();
    ASSERT_EQ(d.OnEmployeeIdEnter("3"), 0);
    EXPECT_EQ(d.documentsIcon(), 0);
}

} // namespace
