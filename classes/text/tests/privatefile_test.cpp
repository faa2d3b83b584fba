// The user's private folder and the files written to it: what another user planted (a link, a
// file of theirs, a folder of theirs) is refused and nothing is written through it.
#include "privatefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Another user's id: tests run as root, which may hand files to anyone.
constexpr uid_t kOther = 65534;

// A file that can't be opened reads as an empty string, so comparing "victim" with its text also
// fails when the file has vanished.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unnamed stream is closed at the end of the statement, so the bytes are written before the
// next step looks at the file.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test runs inside a temporary folder of its own, made the working directory, so relative
// names such as "tmpdata" land there and no test sees another's files.
class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/qor-private-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        previous = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted. remove_all removes the planted links
        // themselves and does not follow them.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    // Only root may give a file to another user, so the cases with a foreign owner depend on this.
    bool asRoot() const { return geteuid() == 0; }

    std::string root;
    fs::path previous;
};

// First the good case, where one call makes both "tmpdata" and the folder within it, then four
// planted entries that must each be refused with their own reason.
TEST_F(PrivateFiles, TheFolderIsMadeClosedAndOnlyARealFolderOfTheUserServes) {
    std::string error;
    ASSERT_TRUE(private_folderReady("tmpdata/clerk", &error)) << error;
    struct stat st {};
    ASSERT_EQ(lstat("tmpdata/clerk", &st), 0);
    // The mask 07777 takes in the setuid, setgid and sticky bits as well, so the mode must be
    // exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat("tmpdata", &st), 0);
    EXPECT_TRUE(st.st_mode & S_ISVTX) << "no user replaces another's entries";

    // A real folder for the link to reach. The link's target is relative to "tmpdata", where the
    // link lies, hence the "../", and so the refusal is due to the link and not to a missing
    // target.
    fs::create_directories("elsewhere/open");
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"tmpdata/linked", [] { fs::create_directory_symlink("../elsewhere/open", "tmpdata/linked"); },
         "is not a folder"},
        {"tmpdata/file", [] { writeText("tmpdata/file", "x"); }, "is not a folder"},
        {"tmpdata/open",
         [] {
             fs::create_directory("tmpdata/open");
             // The mode is set by chmod because the one given at creation depends on the umask.
             chmod("tmpdata/open", 0755);
         },
         "is open to other users"},
        {"tmpdata/theirs",
         [] {
             fs::create_directory("tmpdata/theirs");
             // Mode 0700 rules out "is open to other users", which leaves the owner as the only
             // thing wrong.
             chmod("tmpdata/theirs", 0700);
             EXPECT_EQ(chown("tmpdata/theirs", kOther, kOther), 0);
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        // The case is recognised by its reason text, so a new wording in the table must be
        // repeated here or the case will run, and fail, for ordinary users.
        if (std::string(c.reason) == "belongs to another user" && !asRoot())
            continue;
        c.plant();
        EXPECT_FALSE(private_folderReady(c.name, &error)) << c.name;
        // The same string serves every call, so each refusal has to replace the reason left by the
        // one before.
        EXPECT_EQ(error, std::string(c.name) + " " + c.reason);
    }
}

// Runs three writers over five starting states in two folders, 30 writes as root and 24 otherwise.
// A refused write must leave the planted entry as it was, and an accepted one must end as a
// regular file of the user with mode 0600.
TEST_F(PrivateFiles, AFileIsWrittenNewAndNeverThroughWhatWasPlanted) {
    ASSERT_TRUE(private_folderReady("tmpdata/clerk"));
    writeText("victim", "untouched");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant; // at the path
        bool refused;
    };
    // The link targets are absolute, so the same link works from both folders. "made" does not
    // exist: an open that followed the link would create it, which the loop checks for.
    const Case cases[] = {
        {"nothing there", [](const std::string&) {}, false},
        {"an old file of the user",
         [](const std::string& p) {
             writeText(p, "old");
             // The old file starts at 0644, so finding 0600 afterwards proves that its mode was
             // not carried over.
             chmod(p.c_str(), 0644);
         },
         false},
        {"a link to another file", [this](const std::string& p) { fs::create_symlink(root + "/victim", p); },
         true},
        {"a link to nothing", [this](const std::string& p) { fs::create_symlink(root + "/made", p); }, true},
        {"another user's file",
         [](const std::string& p) {
             writeText(p, "theirs");
             EXPECT_EQ(chown(p.c_str(), kOther, kOther), 0);
         },
         true},
    };
    struct Writer {
        const char* name;
        std::function<bool(const std::string&)> write;
    };
    writeText("source", "copied");
    const Writer writers[] = {
        {"create",
         [](const std::string& p) {
             const int fd = private_createFile(p, 0600);
             if (fd < 0)
                 return false;
             const bool ok = write(fd, "written", 7) == 7;
             // close stands on the left of the && so that the descriptor is closed even after a
             // short write.
             return close(fd) == 0 && ok;
         }},
        {"write", [](const std::string& p) { return private_writeFile(p, "written", 0600); }},
        {"copy", [](const std::string& p) { return private_copyFile("source", p, 0600); }},
    };
    // Counts on through all the loops, so each write gets a path nobody has used and nothing is
    // left over from an earlier case.
    int n = 0;
    for (const Writer& w : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            if (std::string(c.what) == "another user's file" && !asRoot())
                continue;
            // The shared folder and the private one alike.
            for (const std::string folder : {"tmpdata", "tmpdata/clerk"}) {
                const std::string path = folder + "/file." + std::to_string(++n);
                c.plant(path);
                // With nothing planted lstat fails and this stays zeroed, which does no harm
                // because it is read for refused cases only.
                struct stat before {};
                lstat(path.c_str(), &before);
                EXPECT_EQ(w.write(path), !c.refused) << path;
                EXPECT_EQ(readText("victim"), "untouched");
                EXPECT_FALSE(fs::exists(root + "/made")) << "nothing made through the link";
                struct stat after {};
                ASSERT_EQ(lstat(path.c_str(), &after), 0);
                if (c.refused) {
                    // The same inode number shows that the entry was not deleted and made anew
                    // under its old name.
                    EXPECT_EQ(after.st_ino, before.st_ino) << "what was planted stays";
                    EXPECT_EQ(after.st_mode, before.st_mode);
                } else {
                    EXPECT_TRUE(S_ISREG(after.st_mode));
                    EXPECT_EQ(after.st_mode & 0777, 0600u);
                    EXPECT_EQ(after.st_uid, geteuid());
                    EXPECT_EQ(readText(path), std::string(w.name) == "copy" ? "copied" : "written");
                }
            }
        }
    }
    for (const auto& entry : fs::directory_iterator("tmpdata/clerk"))
        EXPECT_EQ(entry.path().filename().string().find(".XXXX"), std::string::npos);
}

TEST_F(PrivateFiles, OnlyTheUsersOwnFileIsRead) {
    writeText("mine", "settings");
    writeText("victim", "secret");
    fs::create_symlink(root + "/victim", "linked");
    writeText("theirs", "planted");
    // From here on this flag hides the fixture's string of the same name, so the link above has to
    // be made first.
    const bool root = asRoot();
    if (root) {
        ASSERT_EQ(chown("theirs", kOther, kOther), 0);
    }
    // The successful read leaves "settings" in here, so finding it empty after a refusal proves
    // that a failed read clears the caller's string.
    std::string bytes;
    EXPECT_TRUE(private_readOwn("mine", bytes));
    EXPECT_EQ(bytes, "settings");
    EXPECT_FALSE(private_readOwn("linked", bytes));
    EXPECT_TRUE(bytes.empty());
    if (root) {
        EXPECT_FALSE(private_readOwn("theirs", bytes));
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_FALSE(private_readOwn("missing", bytes));
}

} // namespace
