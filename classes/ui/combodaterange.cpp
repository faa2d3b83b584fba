/*
 * Offers preset date ranges and a custom entry in a drop list, and turns the chosen one into a
 * start and an end date. Each item's value is its range code, which GetRange reads back as a
 * number for ComputeRange. OnSelChange, which SetValueAndNotify also runs, asks for custom dates
 * when needed and then refreshes startDate and endDate.
 */
#include "combodaterange.h"

#include "qorservices.h"
#include "questionrecord.h"
#include "resources.h"

#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CQOR_ComboDateRange::CQOR_ComboDateRange(const char* todayText, QWidget* parent)
    : CQOR_ComboBox(parent, KindDropList), DateRangeDates(todayText) {}

void CQOR_ComboDateRange::FillRanges(const char* todayText) {
    for (int code = RangeAny; code <= RangeLastYear; ++code)
        AddItemNumber(code, RangeName(code));
    AddItemNumber(RangeCustom, "Custom...");
    SetToday(todayText);
}

void CQOR_ComboDateRange::GetRange(char* start, char* end) {
    // A value that is no item's code counts as Any.
    ComputeRange(currentIndex() >= 0 ? std::atoi(GetValue()) : RangeAny, start, end);
}

void CQOR_ComboDateRange::AskCustomRange() {
    const QorServices& s = qor_services();
    if (!s.questionBoxEx)
        return;
    // Static because the box holds a pointer to it; loaded once, at the first question.
    static const QIcon icon = res_loadIcon("sched_day.ico", 24);
    QuestionRecord box;
    box.type = 'G';
    box.length = 15;
    std::snprintf(box.prompt, sizeof box.prompt, "Start");
    std::snprintf(box.title, sizeof box.title, "Date Range");
    std::snprintf(box.okText, sizeof box.okText, "Accept");
    std::snprintf(box.defaultAnswer, sizeof box.defaultAnswer, "%s", customStart);
    box.icon = icon.isNull() ? nullptr : &icon;
    QuestionRecord endQuestion;
    if (s.questionBoxAddQuestionQ)
        s.questionBoxAddQuestionQ(&box, &endQuestion, "End", 'G', 15, 0, 0, customEnd);
    if (!s.questionBoxEx(&box))
        return;
    const char* start = s.questionBoxGetAnswer ? svc_text(s.questionBoxGetAnswer(&box, 0)) : box.answer;
    // Copied before the second answer is fetched, so the start text does not depend on that call
    // leaving the first buffer alone.
    std::string startText = start;
    const char* end = s.questionBoxGetAnswer ? svc_text(s.questionBoxGetAnswer(&box, 1)) : endQuestion.answer;
    SetCustomRange(startText.c_str(), end);
}

void CQOR_ComboDateRange::SetValueAndNotify(const std::string& code) {
    SetValue(code);
    OnSelChange();
}

void CQOR_ComboDateRange::OnSelChange() {
    // A true result ends the handling here: no custom question, and the dates stay as they were.
    if (routeNotification(NotifySelChange))
        return;
    if (std::atoi(GetValue()) == RangeCustom && currentIndex() >= 0)
        AskCustomRange();
    // The custom dates too are handed on in the output form the owner asked for.
    GetRange(startDate, endDate);
    // Comes last, so whatever the base class sets off finds the new dates in place.
    CQOR_ComboBox::OnSelChange();
}
