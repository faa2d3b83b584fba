#pragma once
// Per-module setup files: lines "<option> <flags>", one flag character per client number.

// 1 when the option's flag for the client (decimal text) is '1' in the module's setup file
// ("ALL", "INV", "AR", "AP", "GL", "PAY").
int setupinf_isEnabledFor(const char* moduleCode, const char* option, const char* client);
// The same for the module's current client.
int setupinf_isEnabled(const char* moduleCode, const char* option);
// The second word of the option's line; empty when there is none. Valid until the next call.
const char* setupinf_readValue(const char* moduleCode, const char* option);
