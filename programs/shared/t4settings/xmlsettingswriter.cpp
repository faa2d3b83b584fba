/*
 * Builds the nested text in memory and hands it to groupfile_replace in one piece at Close. The
 * stack m_open holds the names of the open elements, and its size sets the indent of each line.
 * Open must come first, as it sets the path and clears the state.
 */
#include "xmlsettingswriter.h"

#include "groupfile.h"
#include "t4settings.h"

namespace {

std::string trimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

void XmlSettingsWriter::Open(const std::string& path) {
    m_path = path;
    m_text.clear();
    m_open.clear();
    m_lastCloseDepth = 0;
}

void XmlSettingsWriter::Indent() {
    m_text.append(m_open.size(), '\t');
}

void XmlSettingsWriter::WriteField(const std::string& parent, const std::string& tag,
                                   const std::string& value) {
    const std::string current = m_open.empty() ? std::string() : m_open.back();
    if (parent != current) {
        if (!m_open.empty())
            CloseElement();
        if (!parent.empty())
            OpenElement(parent);
    }
    std::string shown = trimBlanks(value);
    // Checked after the parent has been switched, so a blank field still opens its element.
    if (shown.empty())
        return;
    Indent();
    m_text += "<" + tag + ">" + t4xml_escape(shown) + "</" + tag + ">\n";
}

void XmlSettingsWriter::OpenElement(const std::string& name) {
    if (m_open.size() >= kMaxDepth)
        return;
    Indent();
    m_text += "<" + name + ">\n";
    m_open.push_back(name);
}

void XmlSettingsWriter::CloseElement() {
    if (m_open.empty())
        return;
    std::string name = m_open.back();
    // Popped before indenting, so that the closing tag lines up with its opening one: the
    // outermost gets no tab.
    m_open.pop_back();
    Indent();
    m_text += "</" + name + ">\n";
    m_lastCloseDepth = m_open.size();
}

bool XmlSettingsWriter::Close(std::string* error) {
    while (!m_open.empty())
        CloseElement();
    return groupfile_replace(m_path, m_text, error);
}
