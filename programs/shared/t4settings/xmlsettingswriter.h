#pragma once
// Writes a settings file of fields inside parent elements, one line each, a tab per open
// element. The text is collected and written at Close as a new file renamed into place.

#include <string>
#include <vector>

class XmlSettingsWriter {
public:
    static constexpr size_t kMaxDepth = 30;

    void Open(const std::string& path);
    // A field inside the parent (none: outside every element): a parent other than the open
    // element closes that one and opens the parent; an empty value (after trimming blanks)
    // writes no line.
    void WriteField(const std::string& parent, const std::string& tag, const std::string& value);
    void OpenElement(const std::string& name);
    void CloseElement();
    // Closes every open element and writes the file; false with the system's error text.
    bool Close(std::string* error);
    const std::string& text() const { return m_text; }

private:
    void Indent();

    std::string m_path;
    std::string m_text;
    std::vector<std::string> m_open;
    size_t m_lastCloseDepth = 0;
};
