/*
 * The state is built at the first call and then stays the same object until the program ends.
 */
#include "deskstate.h"

DeskState& desk_state() {
    static DeskState state;
    return state;
}
