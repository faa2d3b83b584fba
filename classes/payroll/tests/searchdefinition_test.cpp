/*
 * Tests how searchdef_build turns a finder file into the search fields and list columns of a
 * customer, item or vendor search. Each case writes a small file, builds the definition and
 * compares it in a compact text form, so a difference shows at once in the failure output. Further
 * tests cover the size limits, the file names, the number fields and the fields that count as
 * secret.
 */
#include "searchdefinition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer; path stays empty if it fails.
        std::string pattern = (fs::temp_directory_path() / "searchdefXXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        // Binary mode keeps the \r\n and \n endings of the cases as written. The stream is a
        // temporary, so the file is closed before its path is returned.
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
    std::string path;
};

// A search field or column as "<field><E>/<width>/<title>" (columns also "/<list width>/<type>").
std::vector<std::string> fieldsOf(const GenericSearchDefinition& d) {
    std::vector<std::string> out;
    for (const GenericSearchField& f : d.fields)
        out.push_back(std::to_string(f.field) + (f.source == SourceExtra ? "E" : "") + "/" + std::to_string(f.width) +
                      "/" + f.title);
    return out;
}

std::vector<std::string> columnsOf(const GenericSearchDefinition& d) {
    std::vector<std::string> out;
    // Width and list width are both shown because they can differ: Description is 43 wide but
    // listed at 28, written 2/43/28/@/Description.
    for (const GenericSearchColumn& c : d.columns)
        out.push_back(std::to_string(c.field) + (c.source == SourceExtra ? "E" : "") + "/" + std::to_string(c.width) +
                      "/" + std::to_string(c.listWidth) + "/" + std::string(1, c.type) + "/" + c.title);
    return out;
}

using Lines = std::vector<std::string>;

TEST(SearchDefinition, DefinitionFiles) {
    struct Case {
        const char* name;
        int kind;
        const char* file; // null: no file
        Lines fields;
        Lines columns;
        int hideZero;
        const char* rollUnit;
    };
    const Case cases[] = {
        {"customers without a file", GenericSearchCustomers, nullptr, {"1/20/Customer Name"},
         {"22/5/5/A/Acct", "1/20/20/@/Customer Name", "3/18/18/@/Address", "5/15/15/@/City", "7/12/12/@/Phone"}, 0,
         "SQ"},
        {"41E! replaces field 0, 2# searches only, the next entry takes its column", GenericSearchCustomers,
         "customer finder\r\n; a comment\r\n22!\r\nAcct\r\n5\r\n41E!\r\nName\r\n30\r\n2#\r\nName 2\r\n25\r\n"
         "5E\r\nCell\r\n14\r\n46E!\r\nCard\r\n16\r\n15E\r\nPassword\r\n15\r\n",
         {"41E/30/Name", "22/5/Acct", "2/25/Name 2"}, {"22/5/5/A/Acct", "41E/30/30/@/Name", "5E/14/14/@/Cell"}, 0, "SQ"},
        {"items: hide-zero, roll unit, Description at 43 listed 28, 99 and 199 numbers, 115 like 15",
         GenericSearchItems,
         "stock\n1\nsy\n33!\nPart No\n15\n2!\nDescription\n20\n99\nAvail\n6\n199\nFeet\n8\n115\nWidth\n6\n29E\nActive\n1\n",
         {"2/25/Description", "33/15/Part No", "2/43/Description"},
         {"33/15/15/A/Part No", "2/43/28/@/Description", "99/6/6/B/Avail", "199/8/8/B/Feet", "115/6/6/C/Width",
          "29E/1/1/@/Active"},
         1, "SY"},
        {"items without a file", GenericSearchItems, nullptr, {"2/25/Description"},
         {"33/15/15/A/Part No", "2/35/35/@/Description", "99/5/5/B/Qty"}, 0, "SQ"},
        {"a file of comments only keeps the defaults", GenericSearchCustomers, "; nothing\n; here\n",
         {"1/20/Customer Name"},
         {"22/5/5/A/Acct", "1/20/20/@/Customer Name", "3/18/18/@/Address", "5/15/15/@/City", "7/12/12/@/Phone"}, 0,
         "SQ"},
        {"vendors are fixed, whatever lies beside them", GenericSearchVendors, "x\n1!\nName\n5\n",
         {"1/25/Vendor Name", "53/5/Vendor Number", "3/25/Address", "5/25/City", "7/12/Phone"},
         {"53/5/5/A/Number", "1/20/20/@/Name", "3/18/18/@/Address", "5/15/15/@/City", "7/12/12/@/Phone"}, 0, "SQ"},
    };
    Folder folder;
    // The folder is shared by all cases; opening the stream truncates, so a case replaces the
    // finder text of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null file becomes a path that is never written, which tests the defaults for a missing
        // file.
        const std::string file = c.file ? folder.write("finder", c.file) : folder.path + "/missing";
        const GenericSearchDefinition d = searchdef_build(c.kind, file);
        EXPECT_EQ(fieldsOf(d), c.fields);
        EXPECT_EQ(columnsOf(d), c.columns);
        EXPECT_EQ(d.hideZero, c.hideZero);
        EXPECT_EQ(d.rollUnit, c.rollUnit);
    }
}

TEST(SearchDefinition, AtMostTenSearchFieldsAndFifteenColumns) {
    Folder folder;
    std::string text = "line one\n";
    // Twenty entries marked ! ask for both a field and a column each, more than either list may
    // hold.
    for (int n = 1; n <= 20; ++n)
        text += std::to_string(n) + "!\nField " + std::to_string(n) + "\n10\n";
    const GenericSearchDefinition d = searchdef_build(GenericSearchCustomers, folder.write("custfinder.01", text));
    // Field 0 keeps its default, so entries 1 to 9 fill the other nine places and fields[9] is
    // number 9. Columns have no such reserved place: entries 1 to 15 fill them and columns[14] is
    // number 15. The sizes are asserted first because the indexing below relies on them.
    ASSERT_EQ(d.fields.size(), 10u);
    EXPECT_EQ(d.fields[0].title, "Customer Name") << "no 41E entry: the default field 0";
    EXPECT_EQ(d.fields[9].field, 9);
    ASSERT_EQ(d.columns.size(), 15u);
    EXPECT_EQ(d.columns[14].field, 15);
}

TEST(SearchDefinition, NamesAndNumbers) {
    EXPECT_EQ(searchdef_fileName(GenericSearchCustomers, "/data/ar", "01"), "/data/ar/custfinder.01");
    EXPECT_EQ(searchdef_fileName(GenericSearchItems, "/data/inv", "02"), "/data/inv/stockfinder.02");
    // Vendors have a fixed definition, so there is no file name to give.
    EXPECT_EQ(searchdef_fileName(GenericSearchVendors, "/data/ap", "01"), "");
    EXPECT_EQ(searchdef_numberField(GenericSearchCustomers), 22);
    EXPECT_EQ(searchdef_numberField(GenericSearchVendors), 53);
    EXPECT_EQ(searchdef_numberField(GenericSearchItems), 33);
    EXPECT_TRUE(searchdef_secretField(GenericSearchCustomers, SourceExtra, 46));
    // The source is part of the test: number 46 is secret in the extra record but not in the
    // master record.
    EXPECT_FALSE(searchdef_secretField(GenericSearchCustomers, SourceMaster, 46));
    EXPECT_TRUE(searchdef_secretField(GenericSearchVendors, SourceMaster, 34));
}

} // namespace
