/*
 * Declares three criteria pages with one life cycle: the constructor builds the widgets, Init does
 * any setup that needs data, and Generate reads the widgets and starts the report. The pages store
 * no criteria of their own, so the widgets are the only state.
 */
#pragma once
// The pages "Employee List", "Employee Record" and "Cheque Listing".

#include "reportpage.h"

class CQOR_ComboBox;
class CQOR_Input;

class CEmployeeListPage : public CReportPage {
public:
    explicit CEmployeeListPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;

    CQOR_ComboBox* sortOrder() const { return m_sort; }
    CQOR_ComboBox* category() const { return m_category; }
    CQOR_ComboBox* status() const { return m_status; }
    CQOR_Input* heading() const { return m_heading; }

private:
    CQOR_ComboBox* m_sort;
    CQOR_ComboBox* m_category;
    CQOR_ComboBox* m_status;
    CQOR_Input* m_heading;
};

// The employee list can be typed into as well as chosen from, and Generate handles the two cases
// differently.
class CEmployeeRecordPage : public CReportPage {
public:
    explicit CEmployeeRecordPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;

    CQOR_ComboBox* employee() const { return m_employee; }
    CQOR_ComboBox* sortOrder() const { return m_sort; }

private:
    // A row's code is the employee number as stored; its text is a shortened number and the name.
    CQOR_ComboBox* m_employee;
    CQOR_ComboBox* m_sort;
};

// The status list's codes are digits, which Generate turns into an int.
class CChequeListingPage : public CReportPage {
public:
    explicit CChequeListingPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;

    CQOR_ComboBox* status() const { return m_status; }
    CQOR_Input* start() const { return m_start; }
    CQOR_Input* end() const { return m_end; }

private:
    CQOR_ComboBox* m_status;
    CQOR_Input* m_start;
    CQOR_Input* m_end;
};
