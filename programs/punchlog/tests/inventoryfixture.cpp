/*
 * Builds the ground data of the service-work tests: five record files of client 01, each opened,
 * filled and closed in turn under one run of the ISAM kit. The records hang together by key text:
 * an order header names its package, the package names its component, and the detail lines repeat
 * the order number.
 */
#include "inventoryfixture.h"

#include "ctreedb.h"
#include "fixturetable.h"
#include "isam.h"
#include "otherlayouts.h"
#include "servicefiles.h"

#include <string>
#include <utility>

namespace {

} // namespace

long inventoryFixture_write(const std::filesystem::path& inv) {
    INTISAM(16, 16, 4);
    long order123 = 0;
    {
        FixtureTable h(300, "invsvcheader", kInvSvcHeaderRecord);
        h.OpenFiles(inv.c_str(), "01");
        // The only order with field 1 set, to the key stored in the package header below. Its
        // address is kept so that a test can lock this very record.
        order123 = h.add({{1, "000000000PKG001"}, {4, "00042"}, {9, "I"}, {11, "R"}, {13, "0000123"}});
        h.add({{4, "00042"}, {9, "I"}, {11, "R"}, {13, "0000122"}});
        h.add({{4, "00043"}, {9, "C"}, {11, "W"}, {13, "0000124"}});
        h.add({{4, "00043"}, {9, "I"}, {11, "R"}, {13, "0000125"}});
        h.add({{4, "00043"}, {9, "I"}, {11, "R"}, {13, "0000126"}});
        h.CloseFiles();
        FixtureTable p(310, "invpkgheader", kInvPkgHeaderRecord);
        p.OpenFiles(inv.c_str(), "01");
        p.add({{1, "000000000PKG001"}, {2, "00000000COMP001"}});
        p.CloseFiles();
        FixtureTable d(320, "invpkgdetail", kPackageDetailRecord);
        d.OpenFiles(inv.c_str(), "01");
        d.add({{1, "00000000COMP001"}, {2, "Outboard"}, {3, "Acme"}, {4, "X200"}, {5, "SN-77"}, {6, "2 years"},
               {7, "ST-9"}});
        d.CloseFiles();
        FixtureTable c(330, "invcdm", kInvCdmRecord);
        c.OpenFiles(inv.c_str(), "01");
        c.add({{1, "Technician"}, {5, "Y"}, {6, "00001"}});
        c.add({{1, "Office"}, {5, "N"}, {6, "00002"}});
        c.CloseFiles();
        FixtureTable l(340, "invsvcdetail", kServiceDetailRecord);
        l.OpenFiles(inv.c_str(), "01");
        l.add({{SVD_ORDER, "0000122"}, {SVD_LINE, "1005"}});
        // At 1001 an order takes no further line, while the 1000 of the next one leaves room for
        // exactly one.
        l.add({{SVD_ORDER, "0000125"}, {SVD_LINE, "1001"}});
        l.add({{SVD_ORDER, "0000126"}, {SVD_LINE, "1000"}});
        l.CloseFiles();
    }
    CLISAM();
    return order123;
}

