#pragma once
// The notes of one owner in a list with Add, Edit and (for quick texts and links) Delete; the
// optometry system's customer notes are filtered by category.

#include <QDialog>

#include <string>

class CNoteListCtrl;
class CQOR_ComboBox;
class QPushButton;

// The window title and the Add button's text of a note kind.
const char* notes_windowTitle(char kind);
const char* notes_addButtonText(char kind);

class CNotesDlg : public QDialog {
    Q_OBJECT
public:
    // The owner key as the export was given it; the list pads it.
    CNotesDlg(QWidget* owner, int product, const std::string& ownerKey, char kind, char category,
              bool optometry);

    CNoteListCtrl* list() const { return list_; }
    CQOR_ComboBox* categoryCombo() const { return combo_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    // The note last listed, added, edited or deleted.
    long currentNote() const { return current_; }

    void OnAdd();
    void OnEdit();
    void OnDelete();

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void load();

    int product_;
    std::string ownerKey_;
    char kind_;
    char category_;
    bool comboShown_;
    bool deleteOffered_;
    CQOR_ComboBox* combo_;
    CNoteListCtrl* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* close_;
    long current_ = 0;
};
