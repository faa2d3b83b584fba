#pragma once
// A criteria page of "Payroll Reports": built once, shown in the "Properties" area while its
// report is chosen; Generate writes the report text into the open print file.

#include "payreportfiles.h"

#include <QWidget>

class CReportPage : public QWidget {
public:
    explicit CReportPage(QWidget* parent) : QWidget(parent) {}
    // Fills the page's lists and sets its input formats (once, when the report list is built).
    virtual void Init(const PayReportContext& context) = 0;
    virtual void Generate(const PayReportContext& context) = 0;
    // The first showing of the page.
    virtual void FirstShown(const PayReportContext&) {}
};
