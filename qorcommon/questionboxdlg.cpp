/*
 * Asks one to six questions in a modal box and returns the answers in the callers' records and in
 * a static buffer. The C functions fill and link the records, and showBox runs CQuestionBoxDlg,
 * which makes a label and an input per question, lays them out and checks them on OK. questions_,
 * prompts_ and inputs_ share one index, with the main record at 0. The records are held by pointer
 * and must outlive the box. The stored default and empty texts have to be set again for each box,
 * because the dialog's destructor clears them.
 */
#include "questionboxdlg.h"

#include "exportframe.h"
#include "qorcommon.h"
#include "touchkeypaddlg.h"

#include "ansitext.h"
#include "glmast.h"
#include "input.h"
#include "msgseam.h"
#include "qorstatic.h"
#include "resources.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kGlData = 46;
constexpr int kGlIndex = 47;

// The pointer that _questionBox returns leads into answer, so the next box overwrites the text a
// caller still holds.
struct QuestionBoxState {
    char defaultAnswer[61] = {};
    char emptyText[61] = {};
    char answer[256] = {}; // the answer of _questionBox, up to 255 characters
    int ok = 0;
};

// Owned by the question box family: the setter buffers, the answer buffer and the OK flag.
QuestionBoxState& state() {
    static QuestionBoxState s;
    return s;
}

// The array is taken by reference so that the compiler supplies its size; a plain pointer does not
// compile here.
template <std::size_t N> void copyField(char (&field)[N], const char* text) {
    common_copySetter(field, N, text);
}

bool hasText(const char* field) {
    return field && *field;
}

// A search function of the caller, reached through the box's own input.
CQOR_Input::Callback searchThrough(const char* (*search)(const char*)) {
    if (!search)
        return nullptr;
    // One trailing question mark is removed before the search, so "smi?" looks for "smi". A null
    // or empty key leaves the input as the user typed it.
    return [search](CQOR_Input* input) {
        std::string text = input->GetValue();
        if (!text.empty() && text.back() == '?')
            text.pop_back();
        const char* key = search(text.c_str());
        if (key && *key)
            input->SetValue(key);
    };
}

} // namespace

CQuestionBoxDlg::CQuestionBoxDlg(QWidget* owner, QuestionRecord* box) : QDialog(owner), box_(box) {
    setObjectName("CQuestionBoxDlg");
    setAutoFillBackground(false);
    questions_.push_back(box);
    // count comes from the caller's record, so it is held to the five slots. Empty slots are
    // skipped, which means an index in questions_ can differ from the slot number plus one.
    const int count = std::clamp(box->count, 0, 5);
    for (int i = 0; i < count; ++i)
        if (box->added[i].question)
            questions_.push_back(box->added[i].question);
    build();
}

CQuestionBoxDlg::~CQuestionBoxDlg() {
    // The stored default and empty texts serve one box, also a cancelled one.
    state().defaultAnswer[0] = '\0';
    state().emptyText[0] = '\0';
    glFiles_.reset();
}

void CQuestionBoxDlg::build() {
    const QuestionRecord& main = *box_;
    if (main.icon) {
        const QIcon* icon = static_cast<const QIcon*>(main.icon);
        // actualSize may give less than 48 by 48 but never more; layout and painting use the real
        // size.
        const QSize size = icon->actualSize(QSize(48, 48));
        iconWidth_ = size.width();
        iconHeight_ = size.height();
    }
    bool needsSession = false, needsGl = false;
    for (std::size_t i = 0; i < questions_.size(); ++i) {
        const QuestionRecord* q = questions_[i];
        // An added question carries its search function in its own slot 4. In the main record that
        // slot is for a fifth added question, so it is not read as a search there.
        if (q->searchKind || (i > 0 && q->added[4].search))
            needsSession = true;
        if (q->type == 'E')
            needsSession = needsGl = true;
    }
    // The session is set up before the files are opened, and only when a search or an account
    // question needs it.
    if (needsSession)
        common_sessionSetUp(SetUpControlFile);
    if (needsGl) {
        // The files stay open as long as the dialog does, because account checks read them both
        // while the user types and on OK.
        glFiles_ = std::make_unique<CommonKitBracket>(1);
        glFiles_->open("glmast", kGlData);
        glFiles_->open("glidx", kGlIndex);
        glmast_checkRecordSize(kGlData);
    }

    // A single question with a prompt of up to 20 characters gets the larger size 14; a 21st
    // character or a second question brings it down to 12.
    const bool bigPrompt = questions_.size() == 1 && std::strlen(main.prompt) <= 20;
    ui_createPlainFont(&promptFont_, "Tahoma", bigPrompt ? 14 : 12);
    ui_createPlainFont(&inputFont_, "Tahoma", 14);

    for (std::size_t i = 0; i < questions_.size(); ++i) {
        QuestionRecord& q = *questions_[i];
        const int every = q.boxFlags;
        auto* label = new CQOR_Static(q.prompt, this);
        label->setFont(promptFont_);
        label->SizeToText(-1, -1);
        auto* input = new CQOR_Input;
        const int flags = q.formatFlags | (q.type == 'G' ? CQOR_Input::FlagCalendar : 0);
        // Type 0 becomes '@', and flag 0x10 is held back here and applied through SetPassword
        // instead. With at most six questions the inputs use ids 8000 to 8005 and the combo boxes
        // 8020 to 8025, so the two ranges do not meet.
        input->CreateInput(static_cast<char>(q.type ? q.type : '@'), q.length, flags & ~0x10, this,
                           8000 + static_cast<int>(i), &inputFont_, q.searchKind,
                           i > 0 ? searchThrough(q.added[4].search) : nullptr);
        if (q.formatFlags & 0x10)
            input->SetPassword(1);
        input->AutoSize(-1, 26);
        if (hasText(q.emptyText))
            input->SetCueText(q.emptyText);
        // This flag of the main record applies to all questions. It comes after the empty text is
        // set, so the prompt replaces that text as the cue.
        if (main.boxFlags & 0x008) {
            label->hide();
            input->SetCueText(q.prompt);
        }
        if (q.validationFlags)
            input->SetValidationFlags(q.validationFlags);
        if ((every & 0x020) || (every & 0x040)) {
            input->CreateComboBox((every & 0x020) ? 1 : 0, 8020 + static_cast<int>(i), q.listFlags);
            if (q.listFiller) {
                char code[128], display[128];
                // The filler is called with 0, 1, 2 and so on until it returns 0, so it must end
                // the list itself. Both buffers are emptied before each call, and their last byte
                // is set to zero afterwards so that reading them stops within 128 bytes.
                for (int item = 0;; ++item) {
                    code[0] = display[0] = '\0';
                    if (!q.listFiller(item, code, display))
                        break;
                    code[127] = display[127] = '\0';
                    input->AddComboItem(code, display);
                }
            }
        }
        // The default goes in after the list is filled, so a combo box already has its items when
        // the value arrives.
        if (hasText(q.defaultAnswer))
            input->SetValue(q.defaultAnswer);
        if (every & 0x080)
            input->EnableInput(0);
        if (q.type == 'E')
            input->SetupGLAccountInput(kGlIndex, 0, [this](const char* account) { return glAccountValid(account); });
        prompts_.push_back(label);
        inputs_.push_back(input);
    }

    ok_ = new QPushButton(hasText(main.okText) ? ui_fromAnsi(main.okText) : QString("OK"), this);
    ok_->setObjectName("1");
    ok_->setDefault(true);
    cancel_ = new QPushButton(hasText(main.cancelText) ? ui_fromAnsi(main.cancelText) : QString("Cancel"), this);
    cancel_->setObjectName("2");
    connect(ok_, &QPushButton::clicked, this, &CQuestionBoxDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CQuestionBoxDlg::reject);
    setWindowTitle(ui_fromAnsi(main.title));
    // The layout must run before the keypad is placed, since that uses the last field's position
    // and the dialog's size.
    layoutQuestions();

    if (main.boxFlags & 0x100) {
        keypad_ = new CTouchKeypadDlg(this);
        const QWidget* last = inputs_.back()->GetComboBox() ? static_cast<QWidget*>(inputs_.back()->GetComboBox())
                                                            : inputs_.back();
        const int top = last->geometry().bottom() + 5;
        // The keypad ends 50 pixels above the dialog's bottom, clear of the buttons. For one
        // question with a label 20 high the dialog is 430 high and the field ends at row 60, so
        // the keypad starts at 65 and is 315 high.
        keypad_->setGeometry(10, top, width() - 20, std::max(40, height() - 50 - top));
        keypad_->SetMoneyRows((main.boxFlags & 0x200) != 0);
        keypad_->SetTarget(inputs_.front());
        keypad_->LayoutKeys();
        keypad_->show();
        inputs_.front()->selectAll();
        // On a touch screen Enter in the last answer finishes the box.
        inputs_.back()->SetEnterAsTab(0);
    }
    if (main.boxFlags & 0x400) {
        inputs_.front()->SetEnterAsTab(0);
        inputs_.front()->SetEscapeAsBackTab(0);
    }
    if (!(main.boxFlags & 0x002)) {
        QWidget* first = inputs_.front()->GetComboBox() ? static_cast<QWidget*>(inputs_.front()->GetComboBox())
                                                        : inputs_.front();
        first->setFocus();
    }
}

// Works in two passes: the first measures the rows, then the dialog is sized, and the second
// places the rows, whose left edge depends on that size. Flag 0x004 puts prompts beside their
// fields; otherwise they stand above them.
void CQuestionBoxDlg::layoutQuestions() {
    const bool sideBySide = (box_->boxFlags & 0x004) != 0;
    const bool several = questions_.size() > 1;
    int widestPrompt = 0, widestInput = 0, rowsHeight = 0, widestRow = 0;
    for (std::size_t i = 0; i < questions_.size(); ++i) {
        // isHidden is used because the dialog is not shown yet, so none of its children counts as
        // visible; only labels hidden on purpose take no room.
        const int pw = prompts_[i]->isHidden() ? 0 : prompts_[i]->width();
        const int iw = inputs_[i]->width() + (inputs_[i]->GetComboBox() ? 20 : 0);
        widestPrompt = std::max(widestPrompt, pw);
        widestInput = std::max(widestInput, iw);
        if (sideBySide) {
            widestRow = std::max(widestRow, pw + 2 + iw);
            rowsHeight += std::max(prompts_[i]->height(), 26) + 1;
        } else {
            widestRow = std::max({widestRow, pw, iw});
            rowsHeight += (prompts_[i]->isHidden() ? 0 : prompts_[i]->height()) + 26 + 8;
        }
    }
    // The columns line up, so the widest prompt and widest input count even when they come from
    // different rows. Prompts of 80 and 120 with inputs of 150 and 100 give 120 + 2 + 150 = 272,
    // so the dialog is 372 wide, the prompts start at 50 and the fields at 172.
    if (sideBySide)
        widestRow = widestPrompt + 2 + widestInput;
    int w = std::max(widestRow + 100, 230);
    int h = std::max(rowsHeight + 100, 180);
    // The keypad's 250 pixels are added after the minimum height is applied, so a small box
    // becomes 180 + 250 = 430 high.
    if (box_->boxFlags & 0x100) {
        w = std::max(w, 300);
        h += 250;
    }
    resize(w, h);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(w / 2, h / 2));

    int left = (w - widestRow) / 2;
    // Several stacked questions start right of the icon and fill the width: with an icon of 48 in
    // a dialog 400 wide, fields start at 63, are 322 wide and end 15 pixels before the edge.
    if (several && !sideBySide)
        left = iconWidth_ + 15;
    int y = 15;
    for (std::size_t i = 0; i < questions_.size(); ++i) {
        CQOR_Static* label = prompts_[i];
        CQOR_Input* input = inputs_[i];
        QWidget* field = input->GetComboBox() ? static_cast<QWidget*>(input->GetComboBox()) : input;
        const int labelHeight = label->isHidden() ? 0 : label->height();
        if (sideBySide) {
            label->move(left, y);
            field->setGeometry(left + widestPrompt + 2, y, widestInput, 26);
            y += std::max(labelHeight, 26) + 1;
        } else {
            label->move(left, y);
            int fieldWidth = std::max(field->width(), label->isHidden() ? 0 : label->width());
            if (several)
                fieldWidth = w - iconWidth_ - 30;
            field->setGeometry(left, y + labelHeight, fieldWidth, 26);
            y += labelHeight + 26 + 8;
        }
        // The input behind a combo box gets the same rectangle, so both keep one position.
        if (field != input)
            input->setGeometry(field->geometry());
    }
    ok_->resize(95, 25);
    cancel_->resize(95, 25);
    if (box_->boxFlags & 0x010) {
        // Cancel is only hidden, so the button and its connection to reject remain.
        cancel_->hide();
        dlg_layoutButtonRow(this, w - 105, 0, w, h - 8, 95, 25, {ok_});
    } else {
        dlg_layoutButtonRow(this, 0, 0, w, h - 8, 95, 25, {ok_, cancel_});
    }
}

bool CQuestionBoxDlg::glAccountValid(const char* account) {
    // An empty answer (an account input shows it as zeros) is the required flag's business, not
    // the chart's.
    bool blank = true;
    // Only blanks and zeros count as empty, as does a null pointer: "00 00" passes here without a
    // lookup, while "0010" is looked up in the chart.
    for (const char* c = account; c && *c; ++c)
        if (*c != ' ' && *c != '0')
            blank = false;
    if (blank)
        return true;
    return glmast_isPostableAccount(kGlData, kGlIndex, account);
}

// All answers are checked before the first one is copied, so a failed check leaves the callers'
// records unchanged and the box open. The checks stop at the first question that fails.
void CQuestionBoxDlg::accept() {
    for (std::size_t i = 0; i < questions_.size(); ++i) {
        QuestionRecord& q = *questions_[i];
        CQOR_Input* input = inputs_[i];
        if (input->IsEmpty(0) && (q.boxFlags & 0x001)) {
            msg_box("Please answer the question", q.prompt, MsgOk);
            input->setFocus();
            return;
        }
        if (q.characterMask && !input->CheckAllowedChars(1, q.characterMask))
            return;
        if (q.type == 'E' && !input->Validate()) {
            msg_box("GL Account is not valid", "Account", MsgOk);
            input->setFocus();
            return;
        }
    }
    for (std::size_t i = 0; i < questions_.size(); ++i)
        copyField(questions_[i]->answer, inputs_[i]->GetValue());
    // Taken from the input and not from the record, so the size of the record's answer field does
    // not limit it; showBox cuts it to 255 characters.
    firstAnswer_ = inputs_.front()->GetValue();
    QDialog::accept();
}

void CQuestionBoxDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 45, width(), 45), QColor(240, 240, 240));
    if (box_->icon)
        static_cast<const QIcon*>(box_->icon)->paint(&painter, QRect(10, 15, iconWidth_, iconHeight_));
}

namespace {

// Shows the box; the answer buffer and the OK flag hold what it gave.
int showBox(QuestionRecord* box) {
    QuestionBoxState& s = state();
    // Cleared before anything can return, so a cancelled or failed call never shows the previous
    // box's answer.
    s.answer[0] = '\0';
    s.ok = 0;
    if (!box) {
        msg_box("Missing QuestionBox Structure", "Programmer Error", MsgOk);
        return 0;
    }
    if (!common_haveApplication()) {
        // No dialog is built on this path, so its destructor cannot clear the stored texts.
        s.defaultAnswer[0] = s.emptyText[0] = '\0';
        return 0;
    }
    CQuestionBoxDlg dialog(QApplication::activeWindow(), box);
    if (dialog.exec() == QDialog::Accepted) {
        copyField(s.answer, dialog.firstAnswer().c_str());
        s.ok = 1;
    }
    return s.ok;
}

} // namespace

extern "C" {

const char* _questionBox(const char* prompt, const char* title, int type, int length, int formatFlags,
                         int boxFlags) {
    // Owned by _questionBox: the record it builds for each call.
    static QuestionRecord box;
    // The static record is reset so that no question or flag from an earlier call stays in it.
    box = QuestionRecord{};
    box.type = type;
    box.length = length;
    box.formatFlags = formatFlags;
    box.boxFlags = boxFlags;
    copyField(box.prompt, prompt);
    copyField(box.title, title);
    copyField(box.defaultAnswer, state().defaultAnswer);
    copyField(box.emptyText, state().emptyText);
    // The result is not passed on: a cancelled box and an empty answer both give the caller an
    // empty string.
    showBox(&box);
    return state().answer;
}

int _questionBoxEx(QuestionRecord* box) {
    if (box) {
        // The record's own texts win, and stored ones fill only empty fields. They are written
        // into the caller's record and stay there if it is used again.
        if (!hasText(box->defaultAnswer))
            copyField(box->defaultAnswer, state().defaultAnswer);
        if (!hasText(box->emptyText))
            copyField(box->emptyText, state().emptyText);
    }
    const int ok = showBox(box);
    if (box)
        copyField(box->answer, state().answer);
    return ok;
}

// Keeps the pointer, not a copy, and returns the number of questions added so far. A sixth
// question is not stored, and the result stays 5.
int _questionBox_addQuestion(QuestionRecord* box, QuestionRecord* question) {
    if (!box)
        return 0;
    if (box->count < 0)
        box->count = 0;
    if (box->count < 5 && question)
        box->added[box->count++].question = question;
    return box->count;
}

int _questionBox_addQuestionQ(QuestionRecord* box, QuestionRecord* question, const char* prompt, int type,
                              int length, int formatFlags, int boxFlags, const char* defaultAnswer) {
    if (!box || !question)
        return box ? box->count : 0;
    // A full box returns before the reset below, so the caller's question record is not wiped for
    // nothing.
    if (box->count >= 5)
        return box->count;
    *question = QuestionRecord{};
    copyField(question->prompt, prompt);
    question->type = type;
    question->length = length;
    question->formatFlags = formatFlags;
    question->boxFlags = boxFlags;
    copyField(question->defaultAnswer, defaultAnswer);
    return _questionBox_addQuestion(box, question);
}

// Index 0 is the box's own answer, and 1 to 5 are the added questions in slots 0 to 4. With one
// question added, index 2 gives the empty string; the result is never null.
const char* _questionBox_getAnswer(QuestionRecord* box, int index) {
    static const char empty[1] = "";
    if (!box || index < 0)
        return empty;
    if (index == 0)
        return box->answer;
    if (index <= std::min(box->count, 5) && box->added[index - 1].question)
        return box->added[index - 1].question->answer;
    return empty;
}

int _questionBox_setDefault(const char* text) {
    return common_copySetter(state().defaultAnswer, sizeof state().defaultAnswer, text);
}

int _questionBox_setEmptyText(const char* text) {
    return common_copySetter(state().emptyText, sizeof state().emptyText, text);
}

void _questionBox_setPaths(int module, const char* dataPath, const char* client) {
    // Changes the module's row in place, with null stored as an empty string; a module without a
    // row is ignored.
    if (CommonModuleRow* row = common_moduleRow(module)) {
        row->path = dataPath ? dataPath : "";
        row->client = client ? client : "";
    }
}

} // extern "C"
