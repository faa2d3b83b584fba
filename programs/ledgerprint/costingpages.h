/*
 * Declares two criteria pages that the reports window drives through the CReportPage interface,
 * and the dialog one of them opens. Init prepares a page from the context, and Generate reads its
 * inputs and runs the report. The accessors hand out the live widgets, so a caller can set
 * criteria as a user would.
 */
#pragma once
// The pages "Costing Summary" and "GL Posting File", and the "GL Limits" dialog of the detailed
// GL report.

#include "glposting.h"
#include "reportpage.h"

#include <QDialog>

#include <array>
#include <functional>

class CQOR_ComboBox;
class CQOR_Input;
class QLabel;
class QPushButton;

class CCostingSummaryPage : public CReportPage {
public:
    explicit CCostingSummaryPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;

    CQOR_Input* job() const { return m_job; }
    CQOR_Input* department() const { return m_department; }
    CQOR_Input* start() const { return m_start; }
    CQOR_Input* end() const { return m_end; }
    CQOR_Input* eiFactor() const { return m_eiFactor; }
    CQOR_ComboBox* summarize() const { return m_summarize; }
    CQOR_Input* heading() const { return m_heading; }

private:
    CQOR_Input* m_job;
    CQOR_Input* m_department;
    CQOR_Input* m_start;
    CQOR_Input* m_end;
    CQOR_Input* m_eiFactor;
    CQOR_ComboBox* m_summarize;
    CQOR_Input* m_heading;
};

// Edits a GlLimits owned by the caller. The inputs are a working copy until OnOK stores them.
class CGlLimitsDlg : public QDialog {
public:
    CGlLimitsDlg(GlLimits& limits, QWidget* parent);
    CQOR_Input* minimum(int i) const { return m_min[static_cast<size_t>(i)]; }
    CQOR_Input* maximum(int i) const { return m_max[static_cast<size_t>(i)]; }
    // Leaving a minimum copies it into its maximum.
    void OnLeaveMinimum(int i);
    void OnClear();
    void OnOK();

private:
    // A reference, so OnOK changes the caller's limits directly.
    GlLimits& m_limits;
    // Index i here, in m_max and in both halves of the limits names the same limit. The accessors
    // do not check it, so it must lie from 0 to kGlLimitCount - 1.
    std::array<CQOR_Input*, kGlLimitCount> m_min{};
    std::array<CQOR_Input*, kGlLimitCount> m_max{};
};

class CGlPostingFilePage : public CReportPage {
public:
    explicit CGlPostingFilePage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;
    void OnTypeChange();
    void OnMoreLimits();

    CQOR_ComboBox* type() const { return m_type; }
    CQOR_Input* start() const { return m_start; }
    CQOR_Input* end() const { return m_end; }
    CQOR_ComboBox* view() const { return m_view; }
    QPushButton* moreLimits() const { return m_more; }
    GlLimits& limits() { return m_limits; }
    // Runs the limits dialog; tests replace it.
    std::function<void(CGlLimitsDlg&)> runLimits;

private:
    CQOR_ComboBox* m_type;
    CQOR_Input* m_start;
    CQOR_Input* m_end;
    CQOR_ComboBox* m_view;
    // The form's own label for m_view, kept so that both can be hidden together.
    QWidget* m_viewLabel = nullptr;
    QPushButton* m_more;
    // Lives as long as the page, so the limits carry over from one opening of the dialog to the
    // next and from run to run.
    GlLimits m_limits;
};
