/*
 * Fills a list of index keys below an input and puts the row the user picks back into that input.
 * Refill is the way in: it clears the rows, then walks the index itself, calls the fill function
 * or hands over to FillFromKeys, and the list is shown again only for a positive count. Choose
 * goes the other way, with refilling switched off while it writes to the input and calls the
 * chosen function. Keys and records keep the data files' code page during a walk and are converted
 * just before a row is added.
 */
#include "autocompletelist.h"

#include "ansitext.h"
#include "codepage.h"
#include "input.h"
#include "isam.h"
#include "text.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Room for the longest key the kit holds and its terminator.
constexpr std::size_t kKeyBuffer = 1024;

// Cuts spaces only; tabs and other bytes stay. A text of nothing but spaces has to be caught
// first, because substr with npos would throw.
std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Changes only A to Z, so bytes above 127 keep their value whatever the locale is.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

// The key found, as long as the index's keys are, up to a terminator.
std::string keyText(const char* found, int keyNumber) {
    long length = GETFIL(keyNumber, 0);
    // A length that is not positive or would not fit the callers' buffers is replaced by the
    // distance to the terminator.
    if (length <= 0 || static_cast<std::size_t>(length) >= kKeyBuffer)
        length = static_cast<long>(std::strlen(found));
    std::string key(found, static_cast<std::size_t>(length));
    std::size_t end = key.find('\0');
    if (end != std::string::npos)
        key.resize(end);
    return key;
}

// An offset of -1, the default in RecordTexts, or one past the end gives an empty text, and so
// does a record that could not be read. The length is clipped to the record: offset 90 and length
// 25 in a record of 100 bytes yield 10 bytes.
std::string recordText(const std::vector<char>& record, int offset, int length) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= record.size())
        return "";
    std::size_t n =
        std::min(static_cast<std::size_t>(length), record.size() - static_cast<std::size_t>(offset));
    std::string text(record.data() + offset, n);
    std::size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// The data file's record at the address; empty when it cannot be read.
std::vector<char> readRecord(int fileNumber, long address) {
    long length = GETFIL(fileNumber, 0);
    // A data file number of 0, meaning none was set, counts as an unreadable record, so the
    // callers see empty texts.
    if (fileNumber <= 0 || length <= 0)
        return {};
    std::vector<char> record(static_cast<std::size_t>(length));
    if (READREC(fileNumber, address, record.data()) != 0)
        return {};
    return record;
}

} // namespace

CAutoCompleteList::CAutoCompleteList(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // A click chooses without taking the focus from the input; the Down arrow moves it here.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

CAutoCompleteList::~CAutoCompleteList() {
    // The input is detached only while it still points at this list; a list attached later keeps
    // its place. The QPointer is null when the input was destroyed first.
    if (m_owner && m_owner->autoCompleteList() == this)
        m_owner->SetAutoCompleteList(nullptr, 0);
}

CAutoCompleteList* CAutoCompleteList::Create(CQOR_Input* owner) {
    if (!owner)
        return nullptr;
    // The list is a child of the input's parent, not of the input, so it can extend beyond the
    // input's edges; Qt deletes it with that parent.
    auto* list = new CAutoCompleteList(owner->parentWidget());
    list->attach(owner);
    return list;
}

void CAutoCompleteList::attach(CQOR_Input* owner) {
    m_owner = owner;
    // Both widgets share one parent, so the input's coordinates serve unchanged: an input at y 40
    // that is 22 high puts the list at y 62.
    move(owner->x(), owner->y() + owner->height());
    owner->SetAutoCompleteList(this, 1);
}

int CAutoCompleteList::AddRow(const std::string& first, const std::string& second) {
    int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(ui_fromAnsi(first)));
    // In a one-column table the second text is dropped, so the column count must be set before
    // rows are added.
    if (columnCount() > 1)
        setItem(row, 1, new QTableWidgetItem(ui_fromAnsi(second)));
    return row;
}

std::string CAutoCompleteList::RowText(int row, int column) const {
    QTableWidgetItem* cell = item(row, column);
    return cell ? ui_toAnsi(cell->text()) : std::string();
}

void CAutoCompleteList::showSized(int rows) {
    // The width is taken from the input at the first showing and kept from then on. An input 150
    // wide gives a list 170 wide.
    if (m_width == 0 && m_owner)
        m_width = m_owner->width() + 20;
    resize(m_width, rows * verticalHeader()->defaultSectionSize());
    show();
    raise();
}

void CAutoCompleteList::Refill(const std::string& text) {
    if (!m_enabled)
        return;
    // Hidden before the walk, so that a text without matches does not leave the former rows on the
    // screen.
    if (isVisible())
        hide();
    setUpdatesEnabled(false);
    setRowCount(0);
    setColumnCount(m_mode != ModeGeneric ? 2 : 1);
    // The fill function is asked only in generic mode without an index number. With an index set,
    // generic mode takes the walk further down; the record modes go to FillFromKeys. The returned
    // count decides the height, not the number of rows in the table.
    if (m_mode != ModeGeneric || m_index == 0) {
        int count = m_fill && m_mode == ModeGeneric ? m_fill(this) : FillFromKeys();
        if (count > 0)
            showSized(count);
        setUpdatesEnabled(true);
        return;
    }
    if (!text.empty()) {
        bool prefix = m_searchFlags & PrefixSearch;
        char target[kKeyBuffer] = {};
        char found[kKeyBuffer] = {};
        text_copyBounded(target, text.c_str(), static_cast<int>(kKeyBuffer));
        std::string lowText = lowered(text);
        // A prefix search can start at the first key not below the text. Otherwise the walk starts
        // at the first key of the index. Address 0 means there is no further key.
        long address = prefix ? GTEKEY(m_index, target, found) : FRSKEY(m_index, found);
        int rows = 0;
        while (address != 0) {
            std::string key = trimmed(keyText(found, m_index));
            bool matches;
            if (prefix) {
                // Keys are in order: the first that does not begin with the text ends the walk.
                if (key.empty() || key[0] != text[0] || text_findPattern(text.c_str(), key.c_str(), 1) != 1)
                    break;
                matches = true;
            } else {
                // Both sides are lowered, so case does not matter here. Key order says nothing
                // about such matches, so a key that fails is passed over instead of ending the
                // walk.
                matches = text_findPattern(lowText.c_str(), lowered(key).c_str(), 1) == 1;
            }
            if (matches) {
                AddRow(text_oemToAnsi(key));
                if (++rows >= m_maxRows)
                    break;
            }
            address = NXTKEY(m_index, found);
        }
        if (rows > 0)
            showSized(rows);
    }
    setUpdatesEnabled(true);
}

// Takes the text from the input itself, not from Refill's argument, and returns the height in rows
// for showSized: one more than the rows added, so 3 matches return 4. Without an input, a text or
// a match it returns -1, which keeps the list hidden.
int CAutoCompleteList::FillFromKeys() {
    if (!m_owner)
        return -1;
    // The keys are compared byte by byte, so the typed text must first be brought into their code
    // page.
    std::string text = text_ansiToOem(ui_toAnsi(m_owner->text()));
    // The cut to 29 bytes also keeps the memcmp below well inside the 1024-byte key buffer.
    if (text.size() > static_cast<std::size_t>(kTextMax))
        text.resize(static_cast<std::size_t>(kTextMax));
    if (text.empty())
        return -1;
    // Only the typed text is lowered, not the keys, so name mode finds matches in an index whose
    // keys are lower case.
    if (m_mode == ModeName)
        text = lowered(text);
    char target[kKeyBuffer] = {};
    char found[kKeyBuffer] = {};
    text_copyBounded(target, text.c_str(), static_cast<int>(kKeyBuffer));
    long address = GTEKEY(m_index, target, found);
    int limit = m_mode == ModeName                                     ? kNameRows
                : (m_mode == ModeStatus || m_mode == ModeStatusActive) ? kStatusRows
                                                                       : kMostRows;
    bool statusMode = m_mode == ModeStatus || m_mode == ModeStatusActive;
    int rows = 0;
    // Keys with the same beginning stand together in the index, so the first one that differs ends
    // the walk.
    while (address != 0 && std::memcmp(found, text.data(), text.size()) == 0) {
        std::string key = keyText(found, m_index);
        std::vector<char> record = readRecord(m_dataFile, address);
        bool skip = false;
        if (statusMode) {
            std::string status = recordText(record, m_texts.statusOffset, 1);
            // "D" is passed over in both status modes, "N" only in ModeStatusActive. An unreadable
            // record has an empty status and keeps its key in the list.
            if (status == "D" || (m_mode == ModeStatusActive && status == "N"))
                skip = true;
            // The related record is looked up from the third typed character on: "AB" skips this
            // step, "ABC" takes it.
            if (!skip && text.size() > 2 && m_index2 != 0) {
                char related[kKeyBuffer] = {};
                // The related key is made from the first 15 bytes of the found key, without their
                // outer spaces, and brought to the same width of 15 again; the extra byte is for
                // the terminator.
                text_copyBounded(related, trimmed(key.substr(0, kKeyColumn)).c_str(), kKeyColumn + 1);
                text_zeroPadUpper(related, kKeyColumn);
                long relatedAddress = EQLKEY(m_index2, related);
                // A key without a related record stays in the list; only a related record that is
                // found and holds "N" removes it.
                if (relatedAddress != 0 &&
                    recordText(readRecord(m_dataFile2, relatedAddress), m_texts.relatedOffset, 1) == "N")
                    skip = true;
            }
        }
        if (!skip) {
            std::string first = trimmed(key.substr(0, kKeyColumn));
            std::string second;
            if (statusMode)
                second = trimmed(recordText(record, m_texts.columnOffset, 25));
            else if (m_mode == ModeName)
                second = trimmed(recordText(record, m_texts.columnOffset, 20) + " " +
                                 recordText(record, m_texts.column2Offset, 20));
            AddRow(text_oemToAnsi(first), text_oemToAnsi(second));
            ++rows;
            if (rows >= limit || rows >= kMostRows)
                break;
        }
        address = NXTKEY(m_index, found);
    }
    return rows > 0 ? rows + 1 : -1;
}

void CAutoCompleteList::Choose() {
    int row = currentRow();
    // A row can be current without being selected, so both are checked before its text is taken.
    if (row < 0 || !selectionModel()->isRowSelected(row, QModelIndex()))
        return;
    std::string text = RowText(row, m_chosenColumn);
    hide();
    // While this is 0 Refill returns at once, so a refill set off during this call by setText or
    // the chosen function cannot open the list again.
    m_enabled = 0;
    if (m_owner) {
        m_owner->setFocus();
        m_owner->setText(ui_fromAnsi(text));
        m_owner->selectAll();
        m_owner->setEnabled(true);
    }
    if (m_chosen)
        m_chosen(this);
    m_enabled = 1;
}

void CAutoCompleteList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class handles the release first, so Choose sees the selection as the click left it.
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Choose();
}
