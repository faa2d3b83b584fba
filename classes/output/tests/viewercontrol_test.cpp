/*
 * Checks the viewer's control file and print file on a real file system: their names, contents and
 * modes, and the cases where they must not be made. The fixture works inside a temporary folder
 * because the private folder's path is relative, and user id 12 gives the files their ".12"
 * ending.
 */
#include "viewercontrol.h"

#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ViewerControl : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        g_session.user = "jdoe";
        g_session.userId = 12;
        g_session.userTempFolder = "tmpdata/jdoe";
    }
    void TearDown() override {
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // Uses symlink_status, so a link would be reported with its own mode and not its target's.
    static fs::perms mode(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }
    TempFolder tmp;
    fs::path old;
};

TEST_F(ViewerControl, WritesTheKeysAnewInThePrivateFolder) {
    ASSERT_TRUE(viewer_writeControlFile({{"AUTOPRINT", "1"}, {"TITLE", "Old"}}));
    // The second call must leave nothing of the first, so AUTOPRINT has to be gone.
    ASSERT_TRUE(viewer_writeControlFile({{"TITLE", "Record of Employment"}}));
    std::ifstream in("tmpdata/jdoe/pagepeek.12");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<TITLE>Record of Employment</TITLE>\n");
    EXPECT_EQ(mode("tmpdata/jdoe/pagepeek.12"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode("tmpdata/jdoe"), fs::perms::owner_all);
    std::string path;
    FILE* print = viewer_createPrintFile(path);
    ASSERT_NE(print, nullptr);
    std::fclose(print);
    EXPECT_EQ(path, "tmpdata/jdoe/printtmp.12");
    EXPECT_EQ(mode(path), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ViewerControl, RefusesAFolderOthersCanReachOrALink) {
    fs::create_directories("tmpdata/jdoe");
    ::chmod("tmpdata/jdoe", 0755);
    EXPECT_FALSE(viewer_writeControlFile({{"AUTOPRINT", "1"}}));
    EXPECT_FALSE(fs::exists("tmpdata/jdoe/pagepeek.12"));
    fs::remove("tmpdata/jdoe");
    // The target has mode 0700, so the refusal below comes from the link and not from the
    // permissions.
    fs::create_directories("elsewhere");
    ::chmod("elsewhere", 0700);
    fs::create_directory_symlink(tmp.path() / "elsewhere", "tmpdata/jdoe");
    std::string path;
    EXPECT_EQ(viewer_createPrintFile(path), nullptr);
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    // A link planted at the file's name is not followed.
    fs::remove("tmpdata/jdoe");
    fs::create_directories("tmpdata/jdoe");
    ::chmod("tmpdata/jdoe", 0700);
    // The target does not exist yet: a write that followed the link would create it, which the
    // last check would notice.
    fs::create_symlink(tmp.path() / "elsewhere" / "victim", "tmpdata/jdoe/pagepeek.12");
    EXPECT_FALSE(viewer_writeControlFile({{"AUTOPRINT", "1"}}));
    EXPECT_FALSE(fs::exists(tmp.path() / "elsewhere" / "victim"));
}

} // namespace
