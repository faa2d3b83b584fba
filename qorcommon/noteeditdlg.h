#pragma once
// "Note Edit": the text of one note with its title and group, and the edit of a note that both
// note exports share (lock, window, stamp, write).

#include <QDialog>

#include <string>

class CNotesEdit;
class CQOR_Input;
class QPushButton;

// What the window shows, given before it opens.
struct NoteEditSettings {
    char kind = 'C';
    bool showTitle = false;
    bool showGroup = false;
    bool quickText = false; // Courier, 40 characters by 50 lines
    bool editMode = false;  // an existing note
};

// The title and group shown for the kind: titles for 'L', 'Q', 'T', 'W' and 'S', a group for 'T'.
NoteEditSettings noteEdit_settingsFor(char kind, bool quickText, bool existing);

// The text as the window shows it (CR removed, LF as a line break) and as it is stored (CR LF
// back to LF).
std::string noteEdit_storedText(const std::string& shown);

class CNoteEditDlg : public QDialog {
    Q_OBJECT
public:
    CNoteEditDlg(QWidget* owner, const NoteEditSettings& settings, const std::string& title,
                 const std::string& group, const std::string& text);

    CNotesEdit* textEdit() const { return text_; }
    CQOR_Input* titleInput() const { return title_; }
    CQOR_Input* groupInput() const { return group_; }
    // After Save.
    const std::string& title() const { return titleText_; }
    const std::string& group() const { return groupText_; }
    const std::string& text() const { return storedText_; }

public slots:
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    NoteEditSettings settings_;
    CNotesEdit* text_;
    CQOR_Input* title_;
    CQOR_Input* group_;
    QPushButton* save_;
    QPushButton* cancel_;
    std::string titleText_, groupText_, storedText_;
};

// The creation or change stamp YYYYMMDDhhmmss: the application server's date and time, or the
// local ones when the server does not answer.
std::string note_makeStamp();

// The note edit over the open note files: the note at the address (0 adds one for the owner key,
// kind and category, the key stored as given). The note's record address after Save (a grown
// note moves), -1 when it is locked by another user or the window is cancelled.
long note_edit(int product, long address, const std::string& ownerKey, char kind, char category,
               bool quickText);
