#pragma once
// Mailing stored documents: the message (subject, addresses, body, attachments), the
// application server's "advancedEmail" records (a 544-byte header, 168-byte body and attachment
// records), and the two senders: the server, or the user's own mail program (xdg-email, or the
// local queue in a remote session).

#include <string>
#include <vector>

struct CabinetMail {
    std::string subject, sender, recipient;
    std::string body; // the HTML text between the body tags
    std::vector<std::string> attachments; // full paths
};

inline constexpr int kMailHeaderSize = 544, kMailRecordSize = 168;
inline constexpr int kMailPathComplete = 16, kMailBodyRecord = 2;
// A message through the server holds at most this many documents.
inline constexpr int kMaxCombinedDocuments = 12;

// "T4 Slip" or "Payment Slip".
const char* cabinet_kindText(char kind);
// The body from the stored setting (empty: the greeting), the employee's name put in HTML-escaped.
std::string cabinet_bodyText(const std::string& setting, char kind, const std::string& employeeName);
// The body file's text as the server mails it.
std::string cabinet_bodyFile(const std::string& body);
// An address the mail may carry: no character the mail rules refuse, and one '@'.
bool cabinet_addressValid(const std::string& address);
// The header the server reads: apostrophes in the subject as '`', the in-memory references zero.
std::string cabinet_mailHeader(const CabinetMail& mail, bool hasBody);
std::string cabinet_mailRecord(int flags, const std::string& path);
// The path as the server sees it: '/' for '\', the Windows base path as "<<QOR>>/", and
// "<<QOR>>" as the Unix base path.
std::string cabinet_serverPath(const std::string& path);

// The body file "emailtmp.<user id>" in the user's temporary folder, written fresh; its path, or
// empty when it could not be written.
std::string cabinet_writeBodyFile(const std::string& text);

// Through the application server of the session's control file; false (the reason shown) when
// the exchange failed or the server answered "Error:".
bool cabinet_sendAdvancedEmail(const CabinetMail& mail);
// Through the user's own mail program: in a remote session one local-queue Email request per
// attachment, else xdg-email with the subject, body, one --attach per document and the address.
// False (the reason shown) when it failed.
bool cabinet_sendOwnProgram(const CabinetMail& mail);
// xdg-email is found on PATH.
bool cabinet_ownProgramInstalled();
