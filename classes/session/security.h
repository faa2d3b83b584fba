#pragma once
// The suite's user security file "qorsecurity" (index "qorsecurity_user") in the Windows base
// folder, and the rights checks of the signed-on user.

constexpr int SecurityRecordLength = 2214;
constexpr int SecurityKeyLength = 30;

// The rights block of the signed-on user; texts NUL-terminated. The stored password is not
// kept here.
struct UserRights {
    int valid = 0; // 1 after a successful sign-on
    char username[31];
    char usergroup[31];
    char userlevel[3];
    char clientAccess[501];
    char systemFlags[101];
    char glFlags[129];
    char arFlags[129];
    char apFlags[129];
    char invFlags[151];
    char payFlags[129];
    char arCustomerFields[61];
    char arExtraFields[121];
    char invItemFields[61];   // the first 33 characters of the record's field
    char invExtraFields[121]; // the first 68 characters
    char webReports[101];
};

// Owned by the sign-on: the rights block and whether the security file was found.
const UserRights& security_rights();
int security_filePresent();

// 1 when the user was found; with kitFlag the sign-on starts and stops the ISAM kit itself.
int security_signOn(const char* user, int kitFlag);

void security_openFiles(const char* baseFolder);
void security_closeFiles();
int security_findUser(const char* user);
void security_unpackFields(int trim);
void security_copyField(int field, char* text, int toRecord);

int security_moduleAllowed(int module, int code);
int security_glAllowed(int code);
int security_arAllowed(int code);
int security_apAllowed(int code);
int security_invAllowed(int code);
int security_payAllowed(int code);

// 1 when the character at the position is not '0'.
int security_flagSet(int position, const char* flags);
