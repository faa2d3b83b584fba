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
    services.remoteFileOpenDlg = qor_remoteFileOpenDlg;
    qor_setServices(services);
    session_setDebugEnvHook(_debugEnv_setup);
}
