#include "markuptext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

// A fixed-pitch font drawn without smoothing, so pixels are exactly the pen's colour.
QFont testFont() {
    QFont font("Liberation Mono");
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage blankImage() {
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage render(const char* markup, unsigned format = 0) {
    QImage image = blankImage();
    QPainter painter(&image);
    painter.setFont(testFont());
    painter.setPen(Qt::black);
    QRect area(0, 0, 300, 120);
    DrawMarkupText(&painter, markup, -1, &area, format);
    return image;
}

// One word as the renderer should draw it: in the line box at the top left.
QImage reference(const QString& word, const QFont& font, Qt::Alignment vertical = Qt::AlignTop) {
    QImage image = blankImage();
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int lineHeight = QFontMetrics(testFont(), &image).height();
    painter.drawText(QRect(0, 0, 300, lineHeight), int(Qt::AlignLeft | vertical | Qt::TextSingleLine), word);
    return image;
}

QFont styled(bool bold, bool italic, bool underline, bool strike) {
    QFont font = testFont();
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strike);
    return font;
}

struct Measured {
    int result;
    QRect rect;
};

Measured measure(const char* markup, unsigned format, int width = 300) {
    QImage image = blankImage();
    QPainter painter(&image);
    painter.setFont(testFont());
    QRect area(10, 20, width, 10);
    int result = DrawMarkupText(&painter, markup, -1, &area, format | DT_CALCRECT);
    return {result, area};
}

int lineHeight() {
    QImage image = blankImage();
    return QFontMetrics(testFont(), &image).height();
}

int advance(const QString& text, const QFont& font = testFont()) {
    QImage image = blankImage();
    return QFontMetrics(font, &image).horizontalAdvance(text);
}

// Rows of the image holding a pixel of exactly that colour.
std::pair<int, int> rowsWith(const QImage& image, QRgb colour) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

} // namespace

TEST(MarkupText, TagsAreMatchedByTheirLetters) {
    struct Case {
        const char* markup;
        QString word;
        QFont font;
    };
    const Case cases[] = {
        {"<b>ab</b>", "ab", styled(true, false, false, false)},
        {"<strong>ab</strong>", "ab", styled(true, false, false, false)},
        {"<STRONG>ab", "ab", styled(true, false, false, false)},
        {"<bold>ab</bold>", "ab", styled(true, false, false, false)},
        {"<s>ab</s>", "ab", styled(false, false, false, true)},
        {"<i>ab</i>", "ab", styled(false, true, false, false)},
        {"<em>ab", "ab", styled(false, true, false, false)},
        {"<u>ab</u>", "ab", styled(false, false, true, false)},
        {"<b><i>ab</i></b>", "ab", styled(true, true, false, false)},
        {"<b><b></b>ab", "ab", styled(false, false, false, false)},
        {"<b></b>ab", "ab", styled(false, false, false, false)},
        // An opening tag not in the table shows as text; a closing one disappears.
        {"<xyz>ab", "<xyz>ab", testFont()},
        {"</xyz>ab", "ab", testFont()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(c.markup), reference(c.word, c.font)) << c.markup;
    // Subscript is smaller and sits at the bottom of its line box.
    QFont small = testFont();
    small.setPixelSize(16 * 7 / 10);
    EXPECT_EQ(render("<sub>ab</sub>"), reference("ab", small, Qt::AlignBottom));
    EXPECT_EQ(render("<sup>ab</sup>"), reference("ab", small, Qt::AlignTop));
}

TEST(MarkupText, FontColoursArePushedAndRestored) {
    const QRgb red = qRgb(255, 0, 0), grey = qRgb(160, 160, 160), black = qRgb(0, 0, 0);
    int line = lineHeight();
    // The employee list's two lines: the name in the cell's colour over a grey number.
    QImage employee = render("Smith<br><font color=#A0A0A0>000123</font>");
    auto blackRows = rowsWith(employee, black);
    auto greyRows = rowsWith(employee, grey);
    EXPECT_GE(blackRows.first, 0);
    EXPECT_LT(blackRows.second, line);
    EXPECT_GE(greyRows.first, line);
    // A struck-out amount in red under the first.
    QImage amounts = render("12.00<br><s><font color=#FF0000>13.50</font></s>");
    EXPECT_GE(rowsWith(amounts, red).first, line);
    EXPECT_LT(rowsWith(amounts, black).second, line);
    // Quoted colours and colours closed again.
    EXPECT_GE(rowsWith(render("<font color='#FF0000'>ab</font>"), red).first, 0);
    EXPECT_GE(rowsWith(render("<FONT COLOR=\"FF0000\">ab</FONT>"), red).first, 0);
    QImage closed = render("<font color=#FF0000>ab</font>cd");
    EXPECT_EQ(closed, render("<font color=#FF0000>ab</font><font color=#000000>cd</font>"));
    // Two blanks before the attribute: still a font tag, but no colour change.
    QImage twoBlanks = render("<font  color=#FF0000>ab</font>cd");
    EXPECT_EQ(rowsWith(twoBlanks, red).first, -1);
    EXPECT_EQ(twoBlanks, render("abcd"));
}

TEST(MarkupText, MeasuredHeightsAndWidths) {
    const int line = lineHeight();
    const int blank = advance(" ");
    struct Case {
        const char* markup;
        unsigned format;
        int width;
        int result;
        int height;
        int right;
    };
    const Case cases[] = {
        {"ab", 0, 300, 0, line, advance("ab")},
        {"ab<br>cd", 0, 300, line, 2 * line, advance("ab")},
        {"ab<br>cd", DT_SINGLELINE, 300, 0, line, advance("abcd")},
        {"ab<p>cd", 0, 300, line * 3 / 2, line * 3 / 2 + line, advance("ab")},
        {"<p>ab", 0, 300, 0, line, advance("ab")},
        {"<br>ab", 0, 300, line, 2 * line, advance("ab")},
        {"ab   cd", 0, 300, 0, line, advance("ab") + 3 * blank + advance("cd")},
        // A known tag name not closed by '>' is text.
        {"<b x", 0, 300, 0, line, advance("<b") + blank + advance("x")},
        {"ab <b> cd", 0, 300, 0, line,
         advance("ab") + blank + advance("cd", styled(true, false, false, false))},
        {"aaaa bbbb", DT_WORDBREAK, advance("aaaa b"), line, 2 * line, advance("aaaa")},
        {"aaaa bbbb", 0, advance("aaaa b"), 0, line, advance("aaaa bbbb")},
        // A word wider than the rectangle stands on its own line and widens the measure.
        {"ab abcdefghij", DT_WORDBREAK, advance("abc"), line, 2 * line, advance("abcdefghij")},
    };
    for (const auto& c : cases) {
        Measured m = measure(c.markup, c.format, c.width);
        EXPECT_EQ(m.result, c.result) << c.markup;
        EXPECT_EQ(m.rect.top(), 20) << c.markup;
        EXPECT_EQ(m.rect.height(), c.height) << c.markup;
        EXPECT_EQ(m.rect.width(), c.right) << c.markup;
    }
    // Bold, two blank widths of the smaller font, then the smaller value.
    QFont small = testFont();
    small.setPixelSize(16 * 7 / 10);
    Measured sub = measure("<b>ab</b>  <sub>cd</sub>", 0);
    EXPECT_EQ(sub.rect.width(), advance("ab", styled(true, false, false, false)) + 2 * advance(" ", small) +
                                    advance("cd", small));
    // Measuring draws nothing.
    QImage image = blankImage();
    {
        QPainter painter(&image);
        painter.setFont(testFont());
        QRect area(0, 0, 300, 50);
        DrawMarkupText(&painter, "<b>ab</b>", -1, &area, DT_CALCRECT);
    }
    EXPECT_EQ(image, blankImage());
}
