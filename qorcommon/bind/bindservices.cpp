/*
 * Fills a copy of the class library's service table with the entry points for the calendar,
 * question boxes, e-mail, searches, phone calls and remote files, then installs it. The number
 * locale is set first, and the table goes live in one step at the end, after which the debug
 * environment hook is registered. Code that reaches these dialogs through the table needs this to
 * have run before.
 */
#include "bindservices.h"

#include "numtext.h"
#include "profiles.h"
#include "qorcommon.h"
#include "qorservices.h"

void qorcommon_bindServices() {
    // Bound once the program's application object exists, which gave the C library the user's
    // locale: numbers keep the "C" rules.
    num_useCNumericLocale();
    // Starts from the table already in force, so an entry not assigned below keeps the value it
    // had.
    QorServices services = qor_services();
    services.calendarSetDate = _qorcalendar_setDate;
    services.calendarShow = _qorcalendar_show;
    services.questionBox = _questionBox;
    services.questionBoxEx = _questionBoxEx;
    services.questionBoxAddQuestionQ = _questionBox_addQuestionQ;
    services.questionBoxGetAnswer = _questionBox_getAnswer;
    services.questionBoxSetDefault = _questionBox_setDefault;
    services.questionBoxSetPaths = _questionBox_setPaths;
    services.emailSetPath = _email_setpath;
    services.emailSetClient = _email_setclient;
    services.emailGetAddress = _email_getaddress;
    services.pyEmployeeSearch = py_employeeSearch;
    services.arCustomerMasterSearch = ar_customerMasterSearch;
    services.apVendorMasterSearch = ap_vendorMasterSearch;
    services.invItemMasterSearch = inv_itemMasterSearch;
    services.invGenericMasterSearch = inv_genericMasterSearch;
    services.invCatalogSearch = inv_catalogSearch;
    services.arCustomerSearch = ar_customerSearch;
    services.arNameSearch = ar_nameSearch;
    services.apVendorSearch = ap_vendorSearch;
    services.invItemSearch = inv_itemSearch;
    services.phoneCall = _qorPhone_call;
    services.phoneCallNoEnv = _qorPhone_callNoEnv;
    services.qorsearchInitialize = qorsearch_Initialize;
    services.qorsearchSetOptions = qorsearch_SetOptions;
    services.qorsearchSetDefaultSearchString = qorsearch_SetDefaultSearchString;
    services.qorsearchShowsearch = qorsearch_Showsearch;
    services.remoteFileOpenDlg = qor_remoteFileOpenDlg;
    // Installed only once every assignment above is done, so no caller meets a half-filled table.
    qor_setServices(services);
    session_setDebugEnvHook(_debugEnv_setup);
}
