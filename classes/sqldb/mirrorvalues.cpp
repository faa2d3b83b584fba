/*
 * Turns fixed-width record fields into SQL column definitions and values. mirror_columns reduces a
 * layout to columns with a kind, width and offset; mirror_createStatement and mirror_value both
 * work from such columns, so table and values agree when given the same ones. Dates and times that
 * fail their checks come out flagged null instead of raising an error.
 */
#include "mirrorvalues.h"

#include "codepage.h"
#include "datetext.h"
#include "fieldlayout.h"
#include "numtext.h"

#include <cstdio>
#include <cstring>

namespace {

MirrorColumnKind kindOf(const FieldDef& field) {
    switch (field.type) {
    case 'A':
        return MirrorColumnKind::Id;
    case 'E':
        return MirrorColumnKind::Digits;
    case 'B':
    case 'C':
    case 'D':
    case 'H':
        return MirrorColumnKind::Number;
    case 'G':
        // Fourteen characters hold a date and a time, YYYYMMDDHHMMSS; any other length of this
        // type is treated as a date alone.
        return field.length == 14 ? MirrorColumnKind::DateTime : MirrorColumnKind::Date;
    case 'J':
        return MirrorColumnKind::Date;
    default:
        return MirrorColumnKind::Text;
    }
}

// The field's bytes up to its first NUL, trailing blanks removed.
std::string fieldText(const char* record, int offset, int width) {
    const char* begin = record + offset;
    // Bounded by the width, as a full field may run straight into the next one with no NUL
    // between.
    std::size_t length = strnlen(begin, static_cast<std::size_t>(width));
    while (length > 0 && begin[length - 1] == ' ')
        --length;
    return std::string(begin, length);
}

bool allDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// std::stoi throws on text that does not start with a number, so callers check the length and
// allDigits first.
int number(const std::string& text, std::size_t from, std::size_t length) {
    return std::stoi(text.substr(from, length));
}

bool validDay(int year, int month, int day) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. The table allows 29 February, and the next
    // step then asks for a leap year; date_isLeapYear is given years since 1900, so 2024 goes in
    // as 124.
    if (year < 1000 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    return month != 2 || day < 29 || date_isLeapYear(year - 1900);
}

// YYYYMMDD as YYYY-MM-DD; empty when it is not a date.
std::string isoDate(const std::string& longForm) {
    if (longForm.size() != 8 || !allDigits(longForm))
        return {};
    int year = number(longForm, 0, 4), month = number(longForm, 4, 2), day = number(longForm, 6, 2);
    if (!validDay(year, month, day))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

std::vector<MirrorColumn> mirror_columns(const MirrorTableEntry& entry) {
    std::vector<MirrorColumn> columns;
    const FieldTable& table = *entry.layout;
    for (int n = 1; n <= table.fieldCount; ++n) {
        const FieldDef& field = table.fields[n];
        if (!mirror_fieldMirrored(entry, n) || field.type == '^')
            continue;
        // The number and offset come from the full layout, so a field left out does not shift
        // those after it.
        columns.push_back({n, field.name, kindOf(field), field.length, layout::offsetOf(table.fields, n)});
    }
    return columns;
}

std::string mirror_quoteIdentifier(const std::string& name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        // A backtick inside the name is doubled, as a single one would end the identifier early.
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

std::string mirror_createStatement(const std::string& table, const std::vector<MirrorColumn>& columns) {
    // IF NOT EXISTS leaves a table that is already there untouched, even when its columns differ
    // from this list.
    std::string statement =
        "CREATE TABLE IF NOT EXISTS " + mirror_quoteIdentifier(table) + " (`CtreeDRN` BIGINT NOT NULL PRIMARY KEY";
    for (const MirrorColumn& column : columns) {
        statement += ", " + mirror_quoteIdentifier(column.name) + " ";
        switch (column.kind) {
        case MirrorColumnKind::Number:
            statement += "DOUBLE";
            break;
        case MirrorColumnKind::Date:
            statement += "DATE NULL";
            break;
        case MirrorColumnKind::DateTime:
            statement += "DATETIME NULL";
            break;
        // Text, Id and Digits all land here. latin1 has one byte to a character, so the field's
        // width in bytes serves as the VARCHAR length.
        default:
            statement += "VARCHAR(" + std::to_string(column.width) + ")";
        }
    }
    return statement + ") CHARACTER SET latin1";
}

MirrorValue mirror_value(const MirrorColumn& column, const char* record) {
    MirrorValue value;
    // The record must have the layout the column was built from, since offset and width are used
    // as they stand.
    std::string text = fieldText(record, column.offset, column.width);
    switch (column.kind) {
    case MirrorColumnKind::Text:
        value.text = text_oemToAnsi(text);
        break;
    case MirrorColumnKind::Id: {
        // The query builder strips leading zeros and the searches compare IDs with '=': the
        // mirror holds them the same way.
        std::size_t first = text.find_first_not_of(' ');
        std::string trimmed = first == std::string::npos ? std::string() : text.substr(first);
        // Blanks followed by 00120 give 120, 0000 gives 0, and a blank field stays empty.
        std::size_t nonZero = trimmed.find_first_not_of('0');
        if (nonZero == std::string::npos)
            value.text = trimmed.empty() ? "" : "0";
        else
            value.text = text_oemToAnsi(trimmed.substr(nonZero));
        break;
    }
    case MirrorColumnKind::Digits:
        // Drops everything but digits, so 555-1234 is held as 5551234.
        for (char c : text) {
            if (c >= '0' && c <= '9')
                value.text += c;
        }
        break;
    case MirrorColumnKind::Number:
        value.isNumber = true;
        value.number = num_parse(text);
        break;
    case MirrorColumnKind::Date: {
        std::string longForm = text;
        if (column.width == 6) {
            char buffer[16] = {};
            // A six-character date must fill its field and pass date_check, which returns 0 for
            // acceptance; anything else is null.
            if (text.size() != 6 || date_check(text.c_str()) != 0) {
                value.null = true;
                break;
            }
            std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
            // Rewrites the buffer in place, hence its room beyond six characters; isoDate accepts
            // only the eight-character form.
            date_toLongForm(buffer, 0);
            longForm = buffer;
        }
        value.text = isoDate(longForm);
        value.null = value.text.empty();
        break;
    }
    case MirrorColumnKind::DateTime: {
        // The date is settled first. Without a valid one the time parts stay 0 rather than being
        // cut from text that may be too short or not numeric, where number would throw.
        // 20240229143005 becomes 2024-02-29 14:30:05, while an hour of 24 gives null.
        std::string date = text.size() == 14 && allDigits(text) ? isoDate(text.substr(0, 8)) : std::string();
        int hour = date.empty() ? 0 : number(text, 8, 2), minute = date.empty() ? 0 : number(text, 10, 2),
            second = date.empty() ? 0 : number(text, 12, 2);
        if (date.empty() || hour > 23 || minute > 59 || second > 59) {
            value.null = true;
            break;
        }
        char stamp[80];
        std::snprintf(stamp, sizeof stamp, "%s %02d:%02d:%02d", date.c_str(), hour, minute, second);
        value.text = stamp;
        break;
    }
    }
    return value;
}
