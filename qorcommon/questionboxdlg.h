#pragma once
// The question box: the system's one way of asking the user for a few typed values in a small
// modal window, one question and up to five more attached to it.

#include "questionrecord.h"

#include <QDialog>
#include <QFont>

#include <memory>
#include <string>
#include <vector>

class CQOR_Input;
class CQOR_Static;
class CTouchKeypadDlg;
class CommonKitBracket;
class QPushButton;

class CQuestionBoxDlg : public QDialog {
    Q_OBJECT
public:
    CQuestionBoxDlg(QWidget* owner, QuestionRecord* box);
    ~CQuestionBoxDlg() override;

    int questionCount() const { return static_cast<int>(questions_.size()); }
    CQOR_Input* input(int i) const { return inputs_[static_cast<std::size_t>(i)]; }
    CQOR_Static* prompt(int i) const { return prompts_[static_cast<std::size_t>(i)]; }
    CTouchKeypadDlg* keypad() const { return keypad_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The first input's stored value after OK.
    const std::string& firstAnswer() const { return firstAnswer_; }

    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void layoutQuestions();
    bool glAccountValid(const char* account);

    QuestionRecord* box_;
    std::vector<QuestionRecord*> questions_;
    std::vector<CQOR_Static*> prompts_;
    std::vector<CQOR_Input*> inputs_;
    QFont promptFont_;
    QFont inputFont_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    CTouchKeypadDlg* keypad_ = nullptr;
    std::unique_ptr<CommonKitBracket> glFiles_;
    std::string firstAnswer_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
};
