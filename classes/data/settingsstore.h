#pragma once
// Named settings of a module (for payroll, among others, the GL accounts), kept as records of
// the module's variable-length settings file and answered through a cache.

#include "ctreedb.h"

#include <deque>
#include <string>
#include <utility>

class CSettingsStore : public CQOR_CtreeDB {
public:
    static constexpr int kCacheSize = 1024;
    static constexpr size_t kMaxValue = 9999; // what the 4-wide "Value Size" field holds

    // Selects the module's file (1 GL, 2 AR, 3 AP, 4 INV, 5 PAY); another number selects nothing.
    void SelectModule(int module);
    // Opens the module's file when it exists (data path and client of MKN_SETUP).
    void Open(int module);
    // Opens the module's file, creating it when missing.
    void OpenOrCreate(int module);
    void Close();
    bool IsOpened() const { return m_opened; }

    // The setting's value or the default; a default is cached like a stored value. The text stays
    // valid until Close.
    const char* GetValue(int module, const char* category, const char* subcategory, const char* key,
                         const char* defaultValue);
    // Stores a setting; returns its cache position, -1 when the value is refused.
    int SetValue(int module, const char* category, const char* subcategory, const char* key,
                 const char* secondaryKey, const char* value);

    // The section that GetText and PutText use: kept per object, never stored; set it before
    // their first call. The texts are cut to 80 characters (only 20 take part in the key).
    void SetSection(int module, const char* category, const char* subcategory);
    // GetValue and SetValue (no secondary key) within the current section.
    const char* GetText(const char* key, const char* defaultValue);
    int PutText(const char* key, const char* value);

    // The 61-character key text of a setting.
    static std::string KeyText(int module, const char* category, const char* subcategory, const char* key);

private:
    int CachePut(const std::string& keyText, const std::string& value);
    int CacheFind(const std::string& keyText) const;

    std::deque<std::pair<std::string, std::string>> m_cache;
    bool m_opened = false;
    int m_sectionModule = 0;
    std::string m_sectionCategory;
    std::string m_sectionSubcategory;
    int m_keyNumber = -1;
};
