#pragma once
// The shared library's dialogs and searches as the controls call them. The class library never
// links against the shared library: a program binds this table to the library's exports when it
// starts, and tests bind fakes. A service left unbound behaves as a cancelled dialog (an empty
// text, 0).
//
// Texts are NUL-terminated single-byte texts. Every text a service returns lives in a buffer of
// the service's own and stays valid only until the next call of the same service; callers copy
// it at once.

struct QuestionRecord;

struct QorServices {
    // Searches: each returns the chosen key, empty when the user cancelled.
    const char* (*arNameSearch)(const char* dataPath, const char* client, const char* startText,
                                int mode) = nullptr;
    const char* (*arCustomerMasterSearch)(const char* start) = nullptr;
    const char* (*apVendorMasterSearch)(const char* start) = nullptr;
    const char* (*invItemMasterSearch)(const char* start) = nullptr;
    const char* (*invGenericMasterSearch)(int kind, const char* start) = nullptr;
    const char* (*arCustomerSearch)(const char* start) = nullptr;
    const char* (*apVendorSearch)(const char* start) = nullptr;
    const char* (*invItemSearch)(const char* start) = nullptr;
    const char* (*invCatalogSearch)(const char* start) = nullptr;
    const char* (*pyEmployeeSearch)(const char* dataPath, const char* client,
                                    const char* startText) = nullptr;

    // Phone calls: the Call dialog for a number and a customer's name.
    void (*phoneCall)(const char* number, const char* name) = nullptr;
    void (*phoneCallNoEnv)(const char* configFile, const char* number, const char* name) = nullptr;

    // The index search: initialise, options, presets, then show.
    int (*qorsearchInitialize)(int type, const char* product, const char* client,
                               const char* dataPath) = nullptr;
    int (*qorsearchSetOptions)(int options) = nullptr;
    int (*qorsearchSetDefaultSearchString)(int field, const char* text) = nullptr;
    const char* (*qorsearchShowsearch)() = nullptr;

    // Calendar: the start date (MMDDYY, decade letter allowed), then the chosen date MMDDYY
    // with plain digits, empty when closed without choosing.
    int (*calendarSetDate)(const char* date, int lateDecade) = nullptr;
    const char* (*calendarShow)(int x, int y) = nullptr;

    // Question box.
    const char* (*questionBox)(const char* prompt, const char* title, int type, int length, int formatFlags,
                               int boxFlags) = nullptr;
    int (*questionBoxEx)(QuestionRecord* box) = nullptr;
    int (*questionBoxAddQuestionQ)(QuestionRecord* box, QuestionRecord* question, const char* prompt,
                                   int type, int length, int formatFlags, int boxFlags,
                                   const char* defaultAnswer) = nullptr;
    const char* (*questionBoxGetAnswer)(QuestionRecord* box, int index) = nullptr;
    int (*questionBoxSetDefault)(const char* text) = nullptr;
    // The data folder and client the question box's searches read for a module (1 GL).
    void (*questionBoxSetPaths)(int module, const char* dataPath, const char* client) = nullptr;

    // E-mail address dialog: path and client first; 1 after OK with the buffers filled.
    int (*emailSetPath)(const char* path) = nullptr;
    int (*emailSetClient)(const char* client) = nullptr;
    int (*emailGetAddress)(char* address, char* subject, char* attachment, char* format) = nullptr;

    // File choice on the user's PC in a remote session: the local path of the received copy,
    // empty when nothing arrived or the user cancelled; the file's name goes into fileName.
    const char* (*remoteFileOpenDlg)(char* fileName, const char* extension, const char* title, const char* filter,
                                     int maxSize) = nullptr;
};

// The table in force; every entry null until a program or a test binds it.
const QorServices& qor_services();
// Binds the table and returns the one it replaces.
QorServices qor_setServices(const QorServices& services);

// A service's answer with a null pointer (or an unbound service) read as the empty text.
inline const char* svc_text(const char* answer) {
    return answer ? answer : "";
}
