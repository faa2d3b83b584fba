#pragma once
// Validation of the XML files the programs write against the published schemas of the shared
// reference data (../shared/reference/schemas beside the clone), read in place with xmllint.

#include <filesystem>
#include <string>

// The schema file under the reference folder's schemas/ ("cra/T619_T4.xsd"), or empty when
// this clone has no reference data.
std::filesystem::path referenceSchema(const std::string& relative);

// xmllint's verdict (--noout --nonet --schema) on the file: empty when the schema takes it,
// else what xmllint said, with its exit status.
std::string schemaErrors(const std::filesystem::path& schema, const std::string& file);
