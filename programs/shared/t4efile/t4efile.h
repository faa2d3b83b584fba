#pragma once
// The T4 return of the CRA's Internet filing: the T4Slip elements of the e-file batch, the T619
// transmitter record, the T4Summary with the totals, written in UTF-8 by Qt's XML writer from
// the records' Windows-1252 texts. Every value is checked against its element's rule in the
// CRA's schema before anything is written, so that what is written is a return the CRA takes.

#include "t4settings.h"
#include "t4slip.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

class QXmlStreamWriter;

// Boxes 14, 16, 18, 20, 22, 52 and 16A of the employees in the batch.
struct T4EfileTotals {
    double box14 = 0, box16 = 0, box18 = 0, box20 = 0, box22 = 0, box52 = 0, box16A = 0;
};

// The batch of a run: the T4Slip elements added since the last export (continuation slips
// included) and the running totals of the employees' first slips.
struct T4EfileBatch {
    int count = 0;
    T4EfileTotals totals;
};

// What every slip takes from the client's settings.
struct T4SlipContext {
    std::string province;   // the tax-table choice's province ("ONT")
    std::string bn;         // "bn" of pyt4sum
    std::string reportType; // "rpt_tcd" of pyt619
};

// One element of the return: a value (UTF-8), or the elements inside it.
struct T4XmlNode {
    std::string name;
    std::string text;
    bool leaf = false;
    std::vector<T4XmlNode> children;
};

// The CRA code of a province of employment from the tax-table choice's name ("ONT" ON, "PEI"
// PE, "YK" YT, "CAN" ZZ, the CRA's own codes as they are); false when it has none.
bool t4efile_employmentProvince(const std::string& name, std::string* code);
// The CRA code of an address's province: a two-letter code, the tax-table name or the
// province's name in any letter case ("Ont", "Ontario"); false when it has none.
bool t4efile_addressProvince(const std::string& name, std::string* code);

// The slip's "sin" as written: the master's SIN without blanks and dashes, "000000000" for an
// employee without one (fewer than 3 characters).
std::string t4efile_sin(const T4SlipData& slip);
// "SIN <sin> of <name> fails its check digit" or "... is not 9 digits": a slip the CRA refuses
// although the schema takes it; empty for a valid SIN and for "000000000".
std::string t4efile_sinProblem(const T4SlipData& slip);

// The other-information element of a box ("box_%d" for a box without one).
std::string write_other_info(int box);
// An amount as the return holds it: rounded to cents, "0.00" for less than half a cent.
std::string t4efile_amount(double value);
// The submission reference of a filing written at the moment: eight characters, "T" and the
// moment in base 36, so that no two filings of the transmitter share one.
std::string t4efile_submissionReference(time_t moment);

// The employee's T4Slip elements from the other-information box startBox on: a further one
// for the boxes past the sixth. problems receives every value the CRA would refuse ("%s of %s
// is not accepted by the CRA: %s" and the province message), notes what is not filed (box 76).
std::vector<T4XmlNode> t4efile_slipNodes(const T4SlipData& slip, const T4SlipContext& context,
                                         std::vector<std::string>* problems, std::vector<std::string>* notes);

// Adds the employee to the batch: the T4Slip elements appended to batchBytes (the batch file's
// contents, a sequence of T4Slip elements), counted, and the first slip's boxes added to the
// totals. False with the problems, batch and bytes unchanged.
bool write_t4_slip(std::string& batchBytes, T4EfileBatch& batch, const T4SlipData& slip,
                   const T4SlipContext& context, std::vector<std::string>* problems,
                   std::vector<std::string>* notes);

// The T619 from the transmitter form's values; notes says what the CRA's layout leaves out.
T4XmlNode write_t619(const std::vector<T4SettingsField>& transmitter, std::vector<std::string>* problems,
                     std::vector<std::string>* notes);
// The T4Summary from the employer form's values, with the report type of the transmitter form,
// the year, the slip count and the totals (employer EI the factor times box 18).
T4XmlNode write_t4_summary(const std::vector<T4SettingsField>& employer, const std::string& reportType, int year,
                           double eiFactor, int slips, const T4EfileTotals& totals,
                           std::vector<std::string>* problems);

void t4efile_writeNode(QXmlStreamWriter& writer, const T4XmlNode& node);

enum class T4ReturnResult { Written, BatchUnreadable, Refused };
// The whole return into xml: the submission header, the T619, the batch's T4Slip elements read
// back, the T4Summary and the trailer. Refused with the problems of the settings' values.
T4ReturnResult t4efile_writeReturn(const std::string& batchBytes, const std::vector<T4SettingsField>& transmitter,
                                   const std::vector<T4SettingsField>& employer, int year, double eiFactor,
                                   const T4EfileTotals& totals, std::string* xml, std::vector<std::string>* problems,
                                   std::vector<std::string>* notes);

// The value of the field with the tag, empty when the form has none.
std::string t4efile_value(const std::vector<T4SettingsField>& fields, const std::string& tag);

// The start check of the two settings files: empty when e-filing is configured, else the
// message that says what is missing ("Configuration" or "Utilities" as where to go).
std::string t4efile_settingsMessage(const std::string& transmitterPath, const std::string& employerPath,
                                    bool payAlone);

// "%d T4 Slip%s in EFile Batch\nPress Export when complete".
std::string t4efile_batchText(int count);
// The rows of the Export Summary: name and value.
std::vector<std::pair<std::string, std::string>> t4efile_summaryRows(const T4EfileBatch& batch, double eiFactor);
