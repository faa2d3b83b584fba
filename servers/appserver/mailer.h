#pragma once
// The server's mail command: the programs hand it over as the "printer" of a print request,
// "/usr/bin/qormail 'subject' 'address' 'attachment' FORMAT" or
// "/usr/bin/qormail 'subject' 'address' MULTI". It is read here as words, never run.

#include "appsettings.h"

#include <string>
#include <vector>

struct MailCommand {
    std::string subject;
    std::string address;
    std::string attachment; // the attachment's name; empty with MULTI
    std::string format;     // "", "PDF" or "MULTI"
};

// True when the line is a mail command (its first word the mail program); ok then says
// whether it could be read.
bool mail_isCommand(const std::string& line);
bool mail_parseCommand(const std::string& line, MailCommand& command);

// The addresses of a list separated by commas or semicolons; false when one is not a plain
// address (local part, '@', domain; no blanks, quotes, angle brackets or control characters).
bool mail_splitAddresses(const std::string& list, std::vector<std::string>& addresses);

struct MailAttachment {
    std::string name;
    std::string type; // "application/pdf", "text/plain"
    std::string bytes;
};

struct MailMessage {
    std::string from;
    std::vector<std::string> to;
    std::string replyTo;
    std::string subject;               // Windows-1252
    std::string body;                  // Windows-1252
    std::string bodyType = "text/plain"; // or "text/html"
    std::vector<MailAttachment> attachments;
};

// The message in Internet form (MIME, each attachment in base 64, lines ended by CR LF).
std::string mail_compose(const MailMessage& message);

// Through the SMTP server of the settings when one is set, else the local mail transfer
// agent ("sendmail -t -i", the message on its standard input). False with the reason.
bool mail_send(const AppServerSettings& settings, const MailMessage& message, std::string& error);
