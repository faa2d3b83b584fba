#pragma once
// The inventory files of the clock's "Service Work" page, in the inventory folder under the
// inventory client: the service times (invsvctime) and service-order lines (invsvcdetail) it
// writes, and the service-order master, package files and cost designations it reads. Starting
// and ending a technician's work and posting its labour line onto the order live here.

#include "clockfile.h"
#include "ctreedb.h"

#include <functional>
#include <string>
#include <vector>

enum ServiceTimeField {
    SVT_ORDER = 1,
    SVT_DESIGNATION,
    SVT_START,
    SVT_END,
    SVT_DATE,
    SVT_USER_START,
    SVT_USER_END,
    SVT_DURATION_TIME,
    SVT_DURATION,
    SVT_USER_DURATION_TIME,
    SVT_USER_DURATION,
    SVT_USER_NOTE,
    SVT_ADMIN_NOTE,
    SVT_LOGIN,
    SVT_COMPUTER,
    SVT_UPDATED,
    SVT_EVENT,
    SVT_RESERVED,
};
inline constexpr int kServiceTimeLength = 517;
inline constexpr int kServiceDetailLength = 268;
inline constexpr int kPackageDetailLength = 602;
extern const FieldTable kServiceTimeRecord;
extern const FieldTable kServiceDetailRecord;
extern const FieldTable kPackageDetailRecord;

enum ServiceDetailField {
    SVD_ORDER = 1,
    SVD_DATE = 2,
    SVD_PART = 3,
    SVD_QUANTITY = 4,
    SVD_ENTRY_TYPE = 6,
    SVD_COMMENTS = 8,
    SVD_LINE = 10,
    SVD_WO_TYPE = 11,
    SVD_CUSTOMER = 12,
    SVD_INVOICED_STATUS = 14,
    SVD_INVOICED_DATE = 16,
};
enum PackageDetailField { PKD_ID = 1, PKD_PRODUCT, PKD_MAKE, PKD_MODEL, PKD_SERIAL, PKD_WARRANTY, PKD_STOCK };

inline constexpr const char* kAutoEndNote = "* Auto End Time *";
inline constexpr int kMaxOrderLines = 1000;

// Opens the six files (the two written ones created with their indexes when missing) under the
// inventory folder and client, then sets the payroll's data path back. A wrong record length
// shows its message and ends the program with code 1.
void svc_open();
void svc_close();

// Whether the employee number, zero-padded to five, is a cost designation whose Employee flag
// is 'Y'.
bool svc_isDesignation(const std::string& employee);

struct ServiceOrder {
    long address = 0;
    std::string number, status, type, customer, packageId;
};
// The typed text right-aligned in seven characters filled with '0'.
std::string svc_orderNumber(const std::string& typed);
bool svc_findOrder(const std::string& typed, ServiceOrder& out);
// The order's last line number, 0 when it has none.
long svc_lastLine(const std::string& order);

struct ServiceUnit {
    std::string product, make, model, serial, warranty, stock;
};
// The order's unit: its package header's primary component; blanks when there is none.
ServiceUnit svc_unit(const ServiceOrder& order);
// "Make    : %s\n" and the other four lines.
std::string svc_unitText(const ServiceUnit& unit);

// The designation's open service time (on the order, or any when empty) that started on the day
// (YYYYMMDD) or later; 0 when none. The record is read.
long svc_findOpen(const std::string& designation, const std::string& order, const std::string& fromDay);

// A new service time of the designation on the order at now with the user's start time.
int svc_start(const std::string& designation, const std::string& order, const ClockNow& now,
              const std::string& userTime);
// Ends the service time at the address (locked first: "Record locked by another user" when
// another program holds it) and posts its order line. ClockWritten when ended.
int svc_end(long address, const std::string& endDateTime, const std::string& userEnd, const char* adminNote);
// Ends each open service time of the designation from the day before today that did not start
// today, at 23:59 of its start day (or its own later start), with the automatic note, after the
// outstanding-entry message; its line is posted.
void svc_autoEnd(const std::string& designation, const std::string& today, const std::string& yesterday);

struct ServiceRow {
    long address = 0;
    std::string designation, order, product, make, model, start, end, total;
};
// The designation's service times of today.
std::vector<ServiceRow> svc_todayRows(const std::string& designation, const std::string& today);

// How the posting waits for an order another user edits: the message window's text, the wait
// itself (the window keeps painting) and the warning beep; none of them set falls back to silence
// and a plain sleep.
struct ServiceHooks {
    std::function<void(const std::string&)> status;
    std::function<void(int milliseconds)> wait;
    std::function<void()> beep;
};
void svc_setHooks(const ServiceHooks& hooks);
// The pause between two tries of a locked order: the setting "TimeClock/OrderLockWaitSeconds"
// of the installation, 12 unless set.
int svc_lockWaitMilliseconds();
void svc_setLockWaitMilliseconds(int milliseconds);

// The day before a YYYYMMDD date.
std::string svc_dayBefore(const std::string& yyyymmdd);
