/*
 * Draws a form described by a text file of "keyword:name=value ..." lines onto the current print
 * output. layout_print opens the file and reads it twice, handing each line to runLine, which
 * fills the shared attribute table through scanAttributes and then has carryOut turn the keyword
 * into print_ calls. The table holds one line's attributes at a time, so values must be fetched
 * before the next line is scanned. The running top and left positions last for one layout_print
 * call, while text settings and box sizes stay in globals from one call to the next.
 */
#include "layoutfile.h"

#include "filetext.h"
#include "numtext.h"
#include "pcl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Attributes beyond the fifteenth of a line are dropped and longer names and values are cut, in
// both cases without a message.
constexpr std::size_t kMaxAttributes = 15;
constexpr std::size_t kMaxName = 50;
constexpr std::size_t kMaxValue = 255;
constexpr int kMaxLine = 1023;
constexpr std::size_t kMaxIncluded = 4000;
// Values beyond this are taken as this: far off any page, still exact as an int.
constexpr double kFarthest = 1000000;
// More repeats of one line than a page has room for: the line is refused.
constexpr int kMaxRepeat = 1000;

// NaN is caught first because clamp would let it through, and casting it to int later would be
// undefined.
double bounded(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, -kFarthest, kFarthest);
}

// A name of a file of the layout folder: no folder of its own, no way up.
bool layoutFolderName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

struct Attribute {
    std::string name, value;
};

// Owned here: the attribute table of the line being carried out.
std::vector<Attribute> g_attributes;

struct TextSettings {
    double size = 10;
    int bold = 0, italic = 0, angle = 0;
    char align = 'L';
    std::string font = "arial";
};

// Kept between lines and between calls, as the forms rely on.
TextSettings g_text, g_textVariable;
// A box line that leaves out height or width takes the size last given, even by an earlier layout.
double g_boxHeight = 0, g_boxWidth = 0;

// The first match wins, so when a line names an attribute twice the later value is ignored. The
// pointer holds only until the table is cleared or added to.
const Attribute* find(const char* name) {
    for (const Attribute& a : g_attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

// Keeps the -99 that layout_attrInt gives for a missing attribute from being taken as a real
// value. An attribute that is present without digits still counts, as 0.
int intOr(const char* name, int absent) {
    return layout_hasAttribute(name) ? layout_attrInt(name) : absent;
}

// A leading '+' moves on from the current position, any other value replaces it, and a missing
// attribute leaves it alone. With top at 5, "top=+2" gives 7 and "top=2" gives 2; a minus sign is
// part of an absolute value, not a step back.
void applyPosition(const char* name, double& position) {
    const Attribute* a = find(name);
    if (!a)
        return;
    if (!a->value.empty() && a->value[0] == '+')
        position = bounded(position + bounded(num_parse(a->value.c_str() + 1)));
    else
        position = bounded(num_parse(a->value));
}

// Overwrites only what the line names, so a form can set font and size once and later lines of the
// same kind inherit them. An empty align is passed over, since there is no first letter to take.
void readSettings(TextSettings& settings) {
    if (layout_hasAttribute("size"))
        settings.size = layout_attrNumber("size");
    settings.bold = intOr("bold", settings.bold);
    settings.italic = intOr("italic", settings.italic);
    settings.angle = intOr("angle", settings.angle);
    if (layout_hasAttribute("align") && *layout_attrText("align"))
        settings.align = layout_attrText("align")[0];
    if (layout_hasAttribute("font"))
        settings.font = layout_attrText("font");
}

// The text of a "FILE:" include, read from the layout folder.
std::string includedText(const std::string& name) {
    // The failure text is returned as the content, so a missing or refused file shows up on the
    // printed form itself.
    std::string failed = "Could not open " + name;
    if (!layoutFolderName(name))
        return failed;
    std::string path = g_print.layoutFolder.empty() ? name : g_print.layoutFolder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return failed;
    // The result does not pass through the attribute table, so an included text may exceed the 255
    // characters of a value; anything past 4000 bytes is left unread.
    std::string text(kMaxIncluded, '\0');
    text.resize(std::fread(text.data(), 1, kMaxIncluded, file));
    std::fclose(file);
    return text;
}

void textVariable(double top, double left) {
    readSettings(g_textVariable);
    std::string text = layout_attrText("text");
    if (text.rfind("FILE:", 0) == 0)
        text = includedText(text.substr(5));
    bool lineBreak = layout_hasAttribute("linebreak");
    if (lineBreak) {
        // At most two characters serve as the mark: with linebreak=|| the text "a||b" becomes
        // "a\r\nb". The search resumes two further on, which is the length of the inserted "\r\n",
        // so a mark of "\n" does not match its own replacement.
        std::string mark = std::string(layout_attrText("linebreak")).substr(0, 2);
        if (!mark.empty())
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 2))
                text.replace(at, mark.size(), "\r\n");
    }
    bool paragraph = lineBreak || text.find('\n') != std::string::npos;
    bool autoWrap = intOr("autoWrap", 0) != 0;
    bool pcl = !g_print.pdf;
    // Text of several lines needs the printer's own margins, or each new line would start at the
    // old left margin instead of under the first. The PCL column is a whole number: left 10 with
    // indent 2.5 gives 12. PDF output gets none of these sequences.
    if (paragraph && pcl) {
        print_printf(
            "\033&a%dL",
            static_cast<int>(bounded(left + (layout_hasAttribute("indent") ? layout_attrNumber("indent") : 0))));
        if (intOr("right", 0) != 0)
            print_printf("\033&a%dM", layout_attrInt("right"));
        if (intOr("numLines", 0) != 0)
            print_printf("\033&l%dF", layout_attrInt("numLines"));
        if (autoWrap)
            print_out("\033&s0C");
    }
    const TextSettings& s = g_textVariable;
    print_text(top, left, s.size, s.bold, s.italic, 0, s.align, s.font.c_str(), text.c_str());
    if (paragraph && pcl) {
        // Escape 9 clears the left and right margins again, so that later output is not confined
        // to this paragraph.
        print_out("\0339");
        if (autoWrap)
            print_out("\033&s1C");
    }
}

// Positions are applied before the keyword is looked at, so each keyword can move them, and a
// "margin" line does nothing else. top and left are the caller's variables and carry over to the
// next repeat and the next line.
void carryOut(const std::string& keyword, int mode, const char* extension, double& top, double& left) {
    applyPosition("top", top);
    applyPosition("left", left);
    bool coloured = layout_hasAttribute("colour");
    if (coloured)
        print_setColour(layout_attrText("colour"));
    g_print.borderColour = layout_hasAttribute("bordercolour") ? layout_attrText("bordercolour") : "black";

    if (keyword == "margin") {
    } else if (keyword == "box") {
        if (layout_hasAttribute("height"))
            g_boxHeight = layout_attrNumber("height");
        if (layout_hasAttribute("width"))
            g_boxWidth = layout_attrNumber("width");
        int shading = intOr("shading", 0);
        // A shaded box without a colour gets light grey; marking it as coloured makes the end of
        // the function go back to black.
        if (shading != 0 && !coloured) {
            print_setColour("222,222,222");
            coloured = true;
        }
        print_drawBox(top, left, g_boxHeight, g_boxWidth, intOr("border", 0), shading);
    } else if (keyword == "line") {
        double length = layout_hasAttribute("length") ? layout_attrNumber("length") : 0;
        print_drawLine(top, left, length, intOr("vertical", 0) == 1 ? 1 : 0, intOr("thickness", 0));
    } else if (keyword == "text") {
        readSettings(g_text);
        print_text(top, left, g_text.size, g_text.bold, g_text.italic, g_text.angle, g_text.align,
                   g_text.font.c_str(), layout_attrText("text"));
    } else if (keyword == "barcode") {
        // Barcodes are read and not drawn.
    } else if (keyword == "textVariable") {
        textVariable(top, left);
    } else if (keyword == "image") {
        // Images, like included texts, come from the layout folder only.
        if (layoutFolderName(layout_attrText("filename")))
            print_image(top, left, layout_attrText("filename"), mode, 1, extension);
    } else if (keyword == "grid") {
        layout_drawGrid();
    } else if (keyword == "landscape") {
        print_landscape();
    } else if (keyword == "papersize") {
        print_paperSize(intOr("size", 0));
    } else if (keyword == "papertray") {
        print_paperTray(intOr("tray", 0));
    } else if (keyword == "duplex") {
        if (layout_hasAttribute("mode"))
            print_duplexMode(layout_attrInt("mode"));
        if (layout_hasAttribute("side"))
            print_duplexSide(layout_attrInt("side"));
    } else if (keyword == "positionStyle") {
        print_setPositionStyle(intOr("style", 1));
    } else if (keyword == "positionStore") {
        print_storePosition();
    } else if (keyword == "positionRestore") {
        print_restorePosition();
    }

    // Colour lasts for one line only, unlike the text settings.
    if (coloured)
        print_setColour("black");
}

// Fills the attribute table from the text after the keyword's ':'.
void scanAttributes(const std::string& rest) {
    layout_clearAttributes();
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        if (i >= rest.size())
            break;
        std::size_t blank = rest.find(' ', i);
        std::size_t quote = rest.find('"', i);
        std::size_t end, next;
        // A quote before the next blank means a quoted value, which may hold blanks. For text="Net
        // total" size=8 the first token is text="Net total, without its closing quote, and the
        // scan goes on after that quote. An unclosed quote takes the rest of the line.
        if (quote != std::string::npos && (blank == std::string::npos || quote < blank)) {
            std::size_t closing = rest.find('"', quote + 1);
            end = closing == std::string::npos ? rest.size() : closing;
            next = closing == std::string::npos ? rest.size() : closing + 1;
        } else {
            end = blank == std::string::npos ? rest.size() : blank;
            next = end;
        }
        layout_parseAttribute(rest.substr(i, end - i).c_str());
        i = next;
    }
}

void runLine(std::string line, int pass, int mode, const char* extension, double& top, double& left) {
    if (line.empty() || line[0] == ' ' || line[0] == '#')
        return;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    std::string keyword = line.substr(0, colon);
    // The prefix test covers both "text" and "textVariable". These wait for pass 2, so text is
    // laid over boxes, lines and images wherever it stands in the file.
    bool isText = keyword.rfind("text", 0) == 0;
    if (isText != (pass == 2))
        return;
    line += ' ';
    scanAttributes(line.substr(colon + 1));
    if (keyword.empty())
        return;
    int repeat = intOr("repeat", 0);
    if (repeat > kMaxRepeat)
        return;
    // repeat counts the extra runs: repeat=3 carries the line out four times. With top at 5 and
    // "top=+2" that draws at 7, 9, 11 and 13. A negative repeat skips the line.
    for (int i = 0; i <= repeat; ++i)
        carryOut(keyword, mode, extension, top, left);
}

} // namespace

void layout_clearAttributes() {
    g_attributes.clear();
}

void layout_setAttribute(const char* name, const char* value) {
    if (g_attributes.size() >= kMaxAttributes)
        return;
    Attribute a{name ? name : "", value ? value : ""};
    if (a.name.size() > kMaxName)
        a.name.resize(kMaxName);
    if (a.value.size() > kMaxValue)
        a.value.resize(kMaxValue);
    g_attributes.push_back(std::move(a));
}

void layout_parseAttribute(const char* tokenText) {
    std::string token = tokenText ? tokenText : "";
    std::size_t equals = token.find('=');
    if (equals == std::string::npos)
        return;
    // Only the opening quote has to go here, as scanAttributes has already left out the closing
    // one.
    std::string value = token.substr(equals + 1);
    if (!value.empty() && value[0] == '"')
        value.erase(0, 1);
    layout_setAttribute(token.substr(0, equals).c_str(), value.c_str());
}

const char* layout_attrText(const char* name) {
    const Attribute* a = find(name);
    return a ? a->value.c_str() : "";
}

// Reads leading digits only, so "12.7" gives 12 and text without digits gives 0. The clamp comes
// before the cast so that a huge value cannot overflow the int.
int layout_attrInt(const char* name) {
    const Attribute* a = find(name);
    if (!a)
        return -99;
    long value = std::strtol(a->value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, -static_cast<long>(kFarthest), static_cast<long>(kFarthest)));
}

double layout_attrNumber(const char* name) {
    const Attribute* a = find(name);
    return a ? bounded(num_parse(a->value)) : -99.0;
}

bool layout_hasAttribute(const char* name) {
    return find(name) != nullptr;
}

void layout_setFolder(const char* folder) {
    g_print.layoutFolder = folder ? folder : "";
}

void layout_drawGrid() {
    for (int column = 1; column <= 79; ++column) {
        print_drawLine(0, column, 61, 1, 1);
        // Labels show the last digit only: column 23 is marked 3.
        std::string digit(1, static_cast<char>('0' + column % 10));
        print_text(0, column, 8, 0, 0, 0, 'L', "arial", digit.c_str());
    }
    for (int row = 1; row <= 60; ++row) {
        print_drawLine(row, 0, 80, 0, 1);
        std::string digit(1, static_cast<char>('0' + row % 10));
        print_text(row, 0, 6, 0, 0, 0, 'L', "arial", digit.c_str());
    }
}

void layout_print(const char* nameText, int mode, const char* extension) {
    std::string name = nameText ? nameText : "";
    std::string folder = g_print.layoutFolder.empty() ? "" : g_print.layoutFolder + "/";
    std::vector<std::string> tried;
    if (extension && *extension)
        tried.push_back(folder + name + "." + extension);
    // The order matters: the name with the caller's extension wins over the bare name, and ".dfl"
    // is the last resort and the path named in the failure message.
    tried.push_back(folder + name);
    tried.push_back(folder + name + ".dfl");
    FILE* file = nullptr;
    for (const std::string& path : tried)
        if ((file = std::fopen(path.c_str(), "rb")) != nullptr)
            break;
    if (!file) {
        print_printf("Could not open layout file %s\n", tried.back().c_str());
        return;
    }

    print_setColour("UNLOAD");
    // Declared outside the pass loop, so a '+' position on the first text line counts from where
    // pass 1 ended.
    double top = 0, left = 0;
    char buffer[kMaxLine + 1];
    for (int pass = 1; pass <= 2; ++pass) {
        std::rewind(file);
        for (;;) {
            buffer[0] = '\0';
            int atEnd = file_readLineMax(buffer, file, kMaxLine);
            // A last line without a line feed arrives together with the end of the file and must
            // still run; only an empty read at the end is skipped.
            if (!(atEnd && buffer[0] == '\0'))
                runLine(buffer, pass, mode, extension, top, left);
            if (atEnd)
                break;
        }
    }
    std::fclose(file);
    print_endLayout();
}
