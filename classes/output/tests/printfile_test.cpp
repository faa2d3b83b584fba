/*
 * Checks that printfile_create opens a new file on each call, even for the same user, and hands
 * its path back through the last argument. It also covers the permissions, an unsuitable user name
 * and a folder that does not exist.
 */
#include "printfile.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

TEST(PrintFile, EachPrintGetsAFileOfItsOwn) {
    TempFolder folder;
    std::string first, second;
    FILE* a = printfile_create(folder.dir(), "clerk", &first);
    FILE* b = printfile_create(folder.dir(), "clerk", &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::fputs("STUB", a);
    std::fclose(a);
    std::fclose(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder.file("printtmp.clerk."), 0), 0u) << first;
    // Equal lengths show that the six X are replaced by as many other characters.
    EXPECT_EQ(first.size(), folder.file("printtmp.clerk.XXXXXX").size());
    EXPECT_EQ(folder.read(std::filesystem::path(first).filename().string()), "STUB");
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the file
    // must have 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "as open as the data folder's other files";

    // A user name that is no plain file name never reaches the path.
    std::string odd;
    FILE* c = printfile_create(folder.dir(), "../x", &odd);
    ASSERT_NE(c, nullptr);
    std::fclose(c);
    // dir() ends in a slash, so its parent_path is the folder itself, and the file must lie
    // directly in it.
    EXPECT_EQ(std::filesystem::path(odd).parent_path(), std::filesystem::path(folder.dir()).parent_path());

    std::string missing;
    EXPECT_EQ(printfile_create(folder.file("gone"), "clerk", &missing), nullptr);
    // After a failure the path still holds the unfilled pattern, so a caller can name it in a
    // message.
    EXPECT_EQ(missing, folder.file("gone") + "/printtmp.clerk.XXXXXX");
}
