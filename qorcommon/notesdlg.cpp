/*
 * Runs the notes window and the two C exports that reach it or the note editor directly. Each
 * export first builds a NoteExportFrame, which sets up the session, the kit, the data path and the
 * note files, and whose destructor closes what was opened. In the dialog, load() hands owner, kind
 * and category to the list, and the buttons write through note_edit or note_deleteRecord and then
 * patch the list's rows instead of listing again. The address kept in current_ is what cmbNotes
 * returns to its caller.
 */
#include "notesdlg.h"

#include "combobox.h"
#include "datapath.h"
#include "exportframe.h"
#include "isam.h"
#include "msgseam.h"
#include "noteeditdlg.h"
#include "notefile.h"
#include "notelistctrl.h"
#include "qorcommon.h"
#include "sessionenvironment.h"
#include "text.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QPushButton>

#include <cstring>

namespace {

struct KindTexts {
    char kind;
    const char* title;
    const char* addText;
};

constexpr KindTexts kKinds[] = {
    {'C', "Customer Notes", "&Add Note"},      {'E', "Exam Notes", "&Add Note"},
    {'I', "Item Notes", "&Add Note"},          {'L', "Links", "Add Link"},
    {'M', "MSP Notes", "&Add Note"},           {'Q', "Quote Notes", "&Add Note"},
    {'S', "Service Order Notes", "&Add Note"}, {'T', "Quick Text", "Add Quick Text"},
    {'V', "Vendor Notes", "&Add Note"},        {'W', "Order Notes", "&Add Note"},
};

// Null for a kind outside the table; both callers then fall back to their general text.
const KindTexts* kindTexts(char kind) {
    for (const KindTexts& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

struct Category {
    const char* code;
    const char* name;
};
// The constructor checks a category against '1' to '5', so a code added here needs that range
// widened too.
constexpr Category kCategories[] = {
    {"1", "Public"}, {"2", "Private"}, {"3", "MSP"}, {"4", "Contact Lens"}, {"5", "Glasses"}};

// The product's row of the module table: 2 receivables, 3 payables, any other the inventory.
const CommonModuleRow& productRow(int product) {
    // Products 2 and 3 pick their own row; 0 or 7, for example, gives row 4.
    return common_moduleRowOrInv(product == 2 || product == 3 ? product : 4);
}

} // namespace

const char* notes_windowTitle(char kind) {
    const KindTexts* k = kindTexts(kind);
    return k ? k->title : "Notes";
}

const char* notes_addButtonText(char kind) {
    const KindTexts* k = kindTexts(kind);
    return k ? k->addText : "&Add Note";
}

CNotesDlg::CNotesDlg(QWidget* owner, int product, const std::string& ownerKey, char kind, char category,
                     bool optometry)
    : QDialog(owner), product_(product), kind_(kind), category_(category) {
    setObjectName("CNotesDlg");
    setFont(QFont("Tahoma", 10));
    // Padded once here, so the list and the editor get the same key. An empty key stays empty,
    // since padding would hide the missing owner from the list.
    if (!ownerKey.empty())
        ownerKey_ = text_zeroPaddedUpper(ownerKey, 15);
    // With the combo shown the category must be one of its codes, so 0 becomes '1'. Without it the
    // caller's category passes through unchanged.
    comboShown_ = optometry && kind_ == 'C';
    if (comboShown_ && (category_ < '1' || category_ > '5'))
        category_ = '1';
    deleteOffered_ = kind_ == 'T' || kind_ == 'L';

    // Created even when it stays hidden, because layOut() positions it in either case.
    combo_ = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    combo_->setObjectName("5076");
    for (const Category& c : kCategories)
        combo_->AddItem(c.code, c.name);
    combo_->setVisible(comboShown_);
    list_ = new CNoteListCtrl(this);
    list_->setObjectName("5055");
    list_->setSettings(noteList_settingsFor(kind_));
    add_ = new QPushButton(notes_addButtonText(kind_), this);
    add_->setObjectName("5052");
    edit_ = new QPushButton("&Edit", this);
    edit_->setObjectName("5053");
    delete_ = new QPushButton("&Delete", this);
    delete_->setObjectName("5054");
    delete_->setVisible(deleteOffered_);
    close_ = new QPushButton("&Close", this);
    close_->setObjectName("5056");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    for (QPushButton* b : {add_, edit_, delete_, close_})
        b->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &CNotesDlg::OnAdd);
    connect(edit_, &QPushButton::clicked, this, &CNotesDlg::OnEdit);
    connect(delete_, &QPushButton::clicked, this, &CNotesDlg::OnDelete);
    connect(close_, &QPushButton::clicked, this, &CNotesDlg::reject);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });

    setWindowTitle(notes_windowTitle(kind_));
    if (kind_ == 'T')
        qor_setResolutionExact(this, 950, 800, 28);
    else if (kind_ == 'L')
        qor_setResolutionExact(this, 950, 300, 28);
    else
        resize(800, 500);
    // The value is set before the signal is connected, so the initial choice does not list the
    // notes; the load() at the end does that once.
    if (comboShown_) {
        combo_->SetValue(std::string(1, category_));
        connect(combo_, &QComboBox::currentIndexChanged, this, [this] {
            const char* code = combo_->GetValue();
            category_ = code && *code ? code[0] : '1';
            load();
        });
    }
    layOut();
    load();
}

// The shared note address is cleared before listing, so an address left by earlier work is not
// taken for a listed note when the owner has none.
void CNotesDlg::load() {
    list_->setOwner(ownerKey_, kind_, category_);
    note_setAddress(0);
    list_->LoadNotes();
    current_ = note_address();
}

void CNotesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOut();
}

// Needs every control to exist, as resizeEvent comes here too. In a window 500 high the list gets
// 440 without the combo and 390 with it; the 50 below it hold the buttons.
void CNotesDlg::layOut() {
    const int w = width(), h = height();
    combo_->setGeometry(10, 15, 200, 26);
    const int top = comboShown_ ? 60 : 10;
    list_->setGeometry(10, top, w - 20, h - top - 50);
    list_->AutoSizeLastColumn();
    std::vector<QWidget*> buttons = {add_, edit_};
    if (deleteOffered_)
        buttons.push_back(delete_);
    buttons.push_back(close_);
    dlg_layoutButtonRow(this, 10, 0, w - 10, h - 11, 120, 28, buttons);
}

// Address 0 asks the editor for a new note. A result of 0 or less leaves the list and current_ as
// they were.
void CNotesDlg::OnAdd() {
    const long address = note_edit(product_, 0, ownerKey_, kind_, category_, kind_ == 'T');
    if (address <= 0)
        return;
    const int row = list_->InsertNote(address);
    current_ = address;
    // Selecting the first new row makes the note the one Edit and Delete act on.
    if (row >= 0)
        list_->SetRowState(row, RPT_SELECT | RPT_FOCUS);
}

void CNotesDlg::OnEdit() {
    const long address = list_->SelectedNote();
    if (address <= 0)
        return;
    const long saved = note_edit(product_, address, ownerKey_, kind_, category_, kind_ == 'T');
    if (saved <= 0)
        return;
    // The rows are replaced as a whole, since an edited text may need a different number of them.
    // They go back where the old ones stood, or where the settings put new notes when RemoveNote
    // gives -1.
    const int row = list_->RemoveNote(address);
    list_->InsertNote(saved, row);
    current_ = saved;
}

void CNotesDlg::OnDelete() {
    const long address = list_->SelectedNote();
    if (address <= 0)
        return;
    // Any answer but the first button, index 0, keeps the note.
    if (msg_choose(kind_ == 'L' ? "Delete Link ?" : "Delete Note ?", "Confirm Delete", {"Yes", "No"}, 1) != 0)
        return;
    // A note open in another user's edit window stays.
    if (LOKREC(kNoteDataFile, ISAM_LOCK_NOWAIT, address) != 0) {
        msg_box("Another User is editing this note", "Note Locked", MsgOk);
        return;
    }
    // The delete works on the current note, so the record is read first, and the lock is held
    // until both steps are over.
    note_setAddress(address);
    if (note_readRecord())
        note_deleteRecord();
    LOKREC(kNoteDataFile, ISAM_LOCK_FREE, address);
    list_->RemoveNote(address);
    current_ = address;
}

void CNotesDlg::reject() {
    QDialog::reject();
}

namespace {

// The frame both note exports share: session, kit, the product's data path and its files.
class NoteExportFrame {
public:
    // The order matters: the files are opened in the data path that MKN_SETUP has just set. The
    // two flags record which steps succeeded.
    NoteExportFrame(int product, int steps, int files) {
        common_sessionSetUp(steps);
        started_ = common_startKit(CommonKitBracket::Isam, 12, files, 4) == 0;
        const CommonModuleRow& row = productRow(product);
        MKN_SETUP(row.path.c_str(), row.client.c_str());
        open_ = note_openFiles(product);
    }
    // Undoes the constructor in reverse, files before the kit, and skips what did not start.
    ~NoteExportFrame() {
        if (open_)
            note_closeFiles();
        if (started_)
            CLISAM();
    }
    // A copy would close the files and the kit a second time.
    NoteExportFrame(const NoteExportFrame&) = delete;
    NoteExportFrame& operator=(const NoteExportFrame&) = delete;
    bool open() const { return open_; }

private:
    bool started_ = false;
    bool open_ = false;
};

// Turns a C caller's int into a letter: 67 gives 'C', while 0, negative numbers and 256 or more
// give 0.
char letter(int value) {
    return value > 0 && value < 256 ? static_cast<char>(value) : 0;
}

} // namespace

// Gives -1 when the note files do not open, otherwise the editor's result. A null owner key counts
// as empty.
extern "C" int cmbNoteEdit(int product, int noteAddress, const char* ownerKey, int kind, int category) {
    NoteExportFrame frame(product, SetUpControlFile, 60);
    if (!frame.open())
        return -1;
    const char k = letter(kind);
    return static_cast<int>(
        note_edit(product, noteAddress, ownerKey ? ownerKey : "", k, letter(category), k == 'T'));
}

// Gives -1 when the files do not open and 0 without an application to show the window in. The
// frame is declared before the dialog, so the dialog is destroyed while the files are still open.
extern "C" int cmbNotes(int product, const char* ownerKey, int kind, int category) {
    NoteExportFrame frame(product, SetUpControlFile | SetUpInstallFacts, 12);
    if (!frame.open())
        return -1;
    if (!common_haveApplication())
        return 0;
    CNotesDlg dialog(QApplication::activeWindow(), product, ownerKey ? ownerKey : "", letter(kind),
                     letter(category), g_session.optometryEdition != 0);
    dialog.exec();
    return static_cast<int>(dialog.currentNote());
}
