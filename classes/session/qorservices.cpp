#include "qorservices.h"

namespace {

// Owned by the program's start (or a test): the one table of this copy of the class library.
QorServices g_services;

} // namespace

const QorServices& qor_services() {
    return g_services;
}

QorServices qor_setServices(const QorServices& services) {
    QorServices previous = g_services;
    g_services = services;
    return previous;
}
