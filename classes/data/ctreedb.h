#pragma once
// The table class: one object per ISAM data file with its index files. The record layout comes
// from a static field table; callers read and set fields by number as text and never see the
// packed record.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A field's type letter, held as a 32-bit number: '@' text, 'A' zero-padded identifier, 'B' number,
// 'C' money, 'D' decimal quantity, 'E' account code, 'G' date, 'J' slashed date, '^' variable-length
// value; other letters are kept as text.
using FieldTypeLetter = int32_t;

struct FieldDef {
    int32_t length; // for a '^' field: the number of its size field
    FieldTypeLetter type;
    char name[64];
};

struct KeySegment {
    int32_t field;
    int32_t offset;
    int32_t length;
};

// Key kinds.
enum KeyKind { KeyUnique = 0, KeyDuplicates = 1, KeyAutoNumber = 2, KeyNumericText = 9 };

struct KeyDef {
    int32_t keyLength; // 4 more than the key text for a duplicates key
    int32_t kind;
    int32_t segmentCount;
    char indexName[32];
    KeySegment segments[6];
};

// Entry 0 of both arrays stands unused; fields and keys are numbered from 1.
struct FieldTable {
    int32_t fieldCount;
    int32_t keyCount;
    int32_t recordLength; // -1: variable-length file
    const FieldDef* fields;
    const KeyDef* keys;
};

// Answers non-zero to have the failure reported to the caller, zero to ignore it.
using TableErrorCallback = int (*)(const char* name, int kind, const char* source);

class CQOR_CtreeDB {
public:
    static constexpr int kMaxKeys = 21;
    static constexpr int kTextMax = 127;
    static constexpr int kKeyPart = 128;

    CQOR_CtreeDB();
    virtual ~CQOR_CtreeDB();
    CQOR_CtreeDB(const CQOR_CtreeDB&) = delete;
    CQOR_CtreeDB& operator=(const CQOR_CtreeDB&) = delete;

    // Set-up.
    void SetFile(int fileNumber, const char* name);
    void SetFieldTable(const FieldTable* table);
    int AddKey(int keyNumber, const KeyDef* key, const char* description);
    void Reset();
    void SetCreateWhenMissing(bool create) { m_createWhenMissing = create; }
    void SetErrorCallback(TableErrorCallback callback) { m_errorCallback = callback; }
    // Level 1 traces opens and key updates, 2 also every search; without a file each line is shown.
    void SetTrace(int level, FILE* file = nullptr);
    void SetRecordCache(bool on) { m_cacheOn = on; }

    // Files.
    bool FileExists(const char* path, const char* client);
    bool OpenFiles(const char* path, const char* client);
    bool IsOpen(int fileNumber = -1);
    void CheckRecordSize();
    void CloseFiles();
    // The full name of a stem under the object's path and client; one shared buffer.
    const char* FullFileName(const char* stem);

    // Fields.
    const char* GetField(int field);
    int GetFieldInt(int field);
    double GetFieldDouble(int field);
    void SetField(int field, const char* text);
    void SetFieldInt(int field, int value);
    void SetFieldDouble(int field, double value, int decimals);
    double AddToField(int field, double amount, int decimals);
    int AddFieldInt(int field, int amount);
    void ClearFields();
    const char* GetFieldNoZeros(int field);
    bool IsFieldEmpty(int field);
    int FieldCount() const { return m_table ? m_table->fieldCount : 0; }

    // Searches.
    long FindKey(int key, const char* text, bool contains = false, int length = -1, bool caseBlind = false);
    long FindNextKey(int key, const char* text, bool contains = false, int length = -1,
                     bool caseBlind = false);
    long FindLastKey(int key, const char* prefix, int length = -1);
    long FindPrevKey(int key, const char* prefix, int length = -1);
    long FindKeyPrefix(int key, const char* prefix, int length = -1) {
        return FindPrevKey(key, prefix, length);
    }
    const KeyDef* FindKeyDef(int key);
    int GetKeyNumber(int position);

    // Records.
    void ReadRecord(int mode = 0);
    // Reads the record as ReadRecord(1) does but splits only the listed fields out of it; the
    // others keep the text they had. For a walk over a whole file that needs a few fields of each
    // record; a file with variable-length fields is split whole.
    void ReadFields(std::initializer_list<int> fields);
    // A field of a record image (isam_walkRecords hands them), cut as ReadFields cuts it; nothing
    // for a file with '^' fields.
    std::string_view FieldText(std::string_view image, int field);
    double FieldAmount(std::string_view image, int field);
    void ReadRecordCached();
    void ForgetCachedRecord(long address);
    void ClearCache();
    bool WriteRecord(bool isNew);
    void DeleteRecord();
    bool LockCurrentRecord();
    void UnlockRecord();
    bool IsValidRecord(bool fullLength);
    bool IsRecordBoundary();
    bool IsDeletedImage();
    bool IsImageFull();
    virtual void BuildKey(int key, int mode, char* out);
    int ReportError(const char* name, int kind, const char* source);

    long GetRecordAddress() const { return m_address; }
    void SetRecordAddress(long address) { m_address = address; }
    const char* GetCurrentKey() const { return m_currentKey; }
    int GetFileNumber() const { return m_fileNumber; }
    const char* GetTableName() const { return m_tableName.c_str(); }
    int GetErrorCount() const { return m_errorCount; }

protected:
    struct DeclaredKey {
        int number;
        const KeyDef* def;
        std::string description;
    };

    void Trace(const std::string& line);
    // The record image as the debug log may show it.
    const char* LoggedImage() const;
    int KeyPosition(int key) const;
    int FieldOffset(int field) const;
    int FieldWidth(int field) const;
    char FieldType(int field) const;
    int PackedLength() const;
    void Pack();
    bool ReadImage(); // into the read buffer and the record image only
    void SplitImage(int mode);
    void SplitField(int field, int offset, int mode);
    std::string_view CutField(const char* image, int length, int field, int offset, int mode) const;
    // ReadFields' offsets of a file without '^' fields.
    const std::vector<int>& FixedOffsets();
    int WriteKeys(int position, int mode, char* block, bool& retry);
    // 0 done (or a missing old key reported), 4 failed: `failure` and `failedKind` say what to
    // report once the group is taken back.
    int UpdateKeys(int mode, std::string* failure, int* failedKind);
    int MoveRecord(std::string& failure, int& kind);
    std::string FailureName(const std::string& name) const;
    // How the key's text is cut from a packed record, as the kit stores it (empty: not fixed).
    std::string KeyLayout(const KeyDef* def) const;
    long FindContains(int key, const char* text, bool first, bool caseBlind);
    void TraceSearch(const std::string& target, int key);
    // The key's definition for a search; without one the search is traced and finds nothing.
    const KeyDef* SearchKeyDef(int key);
    bool AutoNumber(const DeclaredKey& key);

    long m_address = 0;
    char m_currentKey[2 * kKeyPart + 8] = {}; // the kit copies whole keys into it
    std::vector<std::string> m_fields;        // 1..n
    bool m_createWhenMissing = false;
    bool m_variable = false;
    int m_fileNumber = -1;
    std::string m_tableName;
    std::vector<DeclaredKey> m_keys;
    std::vector<std::pair<int, int>> m_varFields; // '^' field, its size field
    std::vector<FieldDef> m_fieldDefs;            // private copy, 1..n
    std::vector<int> m_fixedOffsets;              // ReadFields' offsets, 1..n, of a file without '^' fields
    int m_traceLevel = 0;
    FILE* m_traceFile = nullptr;
    const FieldTable* m_table = nullptr;
    std::string m_dataPath;
    std::string m_client;
    std::vector<char> m_image;
    std::vector<char> m_readBuffer;
    int m_readLength = 0; // length of the record last read
    size_t m_imageDirty = 0, m_readDirty = 0; // bytes from these on are zero
    TableErrorCallback m_errorCallback = nullptr;
    bool m_cacheOn = false;
    std::map<long, std::string> m_cache;
    char m_lastSearch[2 * kKeyPart + 8] = {};
    int m_errorCount = 0;
    bool m_autoNumberOverflow = false;
    std::string m_noZeros;
};
