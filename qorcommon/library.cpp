// The library's own copy of the class library calls the library's dialogs through its own
// service table (the calendar button of its inputs, for one); it is bound when the library is
// loaded, before any export runs.
#include "exportframe.h"
#include "messageboxes.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "qorservices.h"

namespace {

const bool g_servicesBound = [] {
    QorServices services = qor_services();
    services.calendarSetDate = _qorcalendar_setDate;
    services.calendarShow = _qorcalendar_show;
    services.questionBox = _questionBox;
    services.questionBoxEx = _questionBoxEx;
    services.questionBoxAddQuestionQ = _questionBox_addQuestionQ;
    services.questionBoxGetAnswer = _questionBox_getAnswer;
    services.questionBoxSetDefault = _questionBox_setDefault;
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
    qor_setServices(services);
    return true;
}();

// The library shows its own messages and questions in real boxes, as a program does; a caller
// without a widget application gets the seam's default, standard error.
const bool g_messagesShown = [] {
    const MessageHandler plain = msg_setHandler(nullptr);
    const ChoiceHandler plainChoice = msg_setChoiceHandler(nullptr);
    messageboxes_install();
    const MessageHandler boxes = msg_setHandler(nullptr);
    const ChoiceHandler boxChoice = msg_setChoiceHandler(nullptr);
    msg_setHandler(
        MessageHandler([=](const std::string& text, const std::string& caption, int buttons, int defaultAnswer) {
            return (common_haveApplication() ? boxes : plain)(text, caption, buttons, defaultAnswer);
        }));
    msg_setChoiceHandler([=](const std::string& text, const std::string& caption,
                             const std::vector<std::string>& labels, int defaultButton) {
        return (common_haveApplication() ? boxChoice : plainChoice)(text, caption, labels, defaultButton);
    });
    return true;
}();

} // namespace
