/*
 * Builds two report criteria pages and a modal dialog of GL limits, and turns what their inputs
 * hold into the criteria for a generator. Each Generate reads the inputs afresh, fills a local
 * criteria object and passes it on with the context. The limits are the one value kept apart from
 * the inputs: the dialog edits the posting page's own GlLimits through a reference and writes to
 * it only on OK. The posting page's type decides whether the view list and the limits button are
 * shown.
 */
#include "costingpages.h"

#include "combobox.h"
#include "costingreport.h"
#include "input.h"
#include "numtext.h"
#include "pagehelpers.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CCostingSummaryPage::CCostingSummaryPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    // "All" is only a cue. An empty input yields an empty string from page_value, so the word
    // never reaches the criteria.
    m_job = page_addInput(this, form, "Job Number", '@', 7, "All");
    m_department = page_addInput(this, form, "Department", '@', 2, "All");
    std::tie(m_start, m_end) = page_addRange(this, form, "Date Range", 'G', 6);
    m_eiFactor = page_addInput(this, form, "EI Factor", 'C', 7);
    m_summarize = page_addList(this, form, "Summarize", {{"Y", "Yes"}, {"N", "No"}}, "N");
    m_heading = page_addInput(this, form, "Report Heading", '@', 35);
}

void CCostingSummaryPage::Init(const PayReportContext& context) {
    // The context's factor is a starting value. Generate takes the factor from the input, so an
    // edit by the user counts for that run.
    m_eiFactor->SetValueDouble(context.eiFactor, 4);
}

void CCostingSummaryPage::Generate(const PayReportContext& context) {
    CostingCriteria k;
    k.heading = page_value(m_heading);
    k.start = page_value(m_start);
    k.end = page_value(m_end);
    k.job = page_value(m_job);
    k.department = page_value(m_department);
    k.summarize = page_code(m_summarize) == "Y";
    k.eiFactor = num_parse(page_value(m_eiFactor));
    costing_generate(context, k);
}

// The caller's limits are held by reference and must outlive the dialog.
CGlLimitsDlg::CGlLimitsDlg(GlLimits& limits, QWidget* parent) : QDialog(parent), m_limits(limits) {
    setWindowTitle(QStringLiteral("GL Limits"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Minimum"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum"), this), 0, 2);
    for (int i = 0; i < kGlLimitCount; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(gllimits_title(i)), this), i + 1, 0);
        // Side 0 is the minimum in column 1, side 1 the maximum in column 2. Both get the same
        // type and length, so a minimum can be copied into its maximum.
        for (int side = 0; side < 2; ++side) {
            auto* input = new CQOR_Input(this);
            input->SetFormat(gllimits_type(i), gllimits_length(i), 0);
            const std::string& kept =
                side == 0 ? m_limits.minimum[static_cast<size_t>(i)] : m_limits.maximum[static_cast<size_t>(i)];
            input->SetValue(kept);
            grid->addWidget(input, i + 1, side + 1);
            (side == 0 ? m_min : m_max)[static_cast<size_t>(i)] = input;
        }
        // The row number is captured by value, because the callback runs long after the loop has
        // ended.
        m_min[static_cast<size_t>(i)]->SetKillFocusCallback([this, i](CQOR_Input*) { OnLeaveMinimum(i); });
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    // Row 0 holds the headings and rows 1 to kGlLimitCount the limits, so the buttons take the
    // next row, across all three columns.
    grid->addLayout(buttons, kGlLimitCount + 1, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &CGlLimitsDlg::OnOK);
    connect(clear, &QPushButton::clicked, this, &CGlLimitsDlg::OnClear);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The copy is unconditional, so a maximum that differs from its minimum has to be entered after
// leaving the minimum.
void CGlLimitsDlg::OnLeaveMinimum(int i) {
    m_max[static_cast<size_t>(i)]->SetValue(m_min[static_cast<size_t>(i)]->GetValueStr());
}

// Empties the inputs only. The stored limits change when OK follows; Cancel after Clear keeps
// them.
void CGlLimitsDlg::OnClear() {
    for (int i = 0; i < kGlLimitCount; ++i) {
        m_min[static_cast<size_t>(i)]->SetValue("");
        m_max[static_cast<size_t>(i)]->SetValue("");
    }
}

void CGlLimitsDlg::OnOK() {
    for (int i = 0; i < kGlLimitCount; ++i) {
        m_limits.minimum[static_cast<size_t>(i)] = page_value(m_min[static_cast<size_t>(i)]);
        m_limits.maximum[static_cast<size_t>(i)] = page_value(m_max[static_cast<size_t>(i)]);
    }
    accept();
}

CGlPostingFilePage::CGlPostingFilePage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_type = page_addList(this, form, "Type", {{"S", "Summary"}, {"C", "Complete"}, {"D", "Detailed"}}, "S");
    std::tie(m_start, m_end) = page_addRange(this, form, "Date Range", 'G', 6);
    m_view = page_addList(this, form, "View", {{"M", "Current Month"}, {"Y", "Year to Date"}}, "M");
    // The form knows the label only once page_addList has added the row.
    m_viewLabel = form->labelForField(m_view);
    m_more = new QPushButton(QStringLiteral("More Limits"), this);
    form->addRow(QString(), m_more);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) { OnTypeChange(); });
    connect(m_more, &QPushButton::clicked, this, &CGlPostingFilePage::OnMoreLimits);
    runLimits = [](CGlLimitsDlg& dialog) { dialog.exec(); };
    // The list got its "S" before the signal was connected, so the handler must be called once
    // here to hide the controls for detailed reports.
    OnTypeChange();
}

void CGlPostingFilePage::Init(const PayReportContext&) {}

// Hiding does not reset anything: a view or limits set under "D" survive a change of type, and
// Generate still passes them on.
void CGlPostingFilePage::OnTypeChange() {
    const bool detailed = page_code(m_type) == "D";
    m_view->setVisible(detailed);
    if (m_viewLabel)
        m_viewLabel->setVisible(detailed);
    m_more->setVisible(detailed);
}

void CGlPostingFilePage::OnMoreLimits() {
    CGlLimitsDlg dialog(m_limits, this);
    runLimits(dialog);
}

void CGlPostingFilePage::Generate(const PayReportContext& context) {
    GlPostingCriteria k;
    // The generator takes the code's first character, such as 'D' from "D". With no row chosen the
    // code is empty and this gives the null character.
    k.type = page_code(m_type).c_str()[0];
    k.start = page_value(m_start);
    k.end = page_value(m_end);
    k.view = page_code(m_view).c_str()[0];
    k.limits = m_limits;
    glposting_generate(context, k);
}
