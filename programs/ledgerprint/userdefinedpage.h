#pragma once
// The page "User Defined": a report definition of the data folder, previewed or printed as text
// or exported as a spreadsheet.

#include "reportpage.h"

#include <string>

class CQOR_ComboBox;

class CUserDefinedPage : public CReportPage {
public:
    explicit CUserDefinedPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;
    // A report is chosen in "Report Name".
    bool HasReport() const;
    // Generates the chosen report into a spreadsheet job on the file.
    void Export(const PayReportContext& context, const std::string& path);

    CQOR_ComboBox* reportName() const { return m_name; }

private:
    CQOR_ComboBox* m_name;
};
