#pragma once
// The characters an e-mail address, subject and attachment name may hold (Windows code page).
// The e-mail address dialog checks its fields with these, and so does every other road by which
// an address reaches the server's mail command.

enum EmailField { EmailAddressField, EmailSubjectField, EmailAttachmentField };

// True when every character of the text is allowed in the field. Every field refuses control
// characters, '"', '\'', ';' and codes from 128; the address and the attachment name also
// refuse the codes 32 to 44, '/', ':' to '?', '\' and '|', except that the attachment name
// allows the space.
bool email_textAllowed(const char* text, EmailField field);
