#pragma once
// The drop-down list under a typed input that offers matching keys while the user types:
// refilled from an index of a data file (or by a function of the owner) a moment after the last
// change, entered with the Down arrow, and a click on a row puts the row's text into the input.
//
// Texts are single-byte: keys and records in the code page of the data files, the rows as shown.

#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <string>

class CQOR_Input;

class CAutoCompleteList : public QTableWidget {
    Q_OBJECT
public:
    // Search flags.
    enum : int { PrefixSearch = 0x2 };
    // Modes: 0 generic; 1 and 2 key list with a status filter; 3 key list with a name column.
    enum : int { ModeGeneric = 0, ModeStatus = 1, ModeStatusActive = 2, ModeName = 3 };
    // The row limits of the walks.
    static constexpr int kStatusRows = 6;
    static constexpr int kNameRows = 8;
    static constexpr int kMostRows = 10;
    static constexpr int kTextMax = 29;
    static constexpr int kKeyColumn = 15;

    using FillFunction = std::function<int(CAutoCompleteList* list)>;
    using ChosenFunction = std::function<void(CAutoCompleteList* list)>;

    // Where the record modes find their texts in a record read from the data files; the owner
    // knows its layouts.
    struct RecordTexts {
        int statusOffset = -1;  // modes 1 and 2: the status character
        int columnOffset = -1;  // modes 1 and 2: 25 characters; mode 3: the first 20
        int column2Offset = -1; // mode 3: 20 further characters
        int relatedOffset = -1; // the related record's field whose 'N' passes a key over
    };

    explicit CAutoCompleteList(QWidget* parent = nullptr);
    ~CAutoCompleteList() override;

    // Creates the list for the input (hidden, beside it on the input's parent) and attaches it,
    // enabled: the input refills it 250 milliseconds after each change.
    static CAutoCompleteList* Create(CQOR_Input* owner);

    void Refill(const std::string& text);
    int FillFromKeys();
    void Choose();
    void Enable(int on) { m_enabled = on; }
    int refillEnabled() const { return m_enabled; }
    CQOR_Input* GetOwnerInput() const { return m_owner; }

    // Fields the owner sets.
    void setFillFunction(FillFunction fill) { m_fill = std::move(fill); }
    void setChosenFunction(ChosenFunction chosen) { m_chosen = std::move(chosen); }
    void setSearchFlags(int flags) { m_searchFlags = flags; }
    void setMaxRows(int rows) { m_maxRows = rows; }
    void setIndex(int indexNumber, int dataFileNumber) {
        m_index = indexNumber;
        m_dataFile = dataFileNumber;
    }
    void setSecondIndex(int indexNumber, int dataFileNumber) {
        m_index2 = indexNumber;
        m_dataFile2 = dataFileNumber;
    }
    void setMode(int mode) { m_mode = mode; }
    void setChosenColumn(int column) { m_chosenColumn = column; }
    void setRecordTexts(const RecordTexts& texts) { m_texts = texts; }
    int storedWidth() const { return m_width; }
    // Appends a row of one or two texts (Windows-1252); the fill function uses it.
    int AddRow(const std::string& first, const std::string& second = "");
    std::string RowText(int row, int column) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showSized(int rows);
    void attach(CQOR_Input* owner);

    FillFunction m_fill;
    ChosenFunction m_chosen;
    int m_searchFlags = 0;
    int m_width = 0;
    QPointer<CQOR_Input> m_owner;
    int m_maxRows = kMostRows;
    int m_index = 0;
    int m_dataFile = 0;
    int m_index2 = 0;
    int m_dataFile2 = 0;
    int m_mode = 0;
    int m_chosenColumn = 0;
    int m_enabled = 1;
    RecordTexts m_texts;
};
