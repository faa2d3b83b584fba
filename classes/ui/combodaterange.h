#pragma once
// A combo of preset date ranges (daterange.h) that turns the chosen one into a start and an
// end date; a custom range is asked in a question box.

#include "combobox.h"
#include "daterange.h"

class CQOR_ComboDateRange : public CQOR_ComboBox, public DateRangeDates {
    Q_OBJECT
public:
    explicit CQOR_ComboDateRange(const char* today = "", QWidget* parent = nullptr);

    void FillRanges(const char* todayText);
    // The dates of the selected range; a code that is no range gives Any.
    void GetRange(char* start, char* end);
    // Asks the custom range; a cancel keeps the one before.
    void AskCustomRange();
    void SetValueAndNotify(const std::string& code);

protected:
    void OnSelChange() override;
};
