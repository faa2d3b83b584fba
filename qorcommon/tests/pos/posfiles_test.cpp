/*
 * Checks the fixed record layouts of the point-of-sale files, then writes method and terminal
 * records through the fixture and loads them back. The fixture must exist before the load
 * functions run, because it sets up the session and the folder they read from.
 */
#include "posfiles.h"

#include "exportframe.h"
#include "fieldlayout.h"
#include "paymentterminal.h"
#include "posfixture.h"

#include <gtest/gtest.h>

namespace {

// The offsets are checked beside the total length because two width changes that cancel out would
// keep the length and still shift the fields between them.
TEST(PosFiles, LayoutsKeepTheirLengths) {
    EXPECT_EQ(kInvPayTermRecord.recordLength, 267);
    EXPECT_EQ(layout_fieldsWidth(kInvPayTermRecord), 267) << "Reserved is cut to the bytes inside the record";
    EXPECT_EQ(kInvPayTermLogRecord.recordLength, 733);
    EXPECT_EQ(layout_fieldOffset(kInvPayTermLogRecord, IPL_TERMINAL_RESPONSE), 233);
    EXPECT_EQ(layout_fieldOffset(kInvPayTermLogRecord, IPL_DURATION), 483);
    EXPECT_EQ(kInvMopRecord.recordLength, 78);
}

TEST(PosFiles, MethodTablePlacesMethodsByTheirId) {
    PosFixture fixture;
    // Positions 1 to 15 are used: ids 0 and 16 are dropped and must not raise the highest
    // position. Visa is written with id 12 before id 9, so the search has to go by position.
    fixture.writeMethods({{3, "Cheque", "", "Q"},
                          {1, "Cash", "", "C"},
                          {0, "Nowhere", "V", ""},
                          {16, "Too Far", "V", ""},
                          {12, "Visa", "V", ""},
                          {9, "Visa Two", "V", ""},
                          {15, "Debit", "D", ""}});
    payterm_loadMethods();
    const InvMopTable& t = invmop_table();
    EXPECT_EQ(t.highest, 15);
    EXPECT_TRUE(t.anyTerminal);
    EXPECT_EQ(t.entries[1].name, "Cash");
    EXPECT_EQ(t.entries[3].paymentType, "Q");
    EXPECT_EQ(t.entries[0].name, "");
    EXPECT_EQ(t.positionOfCardKind('V'), 9) << "the first position, not the first record";
    EXPECT_EQ(t.positionOfCardKind('D'), 15);
    // The table itself answers 0 for a card kind it lacks; payterm_positionOf turns that into
    // position 1.
    EXPECT_EQ(t.positionOfCardKind('A'), 0);
    EXPECT_EQ(payterm_positionOf('A'), 1) << "an absent card kind gives position 1";
    EXPECT_EQ(payterm_positionOf(0), 1);

    // No ids are passed in, so 001 and 002 follow from the order of writing.
    fixture.writeTerminals({{"Till 1", "10.0.0.5", 5001}, {"Till 2", "10.0.0.6", 5002}});
    const std::vector<PayTerminalEntry> terminals = payterm_loadTerminals();
    ASSERT_EQ(terminals.size(), 2u);
    EXPECT_EQ(terminals[0].id, "001");
    EXPECT_EQ(terminals[1].id, "002");
    EXPECT_EQ(terminals[1].name, "Till 2");
    EXPECT_EQ(terminals[1].address, "10.0.0.6");
    EXPECT_EQ(terminals[1].port, 5002);
}

} // namespace
