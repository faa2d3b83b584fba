// qorkit: looks into and changes kit files from the command line, for support staff and tests.

#include "isam.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The kit reaches an open file by its number. The data file takes 1 and the indexes take 2, 3, 4
// and so on in command-line order. The loops below work the number out again from the argument's
// position, so they must all count in the same way.
constexpr int kData = 1;
constexpr int kFirstIndex = 2;

// The 64 stands apart from the 1 of a failed kit call and the 2 of a refused lock, so a script can
// tell a badly formed command from one that ran and failed. repair returns it as well for a layout
// it cannot use.
int usage() {
    std::fprintf(stderr, "usage:\n"
                         "  qorkit create-data FILE RECORD-LENGTH [var]\n"
                         "  qorkit create-index FILE KEY-LENGTH [dup]\n"
                         "  qorkit add DATA-FILE RECORD-TEXT [INDEX-FILE KEY-TEXT]...\n"
                         "  qorkit delete DATA-FILE ADDRESS [INDEX-FILE KEY-TEXT]...\n"
                         "  qorkit keys INDEX-FILE\n"
                         "  qorkit dump DATA-FILE ADDRESS\n"
                         "  qorkit count DATA-FILE\n"
                         "  qorkit info FILE\n"
                         "  qorkit lock DATA-FILE ADDRESS [SECONDS]\n"
                         "  qorkit check DATA-FILE INDEX-FILE...\n"
                         "  qorkit repair DATA-FILE INDEX-FILE[=LAYOUT]...\n"
                         "A layout says how a key is cut from a record: OFFSET+LENGTH parts joined\n"
                         "by commas, \"n:\" in front for a numeric-text key; repair stores the one\n"
                         "given, check and repair use the one an index keeps.\n"
                         "Key texts are padded with blanks to the key length; bytes outside\n"
                         "printable ASCII are shown and may be given as \\xHH.\n");
    return 64;
}

// The reverse of escape, for texts given on the command line. A backslash that starts neither form
// is kept as it stands, so a\b passes unchanged.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: \x41 has size 4 and its last digit at position 3, so it is
        // decoded, while \x4 has size 3 and goes through as plain characters. The loop's own step
        // covers the fourth character, hence 3 below and not 4.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Goes by length and not up to a zero byte, since keys and records may hold zero bytes, which come
// out as \x00. Doubling the backslash keeps a stored text of the four characters \x41 apart from
// the single byte A.
std::string escape(const char* bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // Made unsigned because 0xE9 in a signed char is negative and would be printed as FFFFFFE9
        // instead of two digits.
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Reads isam_error when called, so it shows the code of the latest kit call; another kit call
// before it may change what is printed. The fixed result of 1 lets a command fail with a single
// return statement.
int report(const char* what, const std::string& name) {
    std::fprintf(stderr, "qorkit: %s %s: error %d\n", what, name.c_str(), isam_error());
    std::fprintf(stderr, "%s", isam_unrecoverableGroup(name.c_str()).c_str());
    return 1;
}

// The key text padded to the entry length (the address takes the last four bytes of a duplicates
// entry).
std::string keyBytes(int keyNumber, const std::string& text) {
    // Decoded before the length is applied, so \x41 counts as one byte. With a key length of 4, AB
    // gets two blanks and ABCDE is cut to ABCD. The index must already be open, because GETFIL
    // supplies the length.
    std::string key = unescape(text);
    key.resize(static_cast<size_t>(GETFIL(keyNumber, 0)), ' ');
    return key;
}

// Arguments come in pairs of index file and key text, so with from at 2 the file in args[2] gets
// number 2 and the one in args[4] number 3. After a failure the files opened so far stay open
// until main calls CLISAM.
bool openIndexes(const std::vector<std::string>& args, size_t from) {
    for (size_t i = from, n = kFirstIndex; i + 1 < args.size(); i += 2, ++n) {
        if (OPNFIL(static_cast<int>(n), args[i].c_str(), ISAM_SHARED) != 0) {
            report("cannot open", args[i]);
            return false;
        }
    }
    return true;
}

// Makes the record, adds its keys and writes the image last, all in one group, so a refused key
// also takes back the new record. An index left off the command line gets no entry, which check
// later shows as a record without a key.
int add(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    if (!openIndexes(args, 2))
        return 1;
    std::string image = unescape(args[1]);
    bool variable = isam_isVariable(kData);
    long address = 0;
    isam_beginGroup(); // the record and its keys together
    // For a variable file the stated record length is a minimum: shorter text is padded and longer
    // text keeps its size. A fixed file pads or cuts to exactly that length. Padding comes before
    // NEWVREC so that the size reserved and the size written agree.
    if (variable) {
        if (image.size() < static_cast<size_t>(GETFIL(kData, 0)))
            image.resize(static_cast<size_t>(GETFIL(kData, 0)), ' ');
        address = NEWVREC(kData, static_cast<unsigned>(image.size()));
    } else {
        image.resize(static_cast<size_t>(GETFIL(kData, 0)), ' ');
        address = NEWREC(kData);
    }
    if (address == 0) {
        report("cannot add a record to", args[0]);
        isam_abortGroup();
        return 1;
    }
    int n = kFirstIndex;
    for (size_t i = 2; i + 1 < args.size(); i += 2, ++n) {
        if (ADDKEY(n, keyBytes(n, args[i + 1]).data(), address, 0) != 0) {
            // Kept before the abort, which is a kit call too and may replace the error.
            int error = isam_error();
            isam_abortGroup();
            std::fprintf(stderr, "qorkit: cannot add key to %s: error %d\n", args[i].c_str(), error);
            return 1;
        }
    }
    int rc = variable ? WRTVREC(kData, address, image.data(), static_cast<unsigned>(image.size()))
                      : WRTREC(kData, address, image.data());
    // The commit is tried only after a successful write; either failure ends in the abort.
    if (rc != 0 || isam_commitGroup() != 0) {
        report("cannot write to", args[0]);
        isam_abortGroup();
        return 1;
    }
    // The address is the handle that dump, delete and lock expect, so a script can pass this
    // output on to them.
    std::printf("%ld\n", address);
    return 0;
}

// Deletes the named keys first and the record last, in one group, so a key that cannot be deleted
// leaves the record in place. An index not named keeps its entry, which check then reports as
// leading to a missing record.
int removeRecord(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    if (!openIndexes(args, 2))
        return 1;
    long address = std::atol(args[1].c_str());
    isam_beginGroup();
    int n = kFirstIndex;
    for (size_t i = 2; i + 1 < args.size(); i += 2, ++n) {
        if (DELCHK(n, keyBytes(n, args[i + 1]).data(), address) != 0) {
            report("cannot delete the key from", args[i]);
            isam_abortGroup();
            return 1;
        }
    }
    bool variable = isam_isVariable(kData);
    if ((variable ? RETVREC(kData, address) : RETREC(kData, address)) != 0 || isam_commitGroup() != 0) {
        report("cannot delete the record from", args[0]);
        isam_abortGroup();
        return 1;
    }
    return 0;
}

int keys(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    if (OPNFIL(kFirstIndex, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    size_t length = static_cast<size_t>(GETFIL(kFirstIndex, 0));
    // One byte more than the key, so the buffer still ends in a zero byte after a key of full
    // length.
    std::vector<char> key(length + 1, '\0');
    for (long a = FRSKEY(kFirstIndex, key.data()); a != 0; a = NXTKEY(kFirstIndex, key.data()))
        std::printf("%s\t%ld\n", escape(key.data(), length).c_str(), a);
    // The walk ends with address 0 both after the last key and on a failure; only the error code
    // tells the two apart.
    return isam_error() == 0 ? 0 : report("cannot read", args[0]);
}

int dump(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long address = std::atol(args[1].c_str());
    std::vector<char> image;
    if (isam_isVariable(kData)) {
        long length = GTVLEN(kData, address);
        // At least one byte is allocated even when there is no record. The next test then stops on
        // the length before REDVREC is reached.
        image.resize(static_cast<size_t>(length > 0 ? length : 1));
        if (length <= 0 || REDVREC(kData, address, image.data(), static_cast<unsigned>(length)) != 0)
            return report("no record at that address in", args[0]);
    } else {
        image.resize(static_cast<size_t>(GETFIL(kData, 0)));
        if (READREC(kData, address, image.data()) != 0)
            return report("no record at that address in", args[0]);
    }
    std::printf("%s\n", escape(image.data(), image.size()).c_str());
    return 0;
}

int count(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long n = DATENT(kData);
    // A count of 0 is a proper answer for an empty file, so failure is judged by the error code
    // and not by the number.
    if (isam_error() != 0)
        return report("cannot count", args[0]);
    std::printf("%ld\n", n);
    return 0;
}

int lock(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    // NOWAIT makes a record held by another program answer at once. The exit code 2 and the word
    // on standard output both mark this as a refusal and not as a fault.
    if (LOKREC(kData, ISAM_LOCK_NOWAIT, std::atol(args[1].c_str())) != 0) {
        std::printf("refused\n");
        return 2;
    }
    std::printf("granted\n");
    // Output to a pipe is held in a buffer, so without the flush a waiting program would read the
    // word only after the sleep, when the lock is about to go.
    std::fflush(stdout);
    if (args.size() == 3) {
        // Seconds with a '.' decimal whatever the locale.
        double seconds = 0;
        // 1.5 gives 1500 milliseconds. Text that is not a number leaves seconds at 0, and the lock
        // then ends without a wait.
        std::from_chars(args[2].data(), args[2].data() + args[2].size(), seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    }
    return 0;
}

// "data RECORD-LENGTH [var]" or "index KEY-LENGTH unique|dup".
int info(const std::vector<std::string>& args) {
    // Opened under the data number although it may be an index, since the kind is known only once
    // the file is open. main has already made sure that there is exactly one argument.
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long length = GETFIL(kData, 0);
    bool variable = (GETFIL(kData, 3) & ISAM_VARIABLE) != 0;
    // Above 0 means an index, and 2 means one that takes duplicates; a data file falls to the
    // other branch.
    long kind = GETFIL(kData, 1);
    if (kind > 0)
        std::printf("index %ld %s\n", length, kind == 2 ? "dup" : "unique");
    else
        std::printf("data %ld%s\n", length, variable ? " var" : "");
    CLSFIL(kData, 3);
    return 0;
}


// ---- check and repair

struct Layout {
    bool numeric = false;
    // Offset and length pairs in key order, which need not be the order of the fields in the
    // record.
    std::vector<std::pair<long, long>> parts;
    // Set as the last step of parseLayout, so a text refused part way leaves it false even if some
    // parts are already stored.
    bool valid = false;
};

// Turns n:0+6,10+2 into a numeric layout with the parts (0, 6) and (10, 2). An empty text gives an
// invalid layout, which is how the callers recognise an index that keeps none.
Layout parseLayout(const std::string& text) {
    Layout l;
    std::string rest = text;
    if (rest.rfind("n:", 0) == 0) {
        l.numeric = true;
        rest = rest.substr(2);
    }
    if (rest.empty())
        return l;
    size_t at = 0;
    // The equal sign matters for a trailing comma: in 0+4, the next part starts at 4, which is
    // also the size. The loop runs once more, finds an empty part without a plus and refuses the
    // text.
    while (at <= rest.size()) {
        size_t comma = rest.find(',', at);
        std::string part = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t plus = part.find('+');
        if (plus == std::string::npos)
            return l;
        char* end = nullptr;
        long offset = std::strtol(part.c_str(), &end, 10);
        long length = std::strtol(part.c_str() + plus + 1, nullptr, 10);
        // The number must end exactly at the plus, so 4x+2 is refused, and so is +4, where strtol
        // takes the plus as a sign and reads past it.
        if (end != part.c_str() + plus || offset < 0 || length <= 0 || offset + length > ISAM_MAX_RECORD)
            return l;
        l.parts.push_back({offset, length});
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    l.valid = true;
    return l;
}

// The key's text as the table class makes it from a packed record (without a duplicates
// address), `textLength` bytes, then zero bytes to the key length.
std::string keyFromRecord(const Layout& l, const std::string& image, size_t keyLength, bool duplicates) {
    std::string text;
    for (const auto& [offset, length] : l.parts) {
        // A variable record may be shorter than the layout reaches. Such a part counts as empty
        // and becomes blanks below; substr would throw for an offset beyond the end.
        std::string part = static_cast<size_t>(offset) < image.size() ? image.substr(offset, length) : "";
        // Text stops at the first zero byte and is filled with blanks from there, so the bytes A,
        // B, zero, X in a part of 4 give AB and two blanks.
        part.resize(strnlen(part.c_str(), part.size()));
        part.resize(static_cast<size_t>(length), ' ');
        text += part;
    }
    size_t textLength = keyLength - (duplicates ? 4 : 0);
    // Leading zeros go and the rest is padded to 15, so 000420 becomes 420 and twelve blanks. With
    // a key length of 20, five zero bytes follow. A text of zeros alone becomes 15 blanks.
    if (l.numeric) {
        size_t zeros = text.find_first_not_of('0');
        text = zeros == std::string::npos ? std::string() : text.substr(zeros);
        text.resize(15, ' ');
    } else if (text.size() < textLength) {
        text.resize(textLength, ' ');
    }
    // At most 127 bytes of text are kept; the next line then fills a longer key with zero bytes or
    // cuts to a shorter one.
    text.resize(std::min(text.size(), static_cast<size_t>(127)));
    text.resize(keyLength, '\0');
    return text;
}

// True for an empty image as well, since nothing is found in it. The explicit size of 2 is needed
// because the literal starts with a zero byte and would otherwise count as empty.
bool blankImage(const std::string& image) {
    return image.find_first_not_of(std::string("\0 ", 2)) == std::string::npos;
}

bool readRecordImage(long address, std::string& image) {
    bool variable = isam_isVariable(kData);
    if (variable) {
        long length = GTVLEN(kData, address);
        // No length without an error means a variable record that holds nothing. It is passed on
        // as an empty image, which blankImage accepts, so only a real error makes this function
        // fail.
        if (length <= 0) {
            image.clear();
            return isam_error() == 0;
        }
        image.assign(static_cast<size_t>(length), '\0');
        return REDVREC(kData, address, image.data(), static_cast<unsigned>(length)) == 0;
    }
    image.assign(static_cast<size_t>(GETFIL(kData, 0)), '\0');
    return READREC(kData, address, image.data()) == 0;
}

struct Entry {
    // All bytes of the key as stored, including zero bytes and, in a duplicates index, the address
    // at its end.
    std::string key;
    long address;
};

// Copies the whole index into a list before anything is done with it. repair deletes these same
// entries, and a walk by NXTKEY would otherwise go on through an index that is changing under it.
std::vector<Entry> entriesOf(int keyNumber) {
    std::vector<Entry> out;
    size_t length = static_cast<size_t>(GETFIL(keyNumber, 0));
    std::vector<char> key(length + 1, '\0');
    for (long a = FRSKEY(keyNumber, key.data()); a != 0; a = NXTKEY(keyNumber, key.data()))
        out.push_back({std::string(key.data(), length), a});
    return out;
}

// Collected first for the same reason as the entries: repair deletes blank records while it goes
// through the addresses.
std::vector<long> recordAddresses() {
    std::vector<long> out;
    for (long a = isam_nextRecord(kData, 0); a != 0; a = isam_nextRecord(kData, a))
        out.push_back(a);
    return out;
}

// Reads all records into memory, then compares each index with them in both directions: from key
// to record and from record to key. It changes no records or keys and goes on after a finding, so
// one run lists everything.
int check(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return usage();
    // A group that cannot be taken back is shown as it stands, and left as it is.
    for (const std::string& name : args) {
        std::string unfinished = isam_unrecoverableGroup(name.c_str());
        if (!unfinished.empty()) {
            std::printf("%s", unfinished.c_str());
            return 1;
        }
    }
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    int faults = 0;
    // Printing and counting are tied together, so the exit code is 1 exactly when a finding was
    // printed.
    auto say = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++faults;
    };
    std::vector<long> records = recordAddresses();
    std::map<long, std::string> images;
    for (long a : records) {
        std::string image;
        if (!readRecordImage(a, image))
            return report("cannot read", args[0]);
        images[a] = image;
    }
    long count = DATENT(kData);
    for (size_t i = 1; i < args.size(); ++i) {
        int number = kFirstIndex + static_cast<int>(i) - 1;
        const std::string& name = args[i];
        if (OPNFIL(number, name.c_str(), ISAM_SHARED) != 0)
            return report("cannot open", name);
        size_t keyLength = static_cast<size_t>(GETFIL(number, 0));
        Layout layout = parseLayout(isam_keyLayout(number));
        bool duplicates = false;
        std::vector<Entry> entries = entriesOf(number);
        // Keys per address. Each entry is counted before it is judged, so a record reached twice
        // is noticed whatever the key texts say.
        std::map<long, int> seen;
        for (const Entry& e : entries) {
            ++seen[e.address];
            auto it = images.find(e.address);
            std::string shown = escape(e.key.data(), e.key.size());
            if (it == images.end()) {
                say(name + ": key " + shown + " leads to a missing record at " + std::to_string(e.address));
                continue;
            }
            if (blankImage(it->second)) {
                say(name + ": key " + shown + " leads to a blank record at " + std::to_string(e.address));
                continue;
            }
            // Without a usable layout only the key text goes unchecked; missing, blank and
            // repeated records are still reported.
            if (layout.valid) {
                // A duplicates entry ends in its address; the text part is what the record gives.
                auto a = static_cast<unsigned long>(e.address);
                // The address is compared from the last byte backwards, low byte first. Address
                // 264 is 0x108, so the entry must end in 00 00 01 08. A key of 4 bytes or fewer
                // has no room for text and address together.
                duplicates = keyLength > 4;
                for (int b = 0; b < 4 && duplicates; ++b)
                    duplicates = static_cast<unsigned char>(e.key[keyLength - 1 - b]) == ((a >> (8 * b)) & 0xFF);
                std::string expected = keyFromRecord(layout, it->second, keyLength, duplicates);
                size_t text = keyLength - (duplicates ? 4 : 0);
                // Only the text part is compared, because the expected key has zero bytes where a
                // duplicates entry holds its address.
                if (e.key.compare(0, text, expected, 0, text) != 0)
                    say(name + ": key " + shown + " differs from its record at " + std::to_string(e.address) +
                        ", which gives " + escape(expected.data(), text));
            }
        }
        // The other direction: a record that is not blank needs one key in this index, and two or
        // more are reported with their number.
        for (const auto& [a, image] : images) {
            auto it = seen.find(a);
            if (it == seen.end() && !blankImage(image))
                say(name + ": record at " + std::to_string(a) + " has no key");
            else if (it != seen.end() && it->second > 1)
                say(name + ": record at " + std::to_string(a) + " has " + std::to_string(it->second) + " keys");
        }
        if (static_cast<long>(entries.size()) != count)
            say(name + ": " + std::to_string(entries.size()) + " keys, " + args[0] + ": " + std::to_string(count) +
                " records");
    }
    if (faults == 0)
        std::printf("ok\n");
    return faults == 0 ? 0 : 1;
}

// Settles all layouts first, then reads the records, and only then empties and refills each index
// from the record contents. Old keys are not consulted, so a wrong one cannot survive.
int repair(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    bool variable = isam_isVariable(kData);
    std::vector<Layout> layouts;
    for (size_t i = 1; i < args.size(); ++i) {
        int number = kFirstIndex + static_cast<int>(i) - 1;
        std::string name = args[i];
        std::string given;
        size_t eq = name.find('=');
        if (eq != std::string::npos) {
            given = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (OPNFIL(number, name.c_str(), ISAM_SHARED) != 0)
            return report("cannot open", name);
        // Tested before it is stored, so a text that cannot be parsed does not replace the layout
        // the index keeps.
        if (!given.empty() && !parseLayout(given).valid) {
            std::fprintf(stderr, "qorkit: %s: layout %s is not OFFSET+LENGTH,...\n", name.c_str(), given.c_str());
            return 64;
        }
        if (!given.empty() && isam_setKeyLayout(number, given.c_str()) != 0)
            return report("cannot store the layout in", name);
        // Read back from the index, so a layout just given and one kept from earlier take the same
        // path.
        Layout layout = parseLayout(isam_keyLayout(number));
        if (!layout.valid) {
            std::fprintf(stderr, "qorkit: %s keeps no key layout: give it as %s=LAYOUT\n", name.c_str(), name.c_str());
            return 64;
        }
        // Position i here belongs to args[i + 1] and to file number 2 + i; the rebuild below
        // relies on all three staying in step.
        layouts.push_back(layout);
    }
    // One group: the files are rebuilt whole or left as they were.
    isam_beginGroup();
    int dropped = 0;
    std::vector<std::pair<long, std::string>> records;
    for (long a : recordAddresses()) {
        std::string image;
        if (!readRecordImage(a, image)) {
            isam_abortGroup();
            return report("cannot read", args[0]);
        }
        if (blankImage(image)) {
            // A record never written (its program stopped after making it) holds nothing.
            if ((variable ? RETVREC(kData, a) : RETREC(kData, a)) != 0) {
                isam_abortGroup();
                return report("cannot delete a blank record from", args[0]);
            }
            ++dropped;
            continue;
        }
        records.push_back({a, image});
    }
    for (size_t i = 0; i < layouts.size(); ++i) {
        int number = kFirstIndex + static_cast<int>(i);
        for (const Entry& e : entriesOf(number)) {
            if (DELCHK(number, e.key.data(), e.address) != 0) {
                isam_abortGroup();
                return report("cannot delete a key from", args[i + 1]);
            }
        }
        size_t keyLength = static_cast<size_t>(GETFIL(number, 0));
        // The index's own meta knows whether it takes duplicates; an add tells.
        for (const auto& [a, image] : records) {
            std::string key = keyFromRecord(layouts[i], image, keyLength, false);
            // Two records that give the same key in an index without duplicates fail here. The
            // abort then brings back the old keys and the blank records, and the message names the
            // record to look at.
            if (ADDKEY(number, key.data(), a, 0) != 0) {
                int error = isam_error();
                isam_abortGroup();
                std::fprintf(stderr, "qorkit: %s: the record at %ld gives key %s: error %d\n",
                             args[i + 1].c_str(), a, escape(key.data(), keyLength).c_str(), error);
                return 1;
            }
        }
    }
    if (isam_commitGroup() != 0)
        return report("cannot write", args[0]);
    std::printf("%zu records, %d blank records removed, %zu indexes rebuilt\n", records.size(), dropped,
                layouts.size());
    return 0;
}

} // namespace

// The commands leave closing to this function: each returns its exit code, and CLISAM then closes
// what is still open, after failures too. A new command needs its own branch here and a line in
// usage.
int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    INTISAM(8, 32, 4);
    int rc = 0;
    // The argument count is part of the condition, so a wrong count or a third word other than var
    // falls through to usage.
    if (command == "create-data" && (args.size() == 2 || (args.size() == 3 && args[2] == "var"))) {
        int mode = args.size() == 3 ? ISAM_SHARED | ISAM_VARIABLE : ISAM_SHARED;
        rc = CREDAT(kData, args[0].c_str(), std::atoi(args[1].c_str()), 0, mode) == 0
                 ? 0
                 : report("cannot create", args[0]);
    } else if (command == "create-index" && (args.size() == 2 || (args.size() == 3 && args[2] == "dup"))) {
        // The count of 3 serves as the duplicates flag, since the condition above lets a third
        // argument through only when it is dup.
        rc = CREIDX(kFirstIndex, args[0].c_str(), std::atoi(args[1].c_str()), 0, args.size() == 3, 0, 0,
                    ISAM_SHARED) == 0
                 ? 0
                 : report("cannot create", args[0]);
    } else if (command == "add") {
        rc = add(args);
    } else if (command == "delete") {
        rc = removeRecord(args);
    } else if (command == "keys") {
        rc = keys(args);
    } else if (command == "dump") {
        rc = dump(args);
    } else if (command == "info" && args.size() == 1) {
        rc = info(args);
    } else if (command == "count") {
        rc = count(args);
    } else if (command == "lock") {
        rc = lock(args);
    } else if (command == "check") {
        rc = check(args);
    } else if (command == "repair") {
        rc = repair(args);
    } else {
        rc = usage();
    }
    CLISAM();
    return rc;
}
