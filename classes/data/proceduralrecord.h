#pragma once
// The procedural access path of a payroll file: one current record in process-wide storage,
// its packed image and its numbered text slots, over kit file numbers opened by the caller.
// The layout is the file's field table; every failure of a write, a key or a delete is fatal,
// as the programs that use this path expect.

#include "ctreedb.h"

#include <string>
#include <utility>
#include <vector>

class CProceduralRecord {
public:
    // slotSize: bytes of each text slot, its NUL included.
    CProceduralRecord(const FieldTable& table, int dataFile, int slotSize, const char* recordName);

    // Declares a key of the file under its kit number. A description holding two "%s" is
    // filled with the old and the new key text in failure reports.
    void addKey(int keyNumber, const KeyDef* key, const char* description);
    // Keys of this number answer -1 instead of ending the program when a new text is refused
    // as a duplicate, so that the caller can try the next number.
    void setRetryOnDuplicate(int keyNumber) { m_retryKey = keyNumber; }
    // A field holding an employee number or identifier: its key text and its stored text are
    // upper-cased and zero-padded to the field width.
    void setZeroPadded(int field);
    // A field holding a small number: its key text and its stored text are the number
    // right-aligned in the field width.
    void setRightAlignedNumber(int field);

    // Moves the family to other kit numbers before it is opened, for a program whose files
    // already take the usual ones: the data file, then the keys in the order they were declared.
    void setFileNumbers(int dataFile, const std::vector<int>& keyNumbers);

    const FieldTable& table() const { return m_table; }
    int dataFile() const { return m_dataFile; }
    int fieldCount() const { return m_table.fieldCount; }
    int width(int field) const;
    int offset(int field) const;

    long address = 0; // the current record (0: none)

    char* slot(int field);
    void clearSlots();
    const char* image() const { return m_image.data(); }
    char* image() { return m_image.data(); }

    // Empties the slots and reads the record at the current address into them, right-trimmed
    // when trim is non-zero. A failed read leaves empty slots.
    void unpack(int trim);
    // direction 1: the text into the image at the field, blank-filled; 0: the field out of the
    // image into text (width + 1 bytes), NUL-terminated.
    void copyField(int field, char* text, int direction);
    // Brings the normalised fields (setZeroPadded) of the slots to their stored form.
    void normaliseSlots();

    // Old text from the image as stored, new text from the slots; each key-length bytes,
    // blank-padded.
    std::string storedKeyText(int keyNumber) const;
    std::string slotKeyText(int keyNumber) const;
    // Mode 1 add, 0 rewrite, -1 remove. 0 when done; -1 for a retryable duplicate (see
    // setRetryOnDuplicate); any other failure ends the program.
    int updateKey(int keyNumber, int mode);

    // The steps of a save, for files that number a key on the way.
    void beginNew();     // NEWREC; the address becomes current
    void beginRewrite(); // re-reads the stored record into the image
    void addAllKeys(int mode, int skipKey = 0);
    void packAndWrite(); // slots into the image, WRTREC, frees the lock

    // New or rewritten record from the slots, every key in step; frees the record lock.
    void save(int isNew);
    // Deletes the current record and its keys.
    void remove();

    // Ends the program with the failure; a new record half made is given back first.
    [[noreturn]] void fatal(const char* name, int kind) { failNew(name, kind); }

    // 0 when the file's record length is the layout's; otherwise shows the message (a format
    // with the actual and the expected length) and answers -1, or ends the program when fatal.
    int checkSize(const char* format, bool fatal);

    // Creates the data file and the indexes (kit numbers with full names, in creation order)
    // when the data file is missing, then opens them all in mode 3 and checks the size.
    void openOrCreate(const std::string& dataName, const std::vector<std::pair<int, std::string>>& indexes,
                      const char* sizeFormat);
    void close();

private:
    struct Key {
        int number;
        const KeyDef* def;
        std::string description;
    };
    const Key* findKey(int keyNumber) const;
    std::string keyText(const Key& k, bool stored) const;
    std::string fieldText(int field, bool stored) const;
    std::string reportName(const Key& k, const std::string& oldText, const std::string& newText) const;
    [[noreturn]] void failNew(const char* name, int kind);

    const FieldTable& m_table;
    int m_dataFile;
    int m_slotSize;
    std::string m_recordName;
    std::vector<Key> m_keys;
    enum Normal : char { AsTyped, ZeroPadded, RightAlignedNumber };
    std::string normalForm(int field, const std::string& text) const;
    std::vector<Normal> m_normal;
    std::vector<char> m_image;
    std::vector<char> m_slots;
    std::vector<int> m_offsets; // of fields 0 to fieldCount + 1
    std::vector<int> m_unpacked; // bytes unpack copies of each field at most
    int m_retryKey = 0;
    // Keys added to a new record so far; taken back before a fatal report.
    std::vector<std::pair<int, std::string>> m_added;
    bool m_inNew = false;
    bool m_ownGroup = false; // beginNew opened the group packAndWrite commits
};
