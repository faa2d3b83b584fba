// Draws the T4 form images the T4 program prints on: our own plain drawings of box outlines and
// box numbers at the places the program writes its texts, 612 x 792 pixels (one per point).
//   gen-t4forms <resource folder>
// writes T4.<year>.P1.jpg (two slips) for every T4 year the program takes, T4Form.P2.jpg (the
// back), T4Summary.P1.jpg and T4Summary.P2.jpg.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include "t4years.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 612, kHeight = 792;

// One white page with a painter already open on it. The painter is declared after the image, so it
// is destroyed first and never outlives what it draws on.
struct Page {
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    QPainter painter;
    Page() {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setPen(QPen(QColor(150, 40, 40), 1));
    }
    void label(double x, double y, const QString& text, int size = 6) {
        painter.setFont(QFont("Liberation Sans", size));
        painter.drawText(QPointF(x, y), text);
    }
    // A box whose text baseline lies at (x, y): its outline, and its number above it.
    void box(double x, double y, double width, const QString& number, const QString& caption = QString()) {
        // The offsets leave room for text around the baseline. For a box at (300, 25) with width
        // 40 the outline runs from (296, 12) to (336, 29), and its label sits at height 10.
        painter.drawRect(QRectF(x - 4, y - 13, width, 17));
        label(x - 4, y - 15, caption.isEmpty() ? number : number + "  " + caption);
    }
    bool save(const char* folder, const QString& name) {
        // Painting has to end before the image is written, so nothing can be drawn on the page
        // after this call. The result is false when the file cannot be written, for example
        // because the folder does not exist.
        painter.end();
        const QString path = QString::fromLocal8Bit(folder) + "/" + name;
        return image.save(path, "JPG", 90);
    }
};

// Draws one slip, moved down by drop. The "Other information" part has its own offset because on
// the lower slip it sits 5 points further down than the rest, 405 against 400.
void slip(Page& p, int year, double drop, double otherDrop) {
    p.label(20, 14 + drop, QString("T4 (%1) - Statement of Remuneration Paid").arg(year), 8);
    p.box(300, 25 + drop, 40, "Year");
    p.box(55, 38 + drop, 230, "Employer's name");
    p.box(70, 93 + drop, 150, "54", "Employer's account number");
    p.box(297, 77 + drop, 30, "45", "Dental");
    p.box(300, 112 + drop, 45, "10", "Province");
    p.box(70, 135 + drop, 120, "12", "Social insurance number");
    p.box(207, 137 + drop, 15, "28", "CPP");
    p.box(230, 137 + drop, 15, "", "EI");
    p.box(50, 200 + drop, 160, "Last name");
    p.box(220, 200 + drop, 70, "First name");
    p.box(300, 200 + drop, 20, "Init");
    p.painter.drawRect(QRectF(70, 212 + drop, 220, 64));
    p.label(71, 210 + drop, "Employee's address");
    // Two columns of amount boxes, with baselines starting at x 365 and 505. At 82 wide the right
    // one ends at 583, inside the page width of 612.
    const struct {
        double x, y;
        const char* number;
    } amounts[] = {{365, 65, "14"},  {365, 100, "16"}, {365, 140, "16A"}, {365, 170, "24"},
                   {365, 205, "18"}, {365, 240, "20"}, {365, 270, "52"},  {505, 65, "22"},
                   {505, 170, "26"}, {505, 205, "44"}, {505, 240, "46"},  {505, 270, "50"}};
    for (const auto& a : amounts)
        p.box(a.x, a.y + drop, 82, a.number);
    p.label(20, 322 + otherDrop, "Other information", 7);
    // Six pairs in two rows of three. The amount starts 54 to the right of its code box, so the
    // pair at 110 covers 106 to 136 and 160 to 242, clear of the next pair at 276.
    const double cells[6][2] = {{110, 335}, {280, 335}, {450, 335}, {110, 365}, {280, 365}, {450, 365}};
    for (const auto& c : cells) {
        p.box(c[0], c[1] + otherDrop, 30, "Box");
        p.box(c[0] + 54, c[1] + otherDrop, 82, "Amount");
    }
}

void summaryBox(Page& p, double row, double column, bool amount, const QString& caption) {
    const double x = column * 9.2;
    const double y = row * (amount ? 10.97 : 12.66);
    p.box(x, y, amount ? 70 : 180, caption);
}

} // namespace

// Returns 0 when all images are written, 1 when at least one failed and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-t4forms <resource folder>\n");
        return 2;
    }
    // Must come before the application object, which reads the platform when it is created.
    // Offscreen lets the program run without a display, and the final 0 keeps a value that is
    // already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    bool ok = true;
    for (int year = kFirstT4Year; year <= kLastT4Year; ++year) {
        Page front;
        slip(front, year, 0, 0);
        // The dividing line lies at half the page height, 792 / 2 = 396. The upper slip's lowest
        // box ends at 369 and the lower slip's title starts from 414, so neither touches it.
        front.painter.drawLine(0, 396, kWidth, 396);
        slip(front, year, 400, 405);
        // The save stands before the && so that it still runs after an earlier failure; the other
        // way round, one failed page would stop the later ones from being written.
        ok = front.save(argv[1], QString("T4.%1.P1.jpg").arg(year)) && ok;
    }
    {
        Page back;
        back.label(40, 60, "T4 - back of the slip", 12);
        back.label(40, 90, "Keep this slip with your tax records.", 9);
        back.painter.drawRect(QRectF(36, 110, 540, 640));
        ok = back.save(argv[1], "T4Form.P2.jpg") && ok;
    }
    {
        Page summary;
        summary.label(330, 14, "T4 Summary - Summary of Remuneration Paid", 9);
        summaryBox(summary, 2, 20, false, "Year ending");
        const struct {
            double row, column;
            const char* caption;
        } texts[] = {{6, 35, "Employer's account number"}, {16, 14, "88 Slips"}};
        // These are not amounts, so they take the taller rows and the 180 wide box: row 16, column
        // 14 lands at x 128.8, y 202.56.
        for (const auto& t : texts)
            summaryBox(summary, t.row, t.column, false, t.caption);
        // Name and address: one block of four lines.
        summary.painter.drawRect(QRectF(35 * 9.2 - 4, 8 * 12.66 - 13, 240, 4 * 12.66 + 4));
        summary.label(35 * 9.2 - 4, 8 * 12.66 - 15, "Name and address of employer");
        // Rows here count in the amount pitch of 10.97, so they cannot be compared with the row
        // numbers of the texts above.
        const struct {
            double row, column;
            const char* caption;
        } amounts[] = {{19, 37.1, "16"}, {22, 13.4, "14"}, {22, 37.1, "16A"}, {26, 13.4, "20"},
                       {25, 37.1, "27"}, {29, 13.4, "52"}, {28, 37.1, "27A"}, {31, 37.1, "18"},
                       {34, 37.1, "19"}, {37, 37.1, "22"}, {40, 37.1, "80"}};
        for (const auto& a : amounts)
            summaryBox(summary, a.row, a.column, true, a.caption);
        ok = summary.save(argv[1], "T4Summary.P1.jpg") && ok;
    }
    {
        Page second;
        second.label(40, 60, "T4 Summary - page 2", 12);
        second.painter.drawRect(QRectF(36, 80, 540, 670));
        ok = second.save(argv[1], "T4Summary.P2.jpg") && ok;
    }
    // Checked once at the end, so the images that did succeed stay in the folder even when the
    // program reports failure.
    if (!ok) {
        std::fprintf(stderr, "gen-t4forms: the images could not be written to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
