#include "bindservices.h"

#include "profiles.h"
#include "qorcommon.h"
#include "qorservices.h"

void qorcommon_bindServices() {
    QorServices services = qor_services();
    services.calendarSetDate = _qorcalendar_setDate;
    services.calendarShow = _qorcalendar_show;
    services.remoteFileOpenDlg = qor_remoteFileOpenDlg;
    qor_setServices(services);
    session_setDebugEnvHook(_debugEnv_setup);
}
