/*
 * Reads and stores text settings by module, category, subcategory and key, with one
 * variable-length file per module. SelectModule points the base class at a module's file, field
 * table and index, and both open methods call it first. GetValue and SetValue pass their arguments
 * through KeyText, whose result serves as index key and as cache key. With no file open, a read
 * gives the cached text or the default, and a write lives in the cache until Close drops it.
 * GetText and PutText use the same two methods with the section set beforehand.
 */
#include "settingsstore.h"

#include "datapath.h"

#include <cstdio>

namespace {

enum SettingField {
    FieldModule = 1,
    FieldCategory,
    FieldSubCategory,
    FieldKey,
    FieldDescription,
    FieldSettingType,
    FieldSecondaryKey,
    FieldReserved,
    FieldValueSize,
    FieldValue
};

// The SettingField numbers index this table, so the dummy at 0 keeps Module at 1. The widths
// before Value add up to 234 (1 + 3 x 20 + 40 + 1 + 10 + 118 + 4). The 9 in the last entry equals
// FieldValueSize, the field that holds the value's length.
const FieldDef kSettingFields[] = {
    {0, '@', "dummy"},      {1, '@', "Module"},       {20, '@', "Category"}, {20, '@', "SubCategory"},
    {20, '@', "Key"},       {40, '@', "Description"}, {1, '@', "Type"},      {10, '@', "Secondary Key"},
    {118, '@', "Reserved"}, {4, 'B', "Value Size"},   {9, '^', "Value"},
};

// Each part is a field number, an offset in the record and a length: 1 at 0, then 20 at 1, 21 and
// 41, which makes the declared key length of 61. KeyText builds the same layout, so the two must
// change together.
#define SETTINGS_KEY(name)                                                                                   \
    {                                                                                                        \
        61, KeyUnique, 4, name, {                                                                            \
            {1, 0, 1}, {2, 1, 20}, {3, 21, 20}, {                                                            \
                4, 41, 20                                                                                    \
            }                                                                                                \
        }                                                                                                    \
    }

const KeyDef kSettingKeys[] = {
    {0, 0, 0, "dummy", {}},          SETTINGS_KEY("glsettings_idx"),  SETTINGS_KEY("arsettings_idx"),
    SETTINGS_KEY("apsettings_idx"),  SETTINGS_KEY("invsettings_idx"), SETTINGS_KEY("paysettings_idx"),
    SETTINGS_KEY("qorsettings_idx"),
};

// Entry m starts one place before the key of module m, because a key list begins with a dummy at
// index 0. For module 3, kSettingKeys + 2 has apsettings_idx at index 1.
const FieldTable kSettingTables[] = {
    {10, 1, -1, kSettingFields, kSettingKeys},     {10, 1, -1, kSettingFields, kSettingKeys + 0},
    {10, 1, -1, kSettingFields, kSettingKeys + 1}, {10, 1, -1, kSettingFields, kSettingKeys + 2},
    {10, 1, -1, kSettingFields, kSettingKeys + 3}, {10, 1, -1, kSettingFields, kSettingKeys + 4},
};

struct ModuleFile {
    const char* stem;
    int dataFile;
    int keyNumber;
};

const ModuleFile kModules[] = {
    {nullptr, 0, 0},          {"glsettings", 100, 101},  {"arsettings", 200, 201},
    {"apsettings", 300, 301}, {"invsettings", 400, 401}, {"paysettings", 120, 121},
};

} // namespace

std::string CSettingsStore::KeyText(int module, const char* category, const char* subcategory,
                                    const char* key) {
    char text[128];
    // The format both pads and cuts each part to 20 characters, and a null part counts as empty.
    // Module 5 with category "GL" starts as "5GL" plus 18 blanks. The length is 61 only while the
    // module number has one digit.
    std::snprintf(text, sizeof text, "%d%-20.20s%-20.20s%-20.20s", module, category ? category : "",
                  subcategory ? subcategory : "", key ? key : "");
    return text;
}

void CSettingsStore::SelectModule(int module) {
    // An unknown number returns before anything changes, so m_keyNumber keeps its value, which is
    // -1 on a fresh object. Open and OpenOrCreate test for that.
    if (module < 1 || module > 5)
        return;
    // One module at a time: the keys of the module selected before go.
    m_keys.clear();
    const ModuleFile& m = kModules[module];
    SetFile(m.dataFile, m.stem);
    SetFieldTable(&kSettingTables[module]);
    AddKey(m.keyNumber, &kSettingKeys[module], "QOR Settings ID Key");
    SetCreateWhenMissing(true);
    m_keyNumber = m.keyNumber;
}

void CSettingsStore::Open(int module) {
    SelectModule(module);
    m_opened = false;
    if (m_keyNumber < 0)
        return;
    // SelectModule has switched on creation of missing files, so the file is looked for first;
    // without this check Open would create it.
    if (FileExists(db_dataDirectory().c_str(), db_client().c_str()))
        m_opened = OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
}

void CSettingsStore::OpenOrCreate(int module) {
    SelectModule(module);
    m_opened = m_keyNumber >= 0 && OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
}

void CSettingsStore::Close() {
    // The cache goes even when no file was open, which also drops defaults and values that were
    // never written to a file.
    m_cache.clear();
    if (m_opened)
        CloseFiles();
    m_opened = false;
}

int CSettingsStore::CacheFind(const std::string& keyText) const {
    for (size_t i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].first == keyText)
            return static_cast<int>(i);
    }
    return -1;
}

// Replaces the text of a known key instead of adding a second entry, so each key text occurs once
// and the scan in CacheFind has one possible answer.
int CSettingsStore::CachePut(const std::string& keyText, const std::string& value) {
    int at = CacheFind(keyText);
    if (at >= 0) {
        m_cache[static_cast<size_t>(at)].second = value;
        return at;
    }
    // Adding at the end of a deque does not move its elements, so pointers GetValue gave out for
    // other keys survive a new entry.
    m_cache.emplace_back(keyText, value);
    return static_cast<int>(m_cache.size()) - 1;
}

const char* CSettingsStore::GetValue(int module, const char* category, const char* subcategory,
                                     const char* key, const char* defaultValue) {
    std::string keyText = KeyText(module, category, subcategory, key);
    int at = CacheFind(keyText);
    if (at >= 0)
        return m_cache[static_cast<size_t>(at)].second.c_str();
    std::string value = defaultValue ? defaultValue : "";
    if (m_opened && FindKey(m_keyNumber, keyText.c_str()) != 0) {
        // Mode 1 drops the blanks that pad fields on the right.
        ReadRecord(1);
        value = GetField(FieldValue);
    }
    at = CachePut(keyText, value);
    return m_cache[static_cast<size_t>(at)].second.c_str();
}

int CSettingsStore::SetValue(int module, const char* category, const char* subcategory, const char* key,
                             const char* secondaryKey, const char* value) {
    std::string text = value ? value : "";
    if (text.size() > kMaxValue) {
        // Its length would not fit "Value Size": refused, the stored value stays.
        ReportError((GetTableName() + std::string(" value longer than 9999 characters")).c_str(), 7,
                    "classes/QOR_CtreeDB");
        return -1;
    }
    // The secondary key becomes part of the key text: "ACCT" with "01" is stored as "ACCT-01", and
    // GetValue must be asked for that joined text. The cut to 20 keeps the Key field and the index
    // key alike.
    std::string keyPart = key ? key : "";
    if (secondaryKey && *secondaryKey)
        keyPart += std::string("-") + secondaryKey;
    keyPart = keyPart.substr(0, 20);
    std::string keyText = KeyText(module, category, subcategory, keyPart.c_str());
    if (m_opened) {
        bool found = FindKey(m_keyNumber, keyText.c_str()) != 0;
        if (found) {
            // The existing record is loaded first so that the rewrite changes the value and keeps
            // description, type and the other fields.
            ReadRecord(0);
        } else {
            ClearFields();
            SetFieldInt(FieldModule, module);
            SetField(FieldCategory, category);
            SetField(FieldSubCategory, subcategory);
            SetField(FieldKey, keyPart.c_str());
            SetField(FieldDescription, "");
            SetField(FieldSettingType, "S");
            SetField(FieldSecondaryKey, secondaryKey);
        }
        SetField(FieldValue, text.c_str());
        WriteRecord(!found);
    } else {
        SetField(FieldValue, text.c_str());
    }
    return CachePut(keyText, text);
}

void CSettingsStore::SetSection(int module, const char* category, const char* subcategory) {
    m_sectionModule = module;
    m_sectionCategory = std::string(category ? category : "").substr(0, 80);
    m_sectionSubcategory = std::string(subcategory ? subcategory : "").substr(0, 80);
}

const char* CSettingsStore::GetText(const char* key, const char* defaultValue) {
    return GetValue(m_sectionModule, m_sectionCategory.c_str(), m_sectionSubcategory.c_str(), key, defaultValue);
}

int CSettingsStore::PutText(const char* key, const char* value) {
    return SetValue(m_sectionModule, m_sectionCategory.c_str(), m_sectionSubcategory.c_str(), key, "", value);
}
