/*
 * Shows the notes of one owner in a report list, each note as one or more rows tagged with its
 * record address. After setOwner, LoadNotes walks the note index and passes each address to
 * InsertNote, which reads the note, has noteList_rows turn it into rows and places them with
 * addRows. RemoveNote and SelectedNote find notes again by the tag. The note files must be open,
 * and loading or inserting replaces the current note shared by the note operations.
 */
#include "notelistctrl.h"

#include "isam.h"
#include "msgseam.h"
#include "notefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

NoteListSettings noteList_settingsFor(char kind) {
    NoteListSettings s;
    if (kind == 'T') {
        s.groupSort = s.titleSort = true;
        // Sorted notes have to be appended; putting each one at the top would reverse their order.
        s.insertAtTop = false;
        s.compact = true;
        s.wrap = true;
    } else if (kind == 'L') {
        s.titleColumn = true;
        s.oneRowPerLine = false;
        s.compact = true;
    }
    return s;
}

// Breaks a full line at its last blank, which the break replaces, or after the character that
// fills it when there is no blank: with width 5, "ab cdef" becomes "ab\ncdef" and "abcdefg"
// becomes "abcde\nfg".
std::string noteList_wrap(std::string text, int width) {
    int count = 0;
    long lastBlank = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            count = 0;
            lastBlank = -1;
            continue;
        }
        if (c == ' ')
            lastBlank = static_cast<long>(i);
        if (++count < width)
            continue;
        if (lastBlank >= 0) {
            text[static_cast<size_t>(lastBlank)] = '\n';
        } else {
            text.insert(i + 1, 1, '\n');
            // Steps onto the inserted break, so the loop goes on with the character after it.
            ++i;
        }
        count = 0;
        lastBlank = -1;
    }
    return text;
}

std::vector<std::string> noteList_lines(const std::string& text, int maxLines, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && static_cast<int>(lines.size()) < maxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are left out and do not count towards maxLines: "a\n\nb" gives two lines.
        if (end > start)
            lines.push_back(text.substr(start, std::min<size_t>(end - start, static_cast<size_t>(width))));
        start = end + 1;
    }
    return lines;
}

std::vector<NoteListRow> noteList_rows(const NoteListSettings& settings, char kind) {
    const std::string& stamp = note_field(NOTE_CREATED_STAMP);
    char date[16], time[8];
    // "20240315093000" gives "2024-03-15" and "09:30". The size tests keep the pointers inside a
    // short or empty stamp, whose missing parts come out blank.
    std::snprintf(date, sizeof date, "%4.4s-%2.2s-%2.2s", stamp.c_str(),
                  stamp.size() > 4 ? stamp.c_str() + 4 : "", stamp.size() > 6 ? stamp.c_str() + 6 : "");
    std::snprintf(time, sizeof time, "%2.2s:%2.2s", stamp.size() > 8 ? stamp.c_str() + 8 : "",
                  stamp.size() > 10 ? stamp.c_str() + 10 : "");
    const std::string& title = note_field(NOTE_TITLE);
    const std::string& user = note_field(NOTE_CREATED_USER);
    const std::string text = note_field(NOTE_DATA).substr(0, static_cast<size_t>(settings.maxText));
    std::vector<NoteListRow> rows;
    if (settings.compact && settings.oneRowPerLine) {
        NoteListRow header;
        header.background = kNoteHeaderColor;
        header.group = note_field(NOTE_CATEGORY);
        header.title = title;
        header.detail = !title.empty() && !settings.titleColumn ? title : user + " - " + date + " " + time;
        rows.push_back(header);
    }
    NoteListRow note;
    note.title = title;
    note.date = date;
    note.time = time;
    note.user = user;
    note.detail =
        text.substr(0, std::min<size_t>(text.find('\n'), static_cast<size_t>(settings.firstLineWidth)));
    if (kind == 'L')
        note.detailColor = kNoteLinkColor;
    // Without a header row the note's own row carries the header colour and marks where the note
    // begins.
    if (settings.oneRowPerLine && !settings.compact)
        note.background = kNoteHeaderColor;
    rows.push_back(note);
    if (settings.oneRowPerLine) {
        const std::vector<std::string> lines =
            noteList_lines(settings.wrap ? noteList_wrap(text, settings.firstLineWidth) : text);
        // The loop below starts at the second line, so the first must come from the same wrapped
        // text for the rows to join up.
        if (settings.wrap && !lines.empty())
            rows.back().detail = lines[0];
        for (size_t i = 1; i < lines.size(); ++i) {
            NoteListRow line;
            line.detail = lines[i];
            rows.push_back(line);
        }
    }
    return rows;
}

CNoteListCtrl::CNoteListCtrl(QWidget* parent) : CReportCtrl(parent) {
    struct Column {
        const char* title;
        int width;
    };
    // The order must be that of the Col constants, by which addRows and setSettings address the
    // columns.
    for (const Column& c : {Column{"Group", 10}, Column{"Title", 15}, Column{"Date", 9}, Column{"Time", 6},
                            Column{"User", 10}, Column{"Detail", 40}}) {
        CReportColumnDef def;
        def.title = c.title;
        def.type = '@';
        def.width = c.width;
        AddColumn(def);
    }
    setSettings(settings_);
}

// Columns change at once, but rows already in the list stay as they were built until LoadNotes
// runs again.
void CNoteListCtrl::setSettings(const NoteListSettings& settings) {
    settings_ = settings;
    setColumnHidden(ColGroup, !settings_.groupSort);
    setColumnHidden(ColTitle, !settings_.titleColumn);
    for (int c : {ColDate, ColTime, ColUser})
        setColumnHidden(c, settings_.compact);
}

void CNoteListCtrl::setOwner(const std::string& ownerKey, char kind, char category) {
    // Recorded before the padding, since an empty key would become 15 blanks and no longer look
    // missing.
    ownerGiven_ = !ownerKey.empty();
    char padded[16];
    std::snprintf(padded, sizeof padded, "%-15.15s", ownerKey.c_str());
    ownerKey_ = padded;
    kind_ = kind;
    category_ = category == ' ' ? 0 : category;
}

void CNoteListCtrl::LoadNotes() {
    DeleteRows(RPT_ALL);
    if (!ownerGiven_) {
        msg_box("QOR Internal Error, Note ID Missing");
        return;
    }
    char target[kNoteKeyLength + 1];
    // The stamp, and a category not given, are left blank. Blanks sort before digits and letters,
    // so the search lands on the owner's first note.
    std::snprintf(target, sizeof target, "%c%-15.15s%c%-14.14s", kind_, ownerKey_.c_str(),
                  category_ ? category_ : ' ', "");
    // One character of kind and 15 of owner, plus one when a single category is wanted. The first
    // key that differs in these ends the walk, as keys of one owner and kind lie together.
    const size_t matched = category_ ? 17 : 16;
    std::vector<std::pair<std::string, long>> sorted;
    char found[kNoteKeyLength + 8] = {};
    for (long a = GTEKEY(kNoteIndexFile, target, found); a != 0; a = NXTKEY(kNoteIndexFile, found)) {
        if (std::memcmp(found, target, matched) != 0)
            break;
        if (!settings_.groupSort) {
            InsertNote(a);
            continue;
        }
        note_setAddress(a);
        note_readRecord();
        char order[64];
        // Group first, then title, each compared on 15 characters; a shorter one is blank-filled
        // so that the parts line up. The address at the end keeps two notes from comparing equal.
        if (settings_.titleSort)
            std::snprintf(order, sizeof order, "%-15.15s %-15.15s %ld", note_field(NOTE_CATEGORY).c_str(),
                          note_field(NOTE_TITLE).empty() ? " " : note_field(NOTE_TITLE).c_str(), a);
        else
            std::snprintf(order, sizeof order, "%-15.15s %ld", note_field(NOTE_CATEGORY).c_str(), a);
        sorted.emplace_back(order, a);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [order, a] : sorted)
        InsertNote(a);
}

// The new rows' first position, or -1 with the list unchanged when no record can be read. A row
// given by the caller goes before the setting for top or end.
int CNoteListCtrl::InsertNote(long address, int row) {
    note_setAddress(address);
    if (!note_readRecord())
        return -1;
    const int at = row >= 0 ? row : settings_.insertAtTop ? 0 : GetRowCount();
    return addRows(noteList_rows(settings_, kind_), address, at);
}

int CNoteListCtrl::addRows(const std::vector<NoteListRow>& rows, long address, int at) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const NoteListRow& r = rows[i];
        const int row = InsertRow(at + static_cast<int>(i), r.group.c_str());
        SetCellText(row, ColTitle, r.title.c_str());
        SetCellText(row, ColDate, r.date.c_str());
        SetCellText(row, ColTime, r.time.c_str());
        SetCellText(row, ColUser, r.user.c_str());
        SetCellText(row, ColDetail, r.detail.c_str());
        // Each row of the note gets the tag, header and further lines included, so a selection on
        // one of them leads to the note.
        SetRowTag(row, static_cast<int>(address));
        if (r.background != kNoColor)
            for (int c = ColGroup; c <= ColDetail; ++c)
                SetCellBackColor(row, c, r.background, false);
        if (r.detailColor != kNoColor)
            SetCellTextColor(row, ColDetail, r.detailColor, false);
    }
    return at;
}

int CNoteListCtrl::RemoveNote(long address) {
    int first = -1;
    // From the bottom up, so that a deletion does not shift rows still to be checked. The last
    // match is the topmost row, where InsertNote can put the note back; -1 when there was none.
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        if (GetRowTag(row) != static_cast<int>(address))
            continue;
        DeleteRow(row, false);
        first = row;
    }
    return first;
}

// 0 means no selection. note_edit takes the address 0 as a request to add a note, so a caller must
// tell the two apart.
long CNoteListCtrl::SelectedNote() const {
    const int row = FindNextRow(RPT_SELECTED, -1);
    return row >= 0 ? GetRowTag(row) : 0;
}
