#pragma once
// Document tags in the SQL mirror: how many stored documents are tagged to a record.

// Live tags (status other than "D") of the document type for the key, in the payroll client's
// table "PAY_DocumentsTags_<client>"; 0 when the database cannot be reached, the statement
// fails or the session's payroll client is not a two-digit number.
int sqldocs_countTags(const char* docType, const char* key);

// As sqldocs_countTags, for a given table.
int sqldocs_countTagsIn(const char* table, const char* docType, const char* key);
