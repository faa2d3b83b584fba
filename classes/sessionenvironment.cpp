/*
 * Gives the global g_session its single definition, with static lifetime.
 */
#include "sessionenvironment.h"

SessionEnvironment g_session;
