/*
 * Finds the items that share an alternates group with a given item, lets the user pick one and
 * hands its number back to a C caller. The exported function opens the inventory and vendor files,
 * runs the dialog and closes the files again. The dialog fills its list once, in its constructor,
 * by walking the keys of the group, so the files have to be open before it is created.
 */
#include "itemalternatesdlg.h"

#include "datapath.h"
#include "exportframe.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "otherfiles.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "text.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<ItemAlternateRow> itemAlternates_rows(const char* item) {
    std::vector<ItemAlternateRow> rows;
    // A successful find leaves the alternate line as the current record of OtherInvSMast, and the
    // group code is read from that record next.
    if (invsmast_findFirstAlternate(item) == 0)
        return rows;
    // The group as the key holds it: five characters, blank-padded.
    const std::string group = (std::string(otherFile_field(OtherInvSMast, 7)) + "     ").substr(0, 5);
    // Group AB gives "AB   " plus eighteen zeros, 23 characters; GTEKEY then finds the first key
    // at or above that.
    const std::string target = group + std::string(18, '0');
    char key[64] = {};
    for (long a = GTEKEY(45, target.c_str(), key); a != 0; a = NXTKEY(45, key)) {
        // The index runs on into the next group, so the walk ends at the first key whose five
        // leading characters differ.
        if (std::strncmp(key, group.c_str(), 5) != 0)
            break;
        otherFile_setAddress(OtherInvSMast, a);
        otherFile_read(OtherInvSMast, true);
        ItemAlternateRow row;
        row.address = a;
        row.item = otherFile_field(OtherInvSMast, 8);
        otherFile_setAddress(OtherInvMast, EQLKEY(14, row.item.c_str()));
        otherFile_read(OtherInvMast, true);
        char number[64];
        // An alternate without a master record still gets a row, with this text and with price,
        // quantities and vendor left blank.
        if (otherFile_address(OtherInvMast) == 0) {
            row.description = "-- Not Found --";
        } else {
            row.description = otherFile_field(OtherInvMast, 2);
            row.price = otherFile_field(OtherInvMast, 11);
            // On hand less committed, not held at zero: 5 on hand with 8 committed comes to minus
            // 3.
            num_formatTrimmed(number, std::atof(otherFile_field(OtherInvMast, 8)) -
                                          std::atof(otherFile_field(OtherInvMast, 10)));
            row.available = number;
            num_formatTrimmed(number, std::atof(otherFile_field(OtherInvMast, 9)));
            row.onOrder = number;
            const std::string vendor = otherFile_field(OtherInvMast, 27);
            if (!vendor.empty()) {
                otherFile_setAddress(OtherApVendor, EQLKEY(12, vendor.c_str()));
                otherFile_read(OtherApVendor, true);
                if (otherFile_address(OtherApVendor) != 0) {
                    char text[128];
                    // The lookup above needs the number as stored; only the shown text drops
                    // leading zeros, so 00123 appears as "123  " before the dash.
                    std::snprintf(text, sizeof text, "%-5.5s - %s", text_skipLeadingZeros(vendor.c_str()),
                                  otherFile_field(OtherApVendor, 1));
                    row.vendor = text;
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

CItemAlternatesDlg::CItemAlternatesDlg(QWidget* owner, const std::string& item) : QDialog(owner) {
    setObjectName("CItemAlternatesDlg");
    setWindowTitle("Alternate Items");
    setFont(QFont("Tahoma", 10));
    list_ = new CReportCtrl(this);
    list_->setObjectName("5040");
    list_->setFont(QFont("Courier", 11));
    struct Column {
        const char* title;
        char type;
        int width;
    };
    // The order here fixes the column numbers used by SetCellText below, and accept() takes the
    // item number from column 0.
    for (const Column& c : {Column{"Item Number", 'A', 12}, Column{"Description", '@', 30}, Column{"Price", 'C', 10},
                            Column{"Available", 'B', 10}, Column{"On Order", 'B', 9}, Column{"Vendor", '@', 30}}) {
        CReportColumnDef def;
        def.title = c.title;
        def.type = c.type;
        def.width = c.width;
        list_->AddColumn(def);
    }
    list_->SetRowHeight(24);
    list_setExplorerStyle(list_);
    for (const ItemAlternateRow& r : itemAlternates_rows(item.c_str())) {
        const int row = list_->InsertRow(-1, std::to_string(r.address).c_str());
        list_->SetCellText(row, 0, r.item.c_str());
        list_->SetCellText(row, 1, r.description.c_str());
        list_->SetCellText(row, 2, r.price.c_str());
        list_->SetCellText(row, 3, r.available.c_str());
        list_->SetCellText(row, 4, r.onOrder.c_str());
        list_->SetCellText(row, 5, r.vendor.c_str());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CItemAlternatesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QAbstractItemView::doubleClicked, this, &CItemAlternatesDlg::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(900, 420);
    // The columns share the list's width once the layout has given it one.
    layout->activate();
    list_->FitColumnsToClient(1, 0);
}

// OK and a double click both end here. Unless exactly one row is selected the dialog stays open,
// so choice_ is filled before the dialog is accepted.
void CItemAlternatesDlg::accept() {
    if (list_->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select an Item", "Item", MsgOk);
        return;
    }
    const int row = list_->FindNextRow(RPT_SELECTED, -1);
    choice_ = list_->GetCellValue(row, 0);
    QDialog::accept();
}

extern "C" const char* _showItemAlternates(const char* item) {
    // The caller gets a pointer to this buffer and must copy the text before the next call
    // overwrites it.
    static char result[16];
    result[0] = '\0';
    common_sessionSetUp(SetUpControlFile);
    const bool started = common_startKit(CommonKitBracket::Tree, 12, 12, 4) == 0;
    const CommonModuleRow& inv = common_moduleRowOrInv(4);
    const CommonModuleRow& ap = common_moduleRowOrInv(3);
    MKN_SETUP(inv.path.c_str(), inv.client.c_str());
    otherFile_open(OtherInvSMast);
    otherFile_open(OtherInvMast);
    // The vendor file and its index are opened with the path and client of the ap row; the
    // inventory's are set again before the dialog runs.
    MKN_SETUP(ap.path.c_str(), ap.client.c_str());
    db_openFile("apvendor", 11, 3);
    db_openFile("apvendor_number", 12, 3);
    MKN_SETUP(inv.path.c_str(), inv.client.c_str());
    if (common_haveApplication()) {
        CItemAlternatesDlg dialog(QApplication::activeWindow(), item ? item : "");
        if (dialog.exec() == QDialog::Accepted)
            std::snprintf(result, sizeof result, "%s", dialog.choice().c_str());
    }
    text_zeroPadUpper(result, 15);
    // The dialog's block has ended, so it no longer exists when its files close. They are closed
    // whether or not a dialog was shown, and before CLISAM.
    for (int n : {43, 44, 45, 13, 14, 11, 12})
        CLSFIL(n, 3);
    if (started)
        CLISAM();
    return result;
}
