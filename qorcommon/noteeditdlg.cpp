/*
 * Edits one note in a window and writes it to the open note file. note_edit locks and reads an
 * existing note, runs the dialog on copies of its title, group and text, and after Save stamps and
 * writes the note before giving up the lock. The dialog does no file work: it takes strings in its
 * constructor and hands them back once accept has let them through. The fields reach the file
 * through the current note shared by the note operations, so nothing else may load a note between
 * the last read and the write.
 */
#include "noteeditdlg.h"

#include "ansitext.h"
#include "datetext.h"
#include "exportframe.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "notefile.h"
#include "notesedit.h"
#include "sessionenvironment.h"
#include "text.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QPushButton>

#include <cstring>
#include <ctime>

NoteEditSettings noteEdit_settingsFor(char kind, bool quickText, bool existing) {
    NoteEditSettings s;
    s.kind = kind;
    // strchr also finds the NUL that ends its string, so without the second test a kind of '\0'
    // would show a title.
    s.showTitle = std::strchr("LQTWS", kind) != nullptr && kind != '\0';
    s.showGroup = kind == 'T';
    s.quickText = quickText;
    s.editMode = existing;
    return s;
}

std::string noteEdit_storedText(const std::string& shown) {
    std::string text;
    text.reserve(shown.size());
    for (char c : shown)
        if (c != '\r')
            text += c;
    return text;
}

CNoteEditDlg::CNoteEditDlg(QWidget* owner, const NoteEditSettings& settings, const std::string& title,
                           const std::string& group, const std::string& text)
    : QDialog(owner), settings_(settings) {
    setObjectName("CNoteEditDlg");
    setWindowTitle(settings_.editMode ? "Edit" : "Add");
    setFont(QFont("Tahoma", 10));
    // Both inputs are made and filled even when the settings hide them, so a hidden title or group
    // still comes back from accept. Their lengths of 25 and 15 are those of NOTE_TITLE and
    // NOTE_CATEGORY in the record.
    title_ = new CQOR_Input(this);
    title_->CreateInput('@', 25, 0, this, 5080, nullptr, 0, nullptr);
    title_->setObjectName("5080");
    title_->SetCueText("Title");
    title_->SetValue(title);
    group_ = new CQOR_Input(this);
    group_->CreateInput('@', 15, 0, this, 1018, nullptr, 0, nullptr);
    group_->setObjectName("1018");
    group_->SetCueText("Group");
    group_->SetValue(group);
    title_->setVisible(settings_.showTitle);
    group_->setVisible(settings_.showGroup);
    text_ = new CNotesEdit();
    text_->Create(10, 10, 100, 100, this);
    text_->setObjectName("5043");
    if (settings_.quickText) {
        QFont courier("Courier");
        courier.setStyleHint(QFont::Monospace);
        courier.setPointSize(11);
        text_->setFont(courier);
        text_->SetMaxLineWidth(40);
        text_->SetMaxLines(50);
    } else {
        text_->SetMaxLineWidth(CNotesEdit::kNoWrap);
        text_->SetMaxLines(150);
    }
    text_->setPlainText(ui_fromAnsi(noteEdit_storedText(text)));
    save_ = new QPushButton("Save", this);
    save_->setObjectName("1");
    // QDialog makes its push buttons auto-default, and Enter in the title or group would then
    // press one of them.
    save_->setDefault(false);
    save_->setAutoDefault(false);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("2");
    cancel_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &CNoteEditDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    if (settings_.quickText)
        resize(330, 500);
    else if (settings_.kind == 'L')
        resize(800, 180);
    else
        resize(560, 420);
    // A window not yet shown gets its resize event only when it is about to appear; this call
    // places the controls right away.
    layOut();
    text_->setFocus();
}

void CNoteEditDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOut();
}

void CNoteEditDlg::layOut() {
    const int w = width(), h = height();
    // The group comes first; a hidden group leaves its place to the title.
    group_->setGeometry(10, 10, 150, 24);
    title_->setGeometry(settings_.showGroup ? 170 : 10, 10, settings_.quickText ? 140 : 250, 24);
    const bool inputs = settings_.showTitle || settings_.showGroup;
    const int top = inputs ? 50 : 10;
    // Quick text has a fixed box. Otherwise the text takes what the window leaves: at 560 by 420
    // with a title the height is 420 - 50 - 60 = 310, for 'L' at 800 by 180 it is 180 - 50 - 40 =
    // 90.
    if (settings_.quickText)
        text_->setGeometry(10, top, 304, 350);
    else
        text_->setGeometry(10, top, w - 20, h - top - (settings_.kind == 'L' ? 40 : 60));
    dlg_layoutButtonRow(this, 10, 0, w - 10, h - 8, 110, 28, {save_, cancel_});
}

void CNoteEditDlg::accept() {
    std::string text = noteEdit_storedText(text_->GetText());
    // Measured without the CRs. note_setField would cut a longer text at this same limit without a
    // message, so it is refused here and the window stays open.
    if (text.size() > static_cast<size_t>(kNoteMaxText)) {
        msg_box("Note is too long");
        return;
    }
    storedText_ = std::move(text);
    titleText_ = text_trimmedRight(ui_toAnsi(title_->text()));
    groupText_ = text_trimmedRight(ui_toAnsi(group_->text()));
    QDialog::accept();
}

std::string note_makeStamp() {
    CHostConnection host;
    if (host.RequestServerInfo() == 0 && std::strlen(host.serverInfo().ServerDate) == 6 &&
        host.serverInfo().ServerTime[0] != '\0') {
        // The six-digit date is widened to eight and the time reduced to its digits, "09:30:15" to
        // "093015". Other lengths fall through to the local clock, because the stamp fills exactly
        // 14 places at the end of the note's key.
        char date[16] = {};
        std::memcpy(date, host.serverInfo().ServerDate, 6);
        date_toLongForm(date, 0);
        char time[16] = {};
        std::memcpy(time, host.serverInfo().ServerTime, sizeof host.serverInfo().ServerTime);
        text_keepDigits(time);
        if (std::strlen(date) == 8 && std::strlen(time) == 6)
            return std::string(date) + time;
    }
    const time_t now = date_now();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return stamp;
}

// The product number is not looked at: the files that are open decide whose notes are edited.
long note_edit(int, long address, const std::string& ownerKey, char kind, char category, bool quickText) {
    const bool existing = address != 0;
    std::string title, group, text;
    if (existing) {
        if (LOKREC(kNoteDataFile, ISAM_LOCK_NOWAIT, address) != 0) {
            msg_box("Another User is editing this note", "Note Locked", MsgOk);
            return -1;
        }
        note_setAddress(address);
        note_readRecord();
        title = note_field(NOTE_TITLE);
        group = note_field(NOTE_CATEGORY);
        text = note_field(NOTE_DATA);
    }
    // Without an application no window opens, and the edit ends like a cancelled one.
    bool saved = false;
    if (common_haveApplication()) {
        CNoteEditDlg dialog(QApplication::activeWindow(), noteEdit_settingsFor(kind, quickText, existing),
                            title, group, text);
        saved = dialog.exec() == QDialog::Accepted;
        if (saved) {
            title = dialog.title();
            group = dialog.group();
            text = dialog.text();
        }
    }
    if (!saved) {
        if (existing)
            LOKREC(kNoteDataFile, ISAM_LOCK_FREE, address);
        return -1;
    }
    // The lock is held until the note is written, so that no other user's change comes between.
    const std::string stamp = note_makeStamp();
    note_clearFields();
    // Read again because the dialog ran an event loop in which other code may have made another
    // note current. It also brings back the fields the window does not show, such as the follow-up
    // ones, which the write would otherwise blank. The key fields stay as read, so the note keeps
    // its key.
    if (existing) {
        note_setAddress(address);
        note_readRecord();
        note_setField(NOTE_MODIFIED_USER, g_session.user);
        note_setField(NOTE_MODIFIED_STAMP, stamp);
    } else {
        note_setField(NOTE_IDENTIFIER, ownerKey);
        note_setField(NOTE_TYPE, std::string(1, kind));
        note_setField(NOTE_EXTENDED_TYPE, category ? std::string(1, category) : std::string());
        note_setField(NOTE_CREATED_USER, g_session.user);
        note_setField(NOTE_CREATED_STAMP, stamp);
    }
    note_setField(NOTE_TITLE, title);
    note_setField(NOTE_CATEGORY, group);
    note_setField(NOTE_DATA, text);
    note_writeRecord(!existing);
    if (existing)
        LOKREC(kNoteDataFile, ISAM_LOCK_FREE, address);
    return note_address();
}
