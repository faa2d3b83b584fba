/*
 * Runs the archive, restore, duplicate and delete operations against a throwaway data folder and
 * judges them by the bytes, names and messages they leave behind. The fixture fills client 03 and
 * points the library at the folder; the tests then pack that client, extract into other numbers
 * and compare snapshots of the tree. Archives with contents that tools do not write come from a
 * small hand-made ZIP writer, while unzip, zipinfo, python3 and zip serve as independent readers
 * and writers. Messages and answers pass through a scripted window whose record accumulates until
 * cleared, so a test clears it before counting messages.
 */
#include "clientarchive.h"
#include "clientlock.h"
#include "datapath.h"
#include "isam.h"
#include "payname.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its bytes, by relative name.
std::map<std::string, std::string> snapshot(const TempFolder& f) {
    // Folders are recorded under a fixed marker, so an empty folder that appears or vanishes also
    // makes two snapshots differ. The map sorts names by byte value, capitals before small
    // letters, and the expected lists in the tests below rely on that order.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(f.path())) {
        std::string name = fs::relative(e.path(), f.path()).string();
        out[name] = e.is_regular_file() ? f.read(name) : std::string("<folder>");
    }
    return out;
}

// The command's error output is merged into the returned text, so a failed expectation can print
// it. The status is the exit code, or -1 when the pipe could not be opened or the shell did not
// exit normally.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    int rc = p ? pclose(p) : -1;
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Reads little-endian: the bytes 17 0B give 0x0B17. The casts to unsigned char keep a byte of 0x80
// or more from being sign-extended over the other half. The caller must ensure that both bytes lie
// within the string.
uint16_t get16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Low half first: the bytes 50 4B 03 04 give 0x4B50 and 0x0403, hence 0x04034B50. The upper half
// is widened before the shift so that a value of 0x8000 or more does not run into the sign bit of
// an int.
uint32_t get32(const std::string& b, size_t at) {
    return get16(b, at) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}

// A stored-entry ZIP written byte by byte, for names and attributes no tool would write.
struct RawEntry {
    // Written to the archive byte for byte, so it may hold "..", backslashes or a NUL.
    std::string name;
    std::string data;
    uint16_t madeBy = 0x0317; // Unix, 2.3
    // Unix file type and permissions in octal: 0100644 is a plain file, 0120777 a symbolic link,
    // 0104755 a set-uid program.
    uint32_t mode = 0100644;
    // Flips the lowest bit of the stored CRC in both headers; the headers still agree with each
    // other but not with the data.
    bool badCrc = false;
};
// Builds the archive in one pass: each entry's local header, name and data go to the output while
// its central record collects in a second string, which is appended afterwards and followed by the
// end record. Entries are stored uncompressed, so both size fields hold the same number.
std::string rawZip(const std::vector<RawEntry>& entries) {
    auto p16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    auto p32 = [&](std::string& s, uint32_t v) {
        p16(s, static_cast<uint16_t>(v & 0xFFFF));
        p16(s, static_cast<uint16_t>(v >> 16));
    };
    std::string out, central;
    for (const RawEntry& e : entries) {
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        if (e.badCrc)
            crc ^= 1;
        // Must be taken before the local header is appended, because the central record points to
        // the header's first byte. With "payname.03" and "Name\n" as first entry, the second one
        // starts at 30 + 10 + 5 = 45.
        uint32_t offset = static_cast<uint32_t>(out.size());
        p32(out, 0x04034b50);
        p16(out, 10);
        p16(out, 0);
        p16(out, 0);
        p16(out, 0);
        // DOS date of 1 January 1980: year 0, month 1, day 1 pack into 0x21. A plain zero would
        // mean month 0 and day 0.
        p16(out, 0x21);
        p32(out, crc);
        p32(out, static_cast<uint32_t>(e.data.size()));
        p32(out, static_cast<uint32_t>(e.data.size()));
        p16(out, static_cast<uint16_t>(e.name.size()));
        p16(out, 0);
        out += e.name + e.data;
        p32(central, 0x02014b50);
        p16(central, e.madeBy);
        p16(central, 10);
        p16(central, 0);
        p16(central, 0);
        p16(central, 0);
        p16(central, 0x21);
        p32(central, crc);
        p32(central, static_cast<uint32_t>(e.data.size()));
        p32(central, static_cast<uint32_t>(e.data.size()));
        p16(central, static_cast<uint16_t>(e.name.size()));
        // Extra field length, comment length, disk number and internal attributes, all zero; the
        // name therefore ends the record.
        p16(central, 0);
        p16(central, 0);
        p16(central, 0);
        p16(central, 0);
        // The Unix mode occupies the upper half of the external attributes: 0100644 is 0x81A4 and
        // becomes 0x81A40000. This is how an entry declares itself a link or set-uid.
        p32(central, e.mode << 16);
        p32(central, offset);
        central += e.name;
    }
    // The end record needs the place where the central directory begins, so the size is read
    // before the directory is appended.
    uint32_t start = static_cast<uint32_t>(out.size());
    out += central;
    p32(out, 0x06054b50);
    p16(out, 0);
    p16(out, 0);
    p16(out, static_cast<uint16_t>(entries.size()));
    p16(out, static_cast<uint16_t>(entries.size()));
    p32(out, static_cast<uint32_t>(central.size()));
    p32(out, start);
    p16(out, 0);
    return out;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put back the global session, which the next lines change and
        // which would otherwise carry over into later tests.
        saved = g_session;
        g_session.payAlone = 0;
        g_session.winBasePath = folder.path().string();
        payrollFixture_createClient(folder.path(), "03");
        fs::create_directories(folder.path() / "PAYSTUBS.03");
        fs::create_directories(folder.path() / "PAYT4s.03");
        // The file name itself contains ".03". A rename that touched more than the end of the
        // first path component would turn it into stub.081.pdf, which the round trip would notice.
        folder.write("PAYSTUBS.03/stub.031.pdf", "%PDF-1.4 stub of cheque 031\n");
        folder.write("PAYT4s.03/t4-2025.pdf", "%PDF-1.4 slips\n");
        // The archive functions take client numbers but no folder, so this call is what directs
        // them to the temporary one.
        MKN_SETUP(folder.dir().c_str(), "03");
    }
    void TearDown() override {
        CLISAM();
        db_forgetSetUp();
        g_session = saved;
    }
    std::string archive(const std::string& client = "03") { return archive_tempPath(client); }
    TempFolder folder;
    ScriptedMessages messages;
    SessionEnvironment saved;
};

TEST_F(ArchiveTest, ArchiveHasTheExactHeaders) {
    // Both rounds write the same temporary path, so the second also shows that an existing archive
    // is replaced by one with the folders in it.
    for (bool documents : {false, true}) {
        SCOPED_TRACE(documents);
        messages.clear();
        ASSERT_EQ(archive_create("03", documents), 1);
        EXPECT_TRUE(messages.texts().empty());
        int status = -1;
        std::string test = run("unzip -t " + archive(), &status);
        EXPECT_EQ(status, 0) << test;
        std::string info = run("zipinfo -v " + archive());
        EXPECT_NE(info.find("compression method:                             deflated"), std::string::npos)
            << info;
        EXPECT_NE(info.find("minimum software version required to extract:   2.0"), std::string::npos);
        EXPECT_NE(info.find("version of encoding software:                   2.3"), std::string::npos);
        // No entry may use a data descriptor; sizes and CRC must stand in the local header itself,
        // as the byte checks below confirm.
        EXPECT_EQ(info.find("extended local header:                          yes"), std::string::npos);
        std::string py = run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                             "print(z.testzip()); print('\\n'.join(z.namelist()))\" " +
                             archive());
        EXPECT_EQ(py.substr(0, 5), "None\n") << py;
        EXPECT_NE(py.find("paymast.03\n"), std::string::npos);
        EXPECT_NE(py.find("payname.03\n"), std::string::npos);
        // Comparing with the flag tests both directions in one line: the folder must be listed
        // when documents were asked for and absent when they were not.
        EXPECT_EQ(py.find("PAYSTUBS.03/\n") != std::string::npos, documents);
        EXPECT_EQ(py.find("PAYSTUBS.03/stub.031.pdf") != std::string::npos, documents);
        EXPECT_EQ(py.find("qorclient"), std::string::npos);
        EXPECT_EQ(py.find(".lck"), std::string::npos);

        // The bytes themselves: every local header and central record.
        std::string bytes = folder.read(fs::path(archive()).filename().string());
        // Searched from the back, since the end record closes the file and the same four bytes
        // could occur by chance in compressed data.
        size_t eocd = bytes.rfind(std::string("PK\x05\x06", 4));
        ASSERT_NE(eocd, std::string::npos);
        // Offset 16 of the end record holds the start of the central directory, offset 10 the
        // total number of entries.
        size_t at = get32(bytes, eocd + 16);
        int entries = get16(bytes, eocd + 10);
        for (int i = 0; i < entries; ++i) {
            ASSERT_EQ(get32(bytes, at), 0x02014b50u);
            // The low byte 0x17 is 23, the encoding version 2.3 that zipinfo printed above.
            EXPECT_EQ(get16(bytes, at + 4), 0x0B17);
            EXPECT_EQ(get16(bytes, at + 6), 20);
            EXPECT_EQ(get16(bytes, at + 8), 0);
            uint16_t nameLength = get16(bytes, at + 28), extraLength = get16(bytes, at + 30);
            std::string name = bytes.substr(at + 46, nameLength);
            // A folder entry, known by its trailing slash, has no data and is stored (0); files
            // are deflated (8).
            EXPECT_EQ(get16(bytes, at + 10), name.back() == '/' ? 0 : 8) << name;
            // Four bytes of tag and length plus five of content: a flag byte and one four-byte
            // time. The local header carries three times instead, so there the content is 1 + 12 =
            // 13 and the whole field 17.
            EXPECT_EQ(extraLength, 9);
            EXPECT_EQ(get16(bytes, at + 46 + nameLength), 0x5455);
            EXPECT_EQ(get16(bytes, at + 48 + nameLength), 5);
            size_t local = get32(bytes, at + 42);
            EXPECT_EQ(get32(bytes, local), 0x04034b50u);
            EXPECT_EQ(get16(bytes, local + 6), 0) << name;
            EXPECT_EQ(get32(bytes, local + 14), get32(bytes, at + 16)) << name; // CRC in the local header
            EXPECT_EQ(get16(bytes, local + 28), 17);
            EXPECT_EQ(get16(bytes, local + 30 + nameLength + 2), 13);
            // A central record is 46 fixed bytes, then name and extra field. An entry comment is
            // not counted, so a record with one would fail the signature check of the next round.
            at += 46 + nameLength + extraLength;
        }
    }
}

TEST_F(ArchiveTest, RoundTripIntoAnotherClient) {
    ASSERT_EQ(archive_create("03", true), 1);
    // Stale side files of the destination (a kit group's saved file and a file being replaced)
    // go with the old set.
    folder.write("paymast.08.grp12", "stale");
    folder.write("paytp.08.new3", "stale");
    ASSERT_EQ(archive_extract(archive(), "03", "08"), 1);
    std::map<std::string, std::string> files = snapshot(folder);
    int compared = 0;
    for (const auto& [name, bytes] : files) {
        // Picks the client's own files, such as paymast.03. Folders are left out, and so are the
        // lock and the temporary archive, whose names do not end in ".03".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".03") == 0 && bytes != "<folder>") {
            std::string moved = name.substr(0, name.size() - 3) + ".08";
            // Tested before the lookup because operator[] on the map would add an empty entry for
            // a missing name.
            ASSERT_TRUE(files.count(moved)) << moved;
            EXPECT_EQ(files[moved], bytes) << moved;
            ++compared;
        }
    }
    // Without a lower bound the loop would also pass if it had found nothing to compare.
    EXPECT_GT(compared, 20);
    EXPECT_EQ(files["PAYSTUBS.08/stub.031.pdf"], files["PAYSTUBS.03/stub.031.pdf"]);
    EXPECT_EQ(files["PAYT4s.08/t4-2025.pdf"], files["PAYT4s.03/t4-2025.pdf"]);
    EXPECT_FALSE(files.count("paymast.08.grp12"));
    EXPECT_FALSE(files.count("paytp.08.new3"));
    // No staging or set-aside folder is left.
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(name.rfind(".qor", 0), std::string::npos) << name;
    struct stat st {};
    ASSERT_EQ(stat(folder.file("paymast.08").c_str(), &st), 0);
    // The mask covers the set-uid, set-gid and sticky bits; none may be set on a restored file.
    EXPECT_EQ(st.st_mode & 07000, 0u);

    // An archive of the zip program: stored and deflated entries, data descriptors from a pipe.
    std::string made = folder.file("made-by-zip.zip");
    // The -n .pdf option leaves the stub stored while the other two may be deflated. The -q
    // matters: run() adds its error redirection after this one, so any message from zip would end
    // up inside the archive.
    run("cd " + folder.dir() + " && zip -q -n .pdf - payname.03 paymast.03 PAYSTUBS.03/stub.031.pdf > " +
        made);
    ASSERT_TRUE(fs::exists(made));
    ASSERT_EQ(archive_extract(made, "03", "09"), 1);
    EXPECT_EQ(folder.read("payname.09"), folder.read("payname.03"));
    EXPECT_EQ(folder.read("paymast.09"), folder.read("paymast.03"));
    EXPECT_EQ(folder.read("PAYSTUBS.09/stub.031.pdf"), folder.read("PAYSTUBS.03/stub.031.pdf"));
}

TEST_F(ArchiveTest, UnsafeEntriesAreRefusedOneByOne) {
    // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
    // would end at "pay".
    std::string withNul = std::string("pay\0x.03", 8);
    std::vector<RawEntry> entries = {
        {"payname.03", "Name\n"},
        {"../x", "out"},
        {"/etc/x", "out"},
        {"C:\\x", "out"},
        {"paytp.03\\..\\..\\b", "out"},
        {"PAYSTUBS.03//x", "empty part"},
        {withNul, "nul"},
        {"PAYSTUBS.03/link", "/etc/passwd", 0x0317, 0120777},
        {"PAYSTUBS.03/suid", "#!/bin/sh\n", 0x0317, 0104755},
        {"paytp.03", "first\n"},
        {"paytp.03", "second\n"},
        {"PAYSTUBS.03/ok.pdf", "fine"},
    };
    folder.write("evil.zip", rawZip(entries));
    // Beside the data folder lie other programs' files: whatever is there must stay as it was.
    const fs::path beside = folder.path().parent_path() / "x";
    // The parent folder is shared with other programs, so an "x" may already be there. Only a
    // change from this state counts as an escape of "../x".
    const bool besideBefore = fs::exists(beside);
    // Refused entries do not fail the restore: the result is 1 and the acceptable entries arrive.
    ASSERT_EQ(archive_extract(folder.file("evil.zip"), "03", "08"), 1);
    std::map<std::string, std::string> files = snapshot(folder);
    std::vector<std::string> of08;
    for (const auto& [name, bytes] : files)
        if (name.find(".08") != std::string::npos)
            of08.push_back(name);
    // The link and the set-uid entry are missing, and of the two paytp.03 entries the first wins.
    // The lock file is the one extraction takes for client 08; it stays behind afterwards.
    EXPECT_EQ(of08, (std::vector<std::string>{"PAYSTUBS.08", "PAYSTUBS.08/ok.pdf", "payname.08", "paytp.08",
                                              "qorclient.08.lck"}));
    EXPECT_EQ(files["paytp.08"], "first\n");
    // Catches names that were trimmed instead of refused: "/etc/x" without its leading slash would
    // land in "etc" inside the data folder.
    for (const char* outside : {"x", "b", "etc"})
        EXPECT_FALSE(fs::exists(folder.path() / outside)) << outside;
    EXPECT_EQ(fs::exists(beside), besideBefore);
    if (besideBefore && fs::is_regular_file(beside))
        EXPECT_NE(folder.read(beside.string()), "out");
}

TEST_F(ArchiveTest, DamagedArchivesChangeNothing) {
    ASSERT_EQ(archive_create("03", false), 1);
    std::string good = folder.read(fs::path(archive()).filename().string());
    // Gives the damaged archives an existing client 08 to threaten, and leaves its lock file in
    // place so that later attempts do not add a new name to the snapshot.
    ASSERT_EQ(archive_extract(archive(), "03", "08"), 1);
    // A successful restore removes such a side file, as the round trip shows, so its survival
    // proves that a failed one did not start clearing the old set.
    folder.write("paymast.08.grp5", "side file of the old set");

    std::string bomb = folder.file("bomb.zip");
    {
        // 8 << 20 is 8,388,608 zero bytes, which deflate shrinks to a few kilobytes: a tiny
        // archive with a very large expansion.
        std::string zeros(8u << 20, '\0');
        std::string dir = folder.dir() + "bombsrc/";
        fs::create_directories(dir);
        std::FILE* f = std::fopen((dir + "paymast.03").c_str(), "wb");
        std::fwrite(zeros.data(), 1, zeros.size(), f);
        std::fclose(f);
        run("cd " + dir + " && zip -q -9 " + bomb + " paymast.03");
        fs::remove_all(dir);
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first case puts a good entry before the bad one, so the failure comes after something
    // could already have been extracted. The truncated case loses the end of the file, where the
    // central directory is.
    const Case cases[] = {
        {"bad CRC", rawZip({{"payname.03", "Name\n"}, {"paytp.03", "0\n", 0x0317, 0100644, true}})},
        {"truncated", good.substr(0, good.size() / 2)},
        {"zip bomb", folder.read("bomb.zip")},
    };
    for (const Case& c : cases) {
        folder.write("damaged.zip", c.bytes);
        // Taken after damaged.zip is written, so the input itself is part of both snapshots.
        std::map<std::string, std::string> before = snapshot(folder);
        messages.clear();
        EXPECT_EQ(archive_extract(folder.file("damaged.zip"), "03", "08"), 0) << c.what;
        EXPECT_EQ(snapshot(folder), before) << c.what;
        EXPECT_FALSE(messages.texts().empty()) << c.what;
    }
}

TEST_F(ArchiveTest, HeldClientIsNeverCopiedReplacedOrDeleted) {
    CClientLock program;
    // A shared hold, as another open window would have, is enough to refuse the exclusive lock
    // that the operations need.
    ASSERT_TRUE(program.acquire(folder.dir(), "03", CClientLock::Shared));
    std::map<std::string, std::string> before = snapshot(folder);
    messages.clear();
    EXPECT_EQ(archive_create("03", false), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Error creating archive, ensure files are not open in another window");
    EXPECT_EQ(messages.shown()[0].caption, "Backup Creation Failed");
    messages.clear();
    EXPECT_FALSE(client_delete("03"));
    folder.write("other.zip", rawZip({{"payname.03", "Other\n"}}));
    // Taken again because other.zip has been added since.
    before = snapshot(folder);
    EXPECT_EQ(archive_extract(folder.file("other.zip"), "03", "03"), 0);
    // The record was not cleared in between: the first message comes from the delete, the second
    // from the extraction.
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Client 03 is open in another window, close it and try again",
                                        "Client 03 is open in another window, close it and try again"}));
    EXPECT_EQ(snapshot(folder), before);
    program.release();
    // The same call that failed above now succeeds, so the lock was the only obstacle.
    EXPECT_EQ(archive_create("03", false), 1);
}

TEST_F(ArchiveTest, RestoreAndDuplicateQuestions) {
    folder.write("nopayname.zip", rawZip({{"paytp.03", "0\n"}}));
    folder.write("ab.zip", rawZip({{"payname.AB", "Name\n"}}));
    // The caption tells the reason: no payname entry at all, or the client part of its name when
    // that is not a number.
    const std::pair<const char*, const char*> invalid[] = {{"nopayname.zip", "Missing payname"},
                                                           {"ab.zip", "AB"}};
    for (const auto& [file, caption] : invalid) {
        messages.clear();
        EXPECT_FALSE(archive_inspect(folder.file(file)).valid) << file;
        ASSERT_EQ(messages.shown().size(), 1u) << file;
        EXPECT_EQ(messages.shown()[0].text, "Error - not a valid QOR Archive");
        EXPECT_EQ(messages.shown()[0].caption, caption);
    }
    ASSERT_EQ(archive_create("03", false), 1);
    ArchiveInfo info = archive_inspect(archive());
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.detail, "File:   " + archive() + "\nClient: 03 - Sample Payroll Co.");
    EXPECT_FALSE(fs::exists(folder.file("payname.TMP")));

    // Just below the range, just above it, and not a number. The message carries the typed text as
    // its caption.
    for (const char* typed : {"0", "100", "ab"}) {
        messages.clear();
        EXPECT_EQ(archive_restore(archive(), typed), 0) << typed;
        ASSERT_EQ(messages.shown().size(), 1u) << typed;
        EXPECT_EQ(messages.shown()[0].text, "Please enter a number between 01 and 99");
        EXPECT_EQ(messages.shown()[0].caption, typed);
        messages.clear();
        EXPECT_EQ(client_duplicate("03", typed, false), 0) << typed;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please enter a number between 01 and 99"});
    }
    messages.clear();
    // Client 04 was not created here, so equal numbers are refused without the source having to
    // exist.
    EXPECT_EQ(client_duplicate("04", "04", false), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Cannot duplicate to active client"});

    payrollFixture_createClient(folder.path(), "06");
    MKN_SETUP(folder.dir().c_str(), "03");
    // Declined at the second question: nothing changes.
    std::string before06 = folder.read("payname.06");
    messages.clear();
    // Answers are used in the order queued: Yes to the overwrite, No to the second question, which
    // appears because the archive holds client 03 and the destination is 06.
    messages.answer(AnswerYes);
    messages.answer(AnswerNo);
    EXPECT_EQ(archive_restore(archive(), "06"), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Warning, client already exists\n\nOverwrite existing client ?",
                                    "Warning, archived client different than destination client\n\nConfirm "
                                    "Overwrite existing client ?"}));
    EXPECT_EQ(folder.read("payname.06"), before06);
    // Both overwrite questions default to No: Enter alone keeps the client.
    messages.clear();
    // No answer is queued, so the default button decides; it is No, and the second question is not
    // reached.
    EXPECT_EQ(archive_restore(archive(), "06"), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo);
    EXPECT_EQ(folder.read("payname.06"), before06);
    messages.clear();
    messages.answer(AnswerYes);
    messages.answer(AnswerYes);
    // A single digit is accepted and padded: "6" becomes client 06, as the closing message shows.
    EXPECT_EQ(archive_restore(archive(), "6"), 1);
    EXPECT_EQ(messages.shown()[1].defaultButton, AnswerNo);
    EXPECT_EQ(messages.texts().back(), "Archive restored into client 06");
    EXPECT_EQ(folder.read("paymast.06"), folder.read("paymast.03"));

    messages.clear();
    // Client 07 does not exist yet, so no overwrite question comes and the closing message is the
    // only one.
    EXPECT_EQ(client_duplicate("03", "07", true), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Selected client duplicated into client 07"});
    EXPECT_EQ(folder.read("PAYSTUBS.07/stub.031.pdf"), folder.read("PAYSTUBS.03/stub.031.pdf"));
}

TEST_F(ArchiveTest, PasswordGuardsBackupAndOverwrite) {
    // Client 03 with a password: backup asks it; a wrong answer asks again, none stops.
    std::string line = "Sample Payroll Co.\n";
    std::string bytes = folder.read("payname.03");
    CompanyHeader h{};
    // Reads the present header first, so that writing it back changes the password and keeps the
    // other fields.
    payname_readHeader(folder.file("payname.03").c_str(), &h, "03");
    std::strcpy(h.password, "Secret");
    ASSERT_EQ(payname_writeHeader(folder.file("payname.03").c_str(), &h), 1);
    // The second answer differs from the stored "Secret" only in case and must be accepted.
    std::vector<std::string> answers = {"wrong", "SECRET"};
    int asked = 0;
    ClientArchiveHooks hooks;
    hooks.askPassword = [&](const std::string&) -> std::optional<std::string> {
        return asked < static_cast<int>(answers.size()) ? std::optional(answers[static_cast<size_t>(asked++)])
                                                        : std::nullopt;
    };
    ClientArchiveHooks old = archive_setHooks(hooks);
    EXPECT_EQ(archive_create("03", false), 1);
    EXPECT_EQ(asked, 2);
    // Moves past the last answer, so the hook returns nothing on its first call and the backup
    // stops with 0.
    asked = 2;
    EXPECT_EQ(archive_create("03", false), 0);
    // The hook refers to local variables of this test, so it must be taken out before they go. The
    // checks since it was set are EXPECTs, which do not leave the test early and skip this line.
    archive_setHooks(old);
}

TEST_F(ArchiveTest, DeleteTakesEveryFileOfTheClient) {
    payrollFixture_createClient(folder.path(), "05");
    MKN_SETUP(folder.dir().c_str(), "05");
    fs::create_directories(folder.path() / "PAYSTUBS.05");
    fs::create_directories(folder.path() / "PAYT4s.05");
    folder.write("PAYSTUBS.05/stub.051.pdf", "stub");
    // Contains the client number but not as a ".05" ending, so it must outlive the client, like
    // the document folders.
    folder.write("payroll-05.qorarchive", "archive");
    folder.write("paymast.05.grp", "side file");
    folder.write("paymast.05.lck", "");
    std::vector<std::string> left;
    ASSERT_TRUE(client_delete("05", &left));
    EXPECT_TRUE(left.empty());
    std::vector<std::string> of05;
    for (const auto& [name, bytes] : snapshot(folder))
        if (name.find("05") != std::string::npos)
            of05.push_back(name);
    // The lock file remains too, since the deletion itself runs under it.
    EXPECT_EQ(of05, (std::vector<std::string>{"PAYSTUBS.05", "PAYSTUBS.05/stub.051.pdf", "PAYT4s.05",
                                              "payroll-05.qorarchive", "qorclient.05.lck"}));
    EXPECT_TRUE(fs::exists(folder.file("paymast.03")));
}

TEST(ArchiveNames, ClientFiles) {
    // The number must follow a non-empty name and be complete: ".05" has no name, and in
    // "paymast.051" another digit follows. After the number only a side-file ending may come,
    // starting with "." or "-" here. The lock fits that pattern and is excluded all the same.
    const std::pair<const char*, bool> cases[] = {
        {"paymast.05", true},
        {"paymast.05.lck", true},
        {"paymast.05-journal", true},
        {"paytp.05.grp17", true},
        {"paymast.05.new3", true},
        {"qorkit.grp", false},
        {"paymast.051", false},
        {"payroll-05.qorarchive", false},
        {"qorclient.05.lck", false},
        {"paymast.06", false},
        {".05", false},
    };
    for (const auto& [name, mine] : cases)
        EXPECT_EQ(archive_isClientFile(name, "05"), mine) << name;
}

} // namespace

namespace {

TEST_F(ArchiveTest, BackupNeverFollowsALink) {
    // The link's name ends in ".03" and would pass for a client file; only its type keeps it out
    // of the archive.
    fs::create_symlink("/etc/passwd", folder.path() / "paylink.03");
    fs::create_directories(folder.path() / "elsewhere");
    folder.write("elsewhere/secret.txt", "not the client's");
    // A second kind of link, to a folder and inside a document folder, where a recursive walk
    // could be led out of the client's files.
    fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "PAYSTUBS.03" / "linked");
    ASSERT_EQ(archive_create("03", true), 1);
    std::string names = run("unzip -Z1 " + archive());
    EXPECT_EQ(names.find("paylink.03"), std::string::npos) << names;
    EXPECT_EQ(names.find("linked"), std::string::npos) << names;
    EXPECT_EQ(names.find("secret"), std::string::npos) << names;
    // Shows that the real document was packed, so the absences above do not come from an empty
    // listing or a skipped folder.
    EXPECT_NE(names.find("PAYSTUBS.03/stub.031.pdf"), std::string::npos) << names;
}

} // namespace
