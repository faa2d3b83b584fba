#pragma once
// The notes list: the rows a note shows (a class tests call without a window), and the list
// control that loads one owner's notes from the note files and keeps their rows.

#include "reportctrl.h"
#include "themecolors.h"

#include <string>
#include <vector>

constexpr ColorRef kNoteHeaderColor = rgbColor(214, 224, 245);
constexpr ColorRef kNoteLinkColor = rgbColor(1, 77, 225);

struct NoteListSettings {
    bool insertAtTop = true;   // new rows at the top
    bool oneRowPerLine = true; // every text line a row of its own
    bool compact = false;      // one header row per note, no date, time and user columns
    bool wrap = false;         // long lines wrapped (compact with one row per line)
    bool groupSort = false;    // sorted by group
    bool titleSort = false;    // and by title
    bool titleColumn = false;
    int maxText = 8000;
    int firstLineWidth = 120;
};

// The list's settings for a note kind: 'T' group-sorted with titles, appended, compact and
// wrapped; 'L' compact with a title column, one row per note; any other kind the defaults.
NoteListSettings noteList_settingsFor(char kind);

// One row of a note.
struct NoteListRow {
    std::string group, title, date, time, user, detail;
    ColorRef background = kNoColor;  // across the row
    ColorRef detailColor = kNoColor; // the Detail text
};

// The text with line breaks put in at every width characters since the last one: at the last
// blank since that break, or after the character reached when there is none.
std::string noteList_wrap(std::string text, int width);
// The text cut at its line feeds into at most maxLines lines of at most width characters;
// empty lines are not kept.
std::vector<std::string> noteList_lines(const std::string& text, int maxLines = 100, int width = 255);
// The rows of the current note (note_field) in the list's settings for the kind.
std::vector<NoteListRow> noteList_rows(const NoteListSettings& settings, char kind);

class CNoteListCtrl : public CReportCtrl {
    Q_OBJECT
public:
    enum Column { ColGroup, ColTitle, ColDate, ColTime, ColUser, ColDetail };

    explicit CNoteListCtrl(QWidget* parent = nullptr);

    void setSettings(const NoteListSettings& settings);
    const NoteListSettings& settings() const { return settings_; }
    // The owner whose notes are listed: the key as the export was given it (empty is an error
    // of the caller), padded to 15, the kind and the category (0 for none).
    void setOwner(const std::string& ownerKey, char kind, char category);

    // Removes every row and lists the owner's notes from the open note files.
    void LoadNotes();
    // Reads the note at the address and inserts its rows at the row (-1: where the settings put
    // new notes); the first row's index.
    int InsertNote(long address, int row = -1);
    // Removes the note's rows; the index the first one had, -1 when none.
    int RemoveNote(long address);
    // The record address of the selected row's note, 0 when none.
    long SelectedNote() const;

private:
    int addRows(const std::vector<NoteListRow>& rows, long address, int at);

    NoteListSettings settings_;
    std::string ownerKey_;
    bool ownerGiven_ = false;
    char kind_ = 'C';
    char category_ = 0;
};
