#include "bindservices.h"

#include "numtext.h"
#include "profiles.h"
#include "qorcommon.h"
#include "qorservices.h"

void qorcommon_bindServices() {
    // Bound once the program's application object exists, which gave the C library the user's
    // locale: numbers keep the "C" rules.
    num_useCNumericLocale();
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
    services.remoteFileOpenDlg = qor_remoteFileOpenDlg;
    qor_setServices(services);
    session_setDebugEnvHook(_debugEnv_setup);
}
