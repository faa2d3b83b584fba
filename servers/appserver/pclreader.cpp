/*
 * Interprets a PCL print stream in one pass and turns it into pages of texts, filled areas,
 * rasters and images with positions in dots. Printable bytes gather into a run; a control
 * character or an escape first flushes that run and then changes the state (cursor, font, colours,
 * margins, raster) that later marks are made with. Marks collect on the current page until a page
 * end moves it into the document. Sequences that are not handled are counted by name and the pass
 * goes on, but exceeding the memory or page limit stops it and leaves no pages.
 */
#include "pclreader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// A number of the print stream, with a '.' decimal whatever the locale (strtod would follow it),
// optionally signed; *end is set past it, to text when there is none.
double number(const char* text, const char** end) {
    // The sign is taken off by hand because from_chars does not accept a leading '+'. "+12.5,40"
    // gives 12.5 with *end at the comma.
    const char* first = text;
    const bool negative = *first == '-';
    if (*first == '-' || *first == '+')
        ++first;
    double value = 0;
    auto result = std::from_chars(first, first + std::char_traits<char>::length(first), value);
    if (result.ec != std::errc()) {
        *end = text;
        return 0;
    }
    *end = result.ptr;
    return negative ? -value : value;
}

// A decipoint is a tenth of a point, 1/720 inch.
constexpr double kDecipoint = kPclDotsPerInch / 720.0;
const char* const kImageStart = "[QORIMG]";
const char* const kImageEnd = "[/QORIMG]";

// The values are the numbers the stream itself sends, so they are used without translation.
enum Pattern { SolidForeground = 0, SolidWhite = 1, Shading = 2, CrossHatch = 3 };

// The sign is kept apart from the number because cursor commands treat "+0" (stay) and "0" (go to
// the origin) differently.
struct Value {
    double number = 0;
    bool given = false;    // digits were there
    bool relative = false; // written with a sign
};

// Numbers beyond this are taken as this: far outside any page, still exact in an int.
constexpr double kLargestNumber = 1e9;
// A printer keeps 20 saved cursor positions.
constexpr std::size_t kCursorStackDepth = 20;

// Keeps references to the bytes and the measure function, so both must outlive it. run() moves the
// document out, which makes a Reader good for one call.
class Reader {
public:
    Reader(const std::string& bytes, const PclMeasure& measure, const PclLimits& limits)
        : bytes_(bytes), measure_(measure), limits_(limits) {
        reset();
        // The input counts against the limit as well; if it alone exceeds it, the error is set
        // here and the loop in run() does not start.
        spend(bytes.size());
    }

    PclDocument run() {
        while (at_ < bytes_.size() && document_.error.empty()) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // taken for control characters instead of text.
            unsigned char c = static_cast<unsigned char>(bytes_[at_]);
            if (c == 0x1B) {
                flushText();
                ++at_;
                escape();
                keepOnPage();
            } else if (c < 0x20 || c == 0x7F) {
                flushText();
                ++at_;
                control(c);
                keepOnPage();
            } else {
                // The start of the run is remembered because flushText() puts the cursor back
                // there before it advances piece by piece.
                if (run_.text.empty()) {
                    run_.x = x_;
                    run_.y = y_;
                }
                run_.text.push_back(static_cast<char>(c));
                ++at_;
            }
        }
        flushText();
        // A stream that ends with a form feed gets no extra blank page, while an empty stream
        // still gives one page.
        if (document_.error.empty() && (marked_ || document_.pages.empty()))
            endPage();
        if (!document_.error.empty())
            document_.pages.clear();
        document_.memory = used_;
        return std::move(document_);
    }

private:
    // Leaves page_ and marked_ alone, so a page in progress must be ended before the call. home()
    // comes last because it reads the margins and line height set above it.
    void reset() {
        font_ = PclFont{};
        hmi_ = kPclDotsPerInch / font_.pitch;
        vmi_ = 50;
        topMargin_ = kPclDefaultTopMargin;
        leftMargin_ = 0;
        pattern_ = SolidForeground;
        patternTransparent_ = true;
        fillId_ = 0;
        ruleWidth_ = ruleHeight_ = 0;
        palette_ = {{0, {255, 255, 255}}, {1, {0, 0, 0}}};
        foreground_ = {};
        component_[0] = component_[1] = component_[2] = 0;
        angle_ = 0;
        lineTermination_ = 0;
        stack_.clear();
        rasterResolution_ = 75;
        rasterCompression_ = 0;
        rasterWidth_ = 0;
        rasterOn_ = false;
        home();
    }

    // The cursor is a text baseline, three quarters of a line below the top margin: with a line of
    // 50 dots it starts 37.5 dots down.
    void home() {
        x_ = kPclLogicalLeft + leftMargin_;
        y_ = topMargin_ + 0.75 * vmi_;
    }

    void skip(const std::string& name) { ++document_.skipped[name]; }

    // NaN is tested first because it compares false with both bounds and would pass through clamp
    // unchanged.
    void keepOnPage() {
        x_ = std::isnan(x_) ? kPclLogicalLeft
                            : std::clamp(x_, kPclLogicalLeft, kPclLogicalLeft + kPclLogicalWidth);
        y_ = std::isnan(y_) ? 0.0 : std::clamp(y_, 0.0, kPclSheetHeight);
    }

    // Counts bytes the document holds; false (reading stops) once past the memory limit.
    bool spend(std::size_t bytes) {
        used_ += bytes;
        if (used_ <= limits_.memoryBytes)
            return true;
        // The first error is kept; later ones do not replace it.
        if (document_.error.empty())
            document_.error = "the print file needs more than " + std::to_string(limits_.memoryBytes >> 20) +
                              " MB to convert";
        return false;
    }

    // The raster is closed first because it still belongs to this page, and storing it may itself
    // run out of memory. A form feed comes here even for an unmarked page and so yields a blank
    // one; the other callers look at marked_ first.
    void endPage() {
        endRaster();
        if (!document_.error.empty())
            return;
        // Tested before the page is added, so exactly limits_.pages pages are allowed and the next
        // one is the error.
        if (static_cast<int>(document_.pages.size()) >= limits_.pages) {
            document_.error = "the print file has more than " + std::to_string(limits_.pages) + " pages";
            return;
        }
        if (!spend(sizeof(PclPage)))
            return;
        document_.pages.push_back(std::move(page_));
        page_ = PclPage{};
        marked_ = false;
        // Only the cursor starts afresh; font, colours and margins carry over to the next page.
        home();
    }

    // The one place where a page becomes marked. Raster rows are not counted here, since addRow()
    // has already charged them.
    void emit(PclOperation op) {
        // The operation, its texts and room for the vector to grow into.
        if (!spend(2 * sizeof(PclOperation) + op.text.text.capacity() + op.image.name.capacity()))
            return;
        page_.operations.push_back(std::move(op));
        marked_ = true;
    }

    // The colour a pattern paints with; false when it paints nothing.
    bool patternColour(int pattern, PclColour& out) const {
        switch (pattern) {
        case SolidForeground:
            out = foreground_;
            return true;
        case SolidWhite:
            // White pixels of a transparent pattern leave the page as it was.
            out = {255, 255, 255};
            return !patternTransparent_;
        case Shading: {
            // The fill id is a percentage of ink mixed with white: 25 with a black foreground
            // gives 255 - 255 * 0.25, rounded to 191 in each channel.
            double level = std::clamp(fillId_, 0, 100) / 100.0;
            auto mix = [level](int c) { return static_cast<int>(std::lround(255 - (255 - c) * level)); };
            out = {mix(foreground_.red), mix(foreground_.green), mix(foreground_.blue)};
            return true;
        }
        default:
            return false;
        }
    }

    // Fixed-pitch text is measured by hmi_, not by the pitch, so that a column width set by its
    // own command counts. Without a measure function a character is taken as 0.55 of the font
    // height: ten characters at 12 points make 66 points.
    double width(const std::string& text) const {
        if (font_.fixedPitch)
            return hmi_ * static_cast<double>(text.size());
        if (measure_)
            return measure_(font_, text);
        return font_.height * kPclDotsPerInch / 72.0 * 0.55 * static_cast<double>(text.size());
    }

    // Draws one piece and moves the cursor past it. The cursor moves even when the piece is blank
    // or its pattern paints nothing, so that what follows keeps its place.
    void textPiece(const std::string& text, double x, double y) {
        if (text.empty())
            return;
        double w = width(text);
        PclColour colour;
        bool visible = patternColour(pattern_, colour);
        if (visible && text.find_first_not_of(' ') != std::string::npos) {
            PclOperation op;
            op.kind = PclOperation::Text;
            op.text.x = x;
            op.text.y = y;
            op.text.text = text;
            op.text.font = font_;
            op.text.colour = colour;
            op.text.angle = angle_;
            op.text.advance = font_.fixedPitch ? hmi_ : 0;
            emit(std::move(op));
        }
        double radians = angle_ * std::numbers::pi / 180.0;
        // The angle turns counter-clockwise while y grows downwards: at 90 degrees x stays and y
        // falls by the width.
        x_ = x + std::cos(radians) * w;
        y_ = y - std::sin(radians) * w;
        keepOnPage();
    }

    // A text run, with the image references the report engine wrote into it.
    void flushText() {
        if (run_.text.empty())
            return;
        std::string text = std::move(run_.text);
        // A moved-from string has no specified content, so it is cleared for the next run.
        run_.text.clear();
        x_ = run_.x;
        y_ = run_.y;
        std::size_t from = 0;
        // "A[QORIMG]10,20,logo.pcl[/QORIMG]B" gives the text A, the image, and then B right where
        // A ended, as an image does not move the cursor.
        while (from < text.size()) {
            std::size_t start = text.find(kImageStart, from);
            std::size_t end = start == std::string::npos ? std::string::npos : text.find(kImageEnd, start);
            // A start marker without its end marker is drawn as ordinary text with the rest of the
            // run.
            if (end == std::string::npos) {
                textPiece(text.substr(from), x_, y_);
                return;
            }
            textPiece(text.substr(from, start - from), x_, y_);
            // 8 and 9 are the lengths of the start and end markers and must change with them.
            imageReference(text.substr(start + 8, end - start - 8));
            from = end + 9;
        }
    }

    void imageReference(const std::string& body) {
        // x,y,name with x and y in dots of the logical page
        const char* rest = nullptr;
        double x = number(body.c_str(), &rest);
        if (!rest || *rest != ',') {
            skip("[QORIMG]");
            return;
        }
        double y = number(rest + 1, &rest);
        // The name is all that follows the second comma, so it may hold commas itself, but it may
        // not be empty.
        if (!rest || *rest != ',' || rest[1] == '\0') {
            skip("[QORIMG]");
            return;
        }
        // from_chars also reads "inf" and "nan" as numbers; NaN would get through the clamps
        // below.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            skip("[QORIMG]");
            return;
        }
        PclOperation op;
        op.kind = PclOperation::Image;
        op.image.x = std::clamp(kPclLogicalLeft + x, 0.0, kPclSheetWidth);
        op.image.y = std::clamp(topMargin_ + y, 0.0, kPclSheetHeight);
        op.image.name = rest + 1;
        emit(std::move(op));
    }

    void control(unsigned char c) {
        switch (c) {
        case '\r':
            x_ = kPclLogicalLeft + leftMargin_;
            // Mode 1 adds a line feed to a carriage return, mode 2 a carriage return to a line
            // feed, and mode 3 does both.
            if (lineTermination_ == 1 || lineTermination_ == 3)
                y_ += vmi_;
            break;
        case '\n':
            y_ += vmi_;
            if (lineTermination_ == 2 || lineTermination_ == 3)
                x_ = kPclLogicalLeft + leftMargin_;
            break;
        case '\f':
            endPage();
            break;
        case '\b':
            x_ = std::max(kPclLogicalLeft, x_ - hmi_);
            break;
        case '\t': {
            // Stops lie every 8 columns from the logical left edge: from column 8 or 10 the tab
            // goes to 16. The small addend keeps rounding from placing a cursor that stands
            // exactly on a stop just before it.
            double column = std::floor((x_ - kPclLogicalLeft) / hmi_ + 1e-9);
            x_ = kPclLogicalLeft + (std::floor(column / 8) + 1) * 8 * hmi_;
            break;
        }
        default: {
            char name[16];
            std::snprintf(name, sizeof name, "control 0x%02X", c);
            skip(name);
        }
        }
    }

    // Reads an optional sign and digits at at_ and moves past them. With no digits the number is 0
    // and given stays false, as in a command sent without a parameter.
    Value value() {
        Value v;
        bool negative = false;
        if (at_ < bytes_.size() && (bytes_[at_] == '+' || bytes_[at_] == '-')) {
            v.relative = true;
            negative = bytes_[at_] == '-';
            ++at_;
        }
        std::size_t digits = at_;
        while (at_ < bytes_.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes_[at_])) || bytes_[at_] == '.'))
            ++at_;
        v.given = at_ > digits;
        if (v.given) {
            auto read = std::from_chars(bytes_.data() + digits, bytes_.data() + at_, v.number);
            // from_chars leaves the number untouched when it does not fit, so it would otherwise
            // stay 0.
            if (read.ec == std::errc::result_out_of_range)
                v.number = kLargestNumber;
        }
        // Capped before the sign is applied, so negative numbers are bounded as well and the
        // conversion to int in command() stays defined.
        v.number = std::min(v.number, kLargestNumber);
        if (negative)
            v.number = -v.number;
        return v;
    }

    // Entered with at_ just past the ESC byte. A next byte outside '!' to '/' makes a
    // two-character escape; otherwise an optional group letter and one or more parameters follow.
    void escape() {
        if (at_ >= bytes_.size()) {
            skip("ESC");
            return;
        }
        char c = bytes_[at_++];
        if (c < '!' || c > '/') {
            if (c == 'E') {
                // An open raster marks the page only when it is closed, so this must come before
                // marked_ is tested.
                endRaster();
                if (marked_)
                    endPage();
                reset();
            } else if (c == '9') {
                leftMargin_ = 0; // margins cleared
            } else {
                skip(std::string("ESC") + c);
            }
            return;
        }
        char group = 0;
        if (at_ < bytes_.size() && bytes_[at_] >= '`' && bytes_[at_] <= '~')
            group = bytes_[at_++];
        // Parameters follow one another while their letter is lower case; an upper-case
        // letter ends the sequence.
        while (at_ < bytes_.size()) {
            // ESC(s0p12h3B runs three commands under one prefix: P with 0, H with 12 and B with 3.
            Value v = value();
            if (at_ >= bytes_.size()) {
                skip(name(c, group, '?'));
                return;
            }
            char letter = bytes_[at_++];
            bool last = letter >= '@' && letter <= '^';
            bool more = letter >= '`' && letter <= '~';
            if (!last && !more) {
                // The broken sequence is counted under '?', and the byte is read again, so that an
                // ESC or a line feed there still takes effect.
                skip(name(c, group, '?'));
                --at_; // the byte belongs to what follows
                return;
            }
            // The two letter ranges are 0x20 apart, so 'p' becomes 'P' and command() needs to know
            // upper case only.
            char upper = more ? static_cast<char>(letter - ('`' - '@')) : letter;
            // These commands are followed by as many raw bytes as their number says. They are
            // taken out of the stream even when the command is unknown, or they would be read as
            // text and escapes. A count past the end is cut to what is left.
            if (upper == 'W' || (c == '&' && group == 'p' && upper == 'X')) {
                std::size_t count = v.given && v.number > 0 ? static_cast<std::size_t>(v.number) : 0;
                count = std::min(count, bytes_.size() - at_);
                std::string data = bytes_.substr(at_, count);
                at_ += count;
                command(c, group, upper, v, data);
            } else {
                command(c, group, upper, v, {});
            }
            if (last)
                return;
        }
    }

    // The number is not part of the name, so the same command with different unhandled values is
    // counted under one entry, such as "ESC&lO".
    static std::string name(char c, char group, char letter) {
        std::string n = "ESC";
        n += c;
        if (group)
            n += group;
        n += letter;
        return n;
    }

    // A pitch of zero or less is ignored. The pitch is remembered for a proportional font too, but
    // sets the column width only once the font is fixed.
    void setFixedPitch(double pitch) {
        // The printer's range of pitches.
        if (pitch > 0)
            font_.pitch = std::clamp(pitch, 0.1, 576.0);
        if (font_.fixedPitch)
            hmi_ = kPclDotsPerInch / font_.pitch;
    }

    // Column moves and tabs are counted in hmi_, so a proportional font takes the width of a space
    // for it. A measured width of zero keeps the old value, because the tab divides by hmi_. A
    // column width set by command is lost here.
    void fontChanged() {
        if (font_.fixedPitch)
            hmi_ = kPclDotsPerInch / font_.pitch;
        else
            hmi_ = width(" ") > 0 ? width(" ") : hmi_;
    }

    // Carries out one command. Each handled case returns; a break, or no matching case, leads to
    // the skip() at the end, so a new case that forgets to return would be counted as skipped.
    void command(char c, char group, char letter, const Value& v, const std::string& data) {
        // n drops the fraction, so commands for which fractions matter, such as pitch, height and
        // positions, use v.number.
        int n = static_cast<int>(v.number);
        auto position = [&](double& coordinate, double origin, double unit) {
            // With columns as the unit, "+5" moves five to the right of the cursor while "5" goes
            // to the fifth column from the origin.
            coordinate = v.relative ? coordinate + v.number * unit : origin + v.number * unit;
        };
        if (c == '(' && group == 's') {
            switch (letter) {
            case 'P':
                // Zero selects fixed pitch and any other value proportional spacing.
                font_.fixedPitch = n == 0;
                fontChanged();
                return;
            case 'H':
                setFixedPitch(v.number);
                return;
            case 'V':
                // The printer's range of heights.
                if (v.number > 0)
                    font_.height = std::clamp(v.number, 0.25, 999.75);
                fontChanged();
                return;
            case 'S':
                font_.italic = n != 0;
                return;
            case 'B':
                font_.bold = n > 0;
                return;
            case 'T':
                font_.typeface = n;
                fontChanged();
                return;
            }
        }
        if (c == '(' && group == 0)
            return; // symbol set: the texts are Windows-1252 whatever is named
        if (c == '&' && group == 'k') {
            switch (letter) {
            case 'S':
                if (n == 0)
                    setFixedPitch(10);
                else if (n == 2)
                    setFixedPitch(16.67);
                else if (n == 4)
                    setFixedPitch(12);
                else
                    break;
                return;
            case 'H':
                if (v.number > 0)
                    hmi_ = v.number * kPclDotsPerInch / 120.0;
                return;
            case 'G':
                if (n >= 0 && n <= 3) {
                    lineTermination_ = n;
                    return;
                }
                break;
            }
        }
        if (c == '&' && group == 'l') {
            switch (letter) {
            case 'D':
                if (v.number > 0) {
                    // Given in lines per inch, so 6 makes a line a sixth of an inch; the C command
                    // below gives the same with 8, as its unit is 1/48 inch.
                    vmi_ = kPclDotsPerInch / v.number;
                    return;
                }
                break;
            case 'C':
                vmi_ = v.number * kPclDotsPerInch / 48.0;
                return;
            case 'E':
                // Lines are converted at the line height now in force, so a later change of vmi_
                // does not move the margin. The cursor stays where it is.
                topMargin_ = v.number * vmi_;
                return;
            case 'O':
                if (n == 0)
                    return;
                break; // another orientation than portrait
            case 'A':
                if (n == 2)
                    return;
                break; // another paper than letter
            case 'H':
                if (n == 0 && marked_)
                    endPage();
                return; // the tray changes nothing on the page
            case 'S':
            case 'X':
            case 'F':
            case 'L':
            case 'P':
                return; // duplex, copies, text length, perforation skip, page length
            }
        }
        if (c == '&' && group == 'a') {
            switch (letter) {
            case 'C':
                position(x_, kPclLogicalLeft, hmi_);
                return;
            case 'R':
                // Row 0 has the same baseline as home(), hence the three quarters of a line in the
                // origin.
                position(y_, topMargin_ + 0.75 * vmi_, vmi_);
                return;
            case 'H':
                position(x_, kPclLogicalLeft, kDecipoint);
                return;
            case 'V':
                position(y_, topMargin_, kDecipoint);
                return;
            case 'L':
                // The margin takes effect at the next carriage return or new page, and a later
                // column width does not change it.
                leftMargin_ = std::max(0.0, v.number * hmi_);
                return;
            case 'M':
                return; // right margin: lines are not wrapped here
            case 'P':
                if (n == 0 || n == 90 || n == 180 || n == 270) {
                    angle_ = n;
                    return;
                }
                break;
            case 'G':
                if (marked_)
                    endPage();
                return;
            }
        }
        if (c == '&' && group == 's' && letter == 'C' && (n == 0 || n == 1))
            return; // end-of-line wrap: the report engine breaks its own lines
        if (c == '&' && group == 'f' && letter == 'S') {
            if (n == 0) {
                // A save beyond the depth is dropped, and a restore from an empty stack leaves the
                // cursor in place; neither counts as skipped.
                if (stack_.size() < kCursorStackDepth)
                    stack_.push_back({x_, y_});
                return;
            }
            if (n == 1) {
                if (!stack_.empty()) {
                    x_ = stack_.back().first;
                    y_ = stack_.back().second;
                    stack_.pop_back();
                }
                return;
            }
        }
        if (c == '*' && group == 'p') {
            if (letter == 'X') {
                position(x_, kPclLogicalLeft, 1);
                return;
            }
            if (letter == 'Y') {
                position(y_, topMargin_, 1);
                return;
            }
        }
        if (c == '*' && group == 'c') {
            switch (letter) {
            case 'A':
                // The rule size, here in dots and under H and V in decipoints, stays set after a
                // fill, so several areas can be drawn with one size.
                ruleWidth_ = v.number;
                return;
            case 'B':
                ruleHeight_ = v.number;
                return;
            case 'H':
                ruleWidth_ = v.number * kDecipoint;
                return;
            case 'V':
                ruleHeight_ = v.number * kDecipoint;
                return;
            case 'G':
                fillId_ = n;
                return;
            case 'P':
                // 5 stands for the pattern chosen with the *v T command; other values name the
                // pattern directly.
                if (fill(n == 5 ? pattern_ : n))
                    return;
                break;
            }
        }
        if (c == '*' && group == 'v') {
            switch (letter) {
            case 'W':
                // Only the length of the data is looked at. The palette becomes eight colours
                // whose index bits are red, green and blue, so 5 is red plus blue.
                if (data.size() >= 3) {
                    palette_ = {{0, {0, 0, 0}},     {1, {255, 0, 0}},    {2, {0, 255, 0}},
                                {3, {255, 255, 0}}, {4, {0, 0, 255}},    {5, {255, 0, 255}},
                                {6, {0, 255, 255}}, {7, {255, 255, 255}}};
                    foreground_ = {};
                    return;
                }
                break;
            case 'A':
            case 'B':
            case 'C':
                component_[letter - 'A'] = std::clamp(n, 0, 255);
                return;
            case 'I':
                if (n < 0 || n > 255)
                    break;
                // The components go back to 0, so one that is not sent for the next entry is 0.
                // foreground_ is a copy and keeps its colour until the next S command.
                palette_[n] = {component_[0], component_[1], component_[2]};
                component_[0] = component_[1] = component_[2] = 0;
                return;
            case 'S': {
                auto found = palette_.find(n);
                foreground_ = found == palette_.end() ? PclColour{} : found->second;
                return;
            }
            case 'N':
                return; // source transparency: the page has no raster source here
            case 'O':
                patternTransparent_ = n == 0;
                return;
            case 'T':
                if (n >= 0 && n <= 2) {
                    pattern_ = n;
                    return;
                }
                break;
            }
        }
        if (c == '*' && group == 't' && letter == 'R') {
            if (n == 75 || n == 100 || n == 150 || n == 200 || n == 300 || n == 600) {
                rasterResolution_ = n;
                return;
            }
        }
        if (c == '*' && group == 'r') {
            switch (letter) {
            case 'A':
                if (n >= 0 && n <= 3) {
                    startRaster(n == 1 || n == 3);
                    return;
                }
                break;
            case 'S':
                // Takes effect with the next raster started; one already open keeps its width.
                rasterWidth_ = std::max(0, n);
                return;
            case 'T':
                return; // the height follows from the rows sent, as far as the sheet goes
            case 'B':
            case 'C':
                endRaster();
                return;
            }
        }
        if (c == '*' && group == 'b') {
            switch (letter) {
            case 'M':
                if (n >= 0 && n <= 3) {
                    rasterCompression_ = n;
                    return;
                }
                break;
            case 'W':
                // Rows that arrive without a start command open a raster at the cursor.
                if (!rasterOn_)
                    startRaster(true);
                rasterRow(data);
                return;
            case 'Y':
                if (!rasterOn_)
                    startRaster(true);
                // Skipped rows are stored as blank ones, at most 10000 for a command. Once below
                // the sheet, the rest is only counted: with n = 500 and i = 200, the last 300 are
                // added at once.
                for (int i = 0; i < n && i < 10000; ++i) {
                    if (belowSheet()) {
                        rowsSeen_ += static_cast<std::size_t>(std::min(n, 10000) - i);
                        break;
                    }
                    if (!addRow(std::string(seed_.size(), '\0')))
                        break;
                }
                return;
            }
        }
        skip(name(c, group, letter));
    }

    // A raster still open is ended first, which moves the cursor below it; the new position must
    // therefore be read afterwards.
    void startRaster(bool atCursor) {
        endRaster();
        rasterOn_ = true;
        raster_ = PclRaster{};
        raster_.x = atCursor ? x_ : kPclLogicalLeft;
        raster_.y = y_;
        raster_.resolution = rasterResolution_;
        // Nothing is printed past the sheet's edge.
        raster_.width = std::min(rasterWidth_, maxPixels(kPclSheetWidth));
        rowsSeen_ = 0;
        PclColour colour;
        // A raster set in white, or in a pattern that paints nothing, is drawn in the foreground
        // colour.
        raster_.colour =
            patternColour(pattern_ == SolidWhite ? SolidForeground : pattern_, colour) ? colour : foreground_;
        // The first delta row of a raster thus builds on a blank row.
        seed_.clear();
    }

    // Pixels of the sheet's length at the raster's resolution.
    int maxPixels(double dots) const { return static_cast<int>(dots / kPclDotsPerInch * rasterResolution_); }

    // A row is cut at the sheet's right edge; rows below its bottom edge are counted, not kept.
    bool belowSheet() const {
        double scale = kPclDotsPerInch / raster_.resolution;
        return raster_.y + static_cast<double>(raster_.rows.size()) * scale >= kPclSheetHeight;
    }

    bool addRow(std::string row) {
        // Rows below the sheet are counted as well, because endRaster() places the cursor by this
        // count. False is returned only when memory has run out.
        ++rowsSeen_;
        if (belowSheet())
            return true;
        if (!spend(sizeof(std::string) + row.size()))
            return false;
        raster_.rows.push_back(std::move(row));
        return true;
    }

    void rasterRow(const std::string& data) {
        // Bytes for a full row, rounded up: 20 pixels need (20 + 7) / 8 = 3 bytes.
        const std::size_t widest = static_cast<std::size_t>(maxPixels(kPclSheetWidth) + 7) / 8;
        std::string row;
        auto append = [&](std::size_t count, char byte) {
            // The inner min keeps the unsigned subtraction from wrapping.
            row.append(std::min(count, widest - std::min(widest, row.size())), byte);
        };
        switch (rasterCompression_) {
        case 0:
            row = data.substr(0, widest);
            break;
        case 1: // run length: a count less one, then the byte
            // The bytes 03 FF give four bytes of FF; an odd byte at the end is ignored.
            for (std::size_t i = 0; i + 1 < data.size(); i += 2)
                append(static_cast<unsigned char>(data[i]) + 1u, data[i + 1]);
            break;
        case 2: // TIFF packed bits
            for (std::size_t i = 0; i < data.size();) {
                int control = static_cast<signed char>(data[i++]);
                // A control of 2 copies the next three bytes, -3 repeats the next byte four times,
                // and -128 does nothing.
                if (control >= 0) {
                    std::size_t count =
                        std::min<std::size_t>(static_cast<std::size_t>(control) + 1, data.size() - i);
                    row.append(data, i, std::min(count, widest - std::min(widest, row.size())));
                    // Moves past all the bytes of the group, even those cut off at the edge, so
                    // that the next control byte is found.
                    i += count;
                } else if (control != -128 && i < data.size()) {
                    append(static_cast<std::size_t>(1 - control), data[i++]);
                }
            }
            break;
        case 3: { // delta row: changes to the row before
            row = seed_;
            std::size_t at = 0;
            for (std::size_t i = 0; i < data.size();) {
                unsigned char command = static_cast<unsigned char>(data[i++]);
                // The top three bits are the count less one and the low five the offset: 0x45
                // skips five bytes and replaces the next three. Offsets count from the end of the
                // previous replacement.
                std::size_t count = (command >> 5) + 1u;
                std::size_t offset = command & 31u;
                // An offset of 31 goes on in further bytes, each added, until one is not 255: 31,
                // 255, 10 make 296.
                if (offset == 31)
                    while (i < data.size()) {
                        unsigned char more = static_cast<unsigned char>(data[i++]);
                        offset += more;
                        if (more != 255)
                            break;
                    }
                at += offset;
                for (std::size_t k = 0; k < count && i < data.size(); ++k, ++at) {
                    char byte = data[i++];
                    // Bytes past the edge are dropped, but i and at still advance to keep in step
                    // with the data.
                    if (at >= widest)
                        continue;
                    if (at >= row.size())
                        row.resize(at + 1, '\0');
                    row[at] = byte;
                }
            }
            break;
        }
        }
        // Kept whatever the compression, so a delta row can follow a row sent in another mode.
        // When addRow() fails, spend() has already set the error that stops run().
        seed_ = row;
        addRow(std::move(row));
    }

    void endRaster() {
        if (!rasterOn_)
            return;
        rasterOn_ = false;
        std::size_t widest = 0;
        for (const std::string& row : raster_.rows)
            widest = std::max(widest, row.size());
        // Without a width from the stream, the longest row decides, at eight pixels a byte.
        if (raster_.width <= 0)
            raster_.width = static_cast<int>(widest * 8);
        double rows = static_cast<double>(rowsSeen_);
        double scale = kPclDotsPerInch / raster_.resolution;
        // Saved now, because raster_ is moved away below while the cursor still needs its corner.
        double left = raster_.x, top = raster_.y;
        if (raster_.width > 0 && !raster_.rows.empty()) {
            PclOperation op;
            op.kind = PclOperation::Raster;
            op.raster = std::move(raster_);
            emit(std::move(op));
        }
        // The cursor goes on below the picture, at its left edge.
        x_ = left;
        y_ = top + rows * scale;
        raster_ = PclRaster{};
    }

    // False means a pattern that is not handled, which the caller counts as skipped. An area of no
    // size or no visible colour is handled and returns true without a mark. The cursor does not
    // move.
    bool fill(int pattern) {
        if (pattern == CrossHatch || pattern > Shading || pattern < 0)
            return false;
        PclColour colour;
        // What lies past the sheet's edges is not printed.
        double width = std::min(ruleWidth_, kPclSheetWidth - x_);
        double height = std::min(ruleHeight_, kPclSheetHeight - y_);
        if (!(width > 0) || !(height > 0) || !patternColour(pattern, colour))
            return true;
        PclOperation op;
        op.kind = PclOperation::Area;
        op.area = {x_, y_, width, height, colour};
        emit(std::move(op));
        return true;
    }

    const std::string& bytes_;
    const PclMeasure& measure_;
    const PclLimits limits_;
    // Only grows, and reaches the caller as document_.memory.
    std::size_t used_ = 0;
    std::size_t at_ = 0;
    PclDocument document_;
    PclPage page_;
    // Whether page_ holds an operation; it decides if a reset, a paper feed or the end of the
    // stream ends a page.
    bool marked_ = false;
    PclText run_;

    double x_ = 0, y_ = 0;
    PclFont font_;
    double hmi_ = 30, vmi_ = 50;
    double topMargin_ = kPclDefaultTopMargin, leftMargin_ = 0;
    int pattern_ = SolidForeground;
    bool patternTransparent_ = true;
    int fillId_ = 0;
    double ruleWidth_ = 0, ruleHeight_ = 0;
    std::map<int, PclColour> palette_;
    PclColour foreground_;
    int component_[3] = {0, 0, 0};
    int angle_ = 0;
    int lineTermination_ = 0;
    std::vector<std::pair<double, double>> stack_;

    int rasterResolution_ = 75;
    int rasterCompression_ = 0;
    int rasterWidth_ = 0;
    bool rasterOn_ = false;
    // Rows sent for the open raster, including those below the sheet that raster_.rows does not
    // hold.
    std::size_t rowsSeen_ = 0;
    PclRaster raster_;
    // The last row decoded, on which a delta row builds.
    std::string seed_;
};

} // namespace

// Several typeface numbers share one face. An unlisted number falls back on the spacing, so that
// fixed-pitch text still gets a fixed-pitch face.
std::string PclFont::face() const {
    switch (typeface) {
    case 3:
    case 4099:
        return "Courier";
    case 16602:
    case 4148:
    case 52:
        return "Arial";
    case 16901:
    case 4101:
    case 5:
        return "Times New Roman";
    default:
        return fixedPitch ? "Courier" : "Arial";
    }
}

// The height is ignored for fixed pitch, so 12 characters an inch give 10 points. A pitch or
// height that is not positive gives 12.
double PclFont::pointSize() const {
    // A fixed-pitch face is sized by its pitch: 10 characters an inch is 12 points.
    if (fixedPitch)
        return pitch > 0 ? 120.0 / pitch : 12;
    return height > 0 ? height : 12;
}

// Adds up the occurrences, not the different names.
int PclDocument::skippedTotal() const {
    int total = 0;
    for (const auto& [name, count] : skipped)
        total += count;
    return total;
}

// The result holds copies, so bytes and measure are needed only during the call. The caller must
// look at error before it uses the pages.
PclDocument pcl_read(const std::string& bytes, const PclMeasure& measure, const PclLimits& limits) {
    return Reader(bytes, measure, limits).run();
}
