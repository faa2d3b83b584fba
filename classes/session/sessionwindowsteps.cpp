#include "sessionwindowsteps.h"

namespace {

SessionWindowSteps* plainSteps() {
    // Never destroyed: the exit hook may still call it while static objects are torn down.
    static SessionWindowSteps* plain = new SessionWindowSteps;
    return plain;
}

// Owned by the program that installs it; the start-up only calls it.
SessionWindowSteps* installedSteps = nullptr;

} // namespace

void session_setWindowSteps(SessionWindowSteps* steps) {
    installedSteps = steps;
}

SessionWindowSteps& session_windowSteps() {
    return installedSteps ? *installedSteps : *plainSteps();
}
