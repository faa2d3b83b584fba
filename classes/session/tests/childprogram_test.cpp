/*
 * Exercises both ends of the reply file through which a child program answers its parent. The
 * parent's side makes a private file and later reads and removes it; the child's side arms itself
 * from QORPIPENAME, writes a length and the text, and exits. Both sides are also tried on symbolic
 * links, and the bytes are built by hand here, so the file format itself is pinned down.
 */
#include "childprogram.h"

#include "tempfolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the four length bytes with the lowest first, whatever the machine's own byte order: 6
// becomes 06 00 00 00.
std::string lengthBytes(std::uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

} // namespace

TEST(ChildReplyFile, ReadsOnlyLengthsThatFitTheFile) {
    TempFolder tmp;
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
    };
    // The limit is 65536 bytes of text: one more is refused although the file really holds that
    // many. Bytes beyond the stated length are ignored, but a length beyond the end of the file is
    // an error.
    const Case cases[] = {
        {"answer", lengthBytes(6) + "100234", true, "100234"},
        {"empty answer", lengthBytes(0), true, ""},
        {"longer file", lengthBytes(2) + "AB junk", true, "AB"},
        {"largest answer", lengthBytes(65536) + std::string(65536, 'x'), true, std::string(65536, 'x')},
        {"nothing written", "", false, ""},
        {"half a length", "\x02\x00", false, ""},
        {"short answer", lengthBytes(10) + "abc", false, ""},
        {"oversized length", lengthBytes(65537) + std::string(65537, 'x'), false, ""},
        {"negative length", lengthBytes(0xFFFFFFFFu) + "abc", false, ""},
    };
    for (const auto& c : cases) {
        tmp.write("reply", c.bytes);
        // The old text shows that a failed read empties the result instead of leaving it as it
        // was.
        std::string text = "stale";
        EXPECT_EQ(child_readReplyFile(tmp.file("reply"), text), c.ok) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        // The reader removes the file after a refused reply as well as after a good one.
        EXPECT_NE(access(tmp.file("reply").c_str(), F_OK), 0) << c.name << ": the file is removed";
    }
    std::string text;
    EXPECT_FALSE(child_readReplyFile(tmp.file("never-made"), text));

    tmp.write("target", lengthBytes(3) + "abc");
    // The target holds a well-formed reply, so only the link can be the reason for the refusal.
    ASSERT_EQ(symlink(tmp.file("target").c_str(), tmp.file("link").c_str()), 0);
    EXPECT_FALSE(child_readReplyFile(tmp.file("link"), text)) << "a link is never followed";
}

TEST(ChildReplyFile, MadePrivateInTheUsersFolder) {
    TempFolder tmp;
    setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
    std::string a = child_createReplyFile();
    std::string b = child_createReplyFile();
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    std::string prefix = tmp.file("qor/QORTMP") + std::to_string(getpid());
    EXPECT_EQ(a.substr(0, prefix.size()), prefix);
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    // The mask keeps the permission bits only, since st_mode also carries the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
}

TEST(ChildReplyFile, UniqueNames) {
    std::string pid = std::to_string(getpid());
    struct Case {
        const char* folder;
        std::string start;
    };
    // A null folder and an empty one both give a bare name, without a leading slash.
    const Case cases[] = {
        {nullptr, "QORTMP" + pid}, {"", "QORTMP" + pid}, {"tmpdata", "tmpdata/QORTMP" + pid}};
    for (const auto& c : cases) {
        std::string name = tmp_uniqueName(c.folder, "QORTMP");
        EXPECT_EQ(name.substr(0, c.start.size()), c.start) << name;
        EXPECT_GT(name.size(), c.start.size()) << "a random number follows";
        EXPECT_EQ(name.find_first_not_of("0123456789", c.start.size()), std::string::npos) << name;
    }
}

TEST(ChildReplyFile, ChildSideWritesLengthThenText) {
    TempFolder tmp;
    // EXPECT_EXIT runs the call in a process of its own, so its exit does not end the tests. This
    // check has to come before the first child_armModal below.
    EXPECT_EXIT(child_writeReply(), ::testing::ExitedWithCode(1), "Child close failed, no wininitchild\\?")
        << "never armed";

    setenv("QORPIPENAME", "NONE", 1);
    child_armModal();
    EXPECT_TRUE(child_isModal());
    child_writeReply(); // nothing wanted: returns
    EXPECT_NE(access("NONE", F_OK), 0);

    // Each case sets the variable first and arms afterwards, so that arming sees the new name.
    setenv("QORPIPENAME", tmp.file("reply").c_str(), 1);
    child_armModal();
    child_setReply("100234");
    EXPECT_EXIT(child_writeReply(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(tmp.read("reply"), lengthBytes(6) + "100234");

    tmp.write("target", "keep");
    ASSERT_EQ(symlink(tmp.file("target").c_str(), tmp.file("link").c_str()), 0);
    setenv("QORPIPENAME", tmp.file("link").c_str(), 1);
    child_armModal();
    // The exit code is 0 here too; only the untouched target shows that nothing was written
    // through the link.
    EXPECT_EXIT(child_writeReply(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(tmp.read("target"), "keep") << "a link in the reply file's place is not followed";
    unsetenv("QORPIPENAME");
}
