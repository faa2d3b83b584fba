// The library's own copy of the class library calls the library's dialogs through its own
// service table (the calendar button of its inputs, for one); it is bound when the library is
// loaded, before any export runs.
#include "qorcommon.h"
#include "qorservices.h"

namespace {

const bool g_servicesBound = [] {
    QorServices services = qor_services();
    services.calendarSetDate = _qorcalendar_setDate;
    services.calendarShow = _qorcalendar_show;
    services.remoteFileOpenDlg = qor_remoteFileOpenDlg;
    qor_setServices(services);
    return true;
}();

} // namespace
