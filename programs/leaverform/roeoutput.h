#pragma once
// The three outputs of the "Print / Export" dialog, each produced at once from the record: the
// pre-printed form printout, the ROE Web file and the manual printout.

#include "roeprint.h"
#include "roerecord.h"

class CEiPeriodFile;
class QWidget;

enum RoeOutputKind { RoeOutputForm = 1, RoeOutputXml = 2, RoeOutputManual = 3 };

inline constexpr const char* kRoeWebTitle = "Save ROEWeb Export File";
inline constexpr const char* kRoeWebFilter = "ROEWeb files (*.BLK)|*.BLK||";

struct RoeOutputJob {
    RoeRecord* record = nullptr;
    const RoeEmployee* employee = nullptr;
    RoeCompany company;
    RoeContact contact;
    CEiPeriodFile* eiPeriods = nullptr;
    QWidget* owner = nullptr;
};

// Recomputes the insurable periods for the kind and produces the output. Printouts go to
// "<Local>" in payroll-alone mode, else to the viewer with its control file; the ROE Web file
// is written in the data folder and copied where the user chooses.
void roe_output(int kind, RoeOutputJob& job);

// The web addresses of the success message, from the installation's settings.
std::string roe_webSiteAddress();
std::string roe_validationAddress();
