/*
 * Shows a report file one page at a time in a fixed-pitch text pane, with buttons and a combo for
 * page and zoom. Create() must run first, because it makes the controls that the other methods
 * use. LoadFile() then fills the page list and the combo, and page changes end in ShowPage(),
 * which sets the text, the font and finally the formatting. The combo's index is the record of the
 * current page.
 */
#include "reportpreview.h"

#include "ansitext.h"
#include "combobox.h"
#include "printpages.h"
#include "qorstatic.h"
#include "styledbutton.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

// Zoom counts in eighths: 8 gives the base point size, 4 half of it and 16 double.
QFont paneFont(int zoom) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(CReportPreviewWnd::kPanePointSize * zoom / 8.0);
    return font;
}

// An icon file of the program's pictures at its own size, or at size x size.
QIcon previewIcon(const char* file, int size) {
    QIcon icon(QString::fromUtf8(file));
    if (icon.isNull() || size <= 0)
        return icon;
    // QIcon::pixmap() may return a picture smaller than asked for, so one of another size is
    // scaled to the full square. A size of 0 has already returned the icon as it is.
    QPixmap pm = icon.pixmap(size, size);
    return pm.isNull() ? QIcon() : QIcon(pm.size() == QSize(size, size) ? pm : pm.scaled(size, size));
}

} // namespace

CReportPreviewWnd::CReportPreviewWnd() : m_zoom(kPreviewZoomStart) {}

// The label font is no QObject, so Qt's parent and child clean-up does not reach it as it does the
// controls.
CReportPreviewWnd::~CReportPreviewWnd() {
    delete m_labelFont;
}

// Call once per object, since each call makes a new font and a new set of controls.
void CReportPreviewWnd::Create(QWidget* parent) {
    setParent(parent);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);

    m_labelFont = new QFont(QStringLiteral("Arial"), 11);
    m_pageLabel = new CQOR_Static("Page", this);
    m_pageLabel->setFont(*m_labelFont);
    m_zoomLabel = new CQOR_Static("Zoom", this);
    m_zoomLabel->setFont(*m_labelFont);

    m_pane = new QTextEdit(this);
    m_pane->setAcceptRichText(false);
    m_pane->setLineWrapMode(QTextEdit::NoWrap);
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pane->setFont(paneFont(m_zoom));

    // Without the installation's picture the button shows its sign, never an empty face.
    auto makeButton = [this](const char* file, int size, int id, void (CReportPreviewWnd::*slot)(),
                             const char* sign) {
        auto* b = new CStyledButton(this);
        b->SetCommandId(id);
        // The file is tested first because a QIcon built from a missing file need not be null, and
        // the null test below decides whether the sign is shown.
        const QIcon icon = QFile::exists(QString::fromUtf8(file)) ? previewIcon(file, size) : QIcon();
        b->SetIcons(icon, QIcon(), QIcon());
        if (icon.isNull())
            b->setText(QString::fromUtf8(sign));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_next = makeButton("resource/next.ico", 16, IdNext, &CReportPreviewWnd::OnNextPage, ">");
    m_prev = makeButton("resource/prev.ico", 16, IdPrev, &CReportPreviewWnd::OnPrevPage, "<");
    m_plus = makeButton("resource/plus.ico", 0, IdPlus, &CReportPreviewWnd::OnZoomIn, "+");
    m_minus = makeButton("resource/minus.ico", 0, IdMinus, &CReportPreviewWnd::OnZoomOut, "-");

    m_pageCombo = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_pageCombo->SetVisibleItems(15);
    m_pageCombo->SetSelChangeCallback([this](CQOR_ComboBox*) { OnPageSelected(); });

    show();
    // Comes last because it touches the pane, the combo and the four buttons, which must all exist
    // by then.
    Clear();
}

// The pane's width comes from preview_paneWidth(), so the preview may end up with another width
// than asked for. It is the pane plus 10 pixels on each side, and is returned for the caller to
// fit its window to. The 50 taken off the height is 40 above the pane and 10 below.
int CReportPreviewWnd::MoveTo(int x, int y, int width, int height) {
    m_pageLabel->setGeometry(10, 10, 40, 20);
    m_pageCombo->setGeometry(50, 5, 100, 20);
    m_prev->setGeometry(155, 10, 16, 16);
    m_next->setGeometry(175, 10, 16, 16);
    m_zoomLabel->setGeometry(235, 10, 40, 20);
    m_minus->setGeometry(275, 10, 16, 16);
    m_plus->setGeometry(295, 10, 16, 16);
    const int pane = preview_paneWidth(width);
    m_pane->setGeometry(10, 40, pane, height - 50);
    setGeometry(x, y, pane + 20, height);
    return pane + 20;
}

// The combo keeps its old entries, disabled, until the next successful load replaces them.
void CReportPreviewWnd::Clear() {
    m_pane->clear();
    m_pages.clear();
    EnableControls(0);
}

void CReportPreviewWnd::EnableControls(int on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_pageCombo, m_next, m_prev, m_plus, m_minus})
        w->setEnabled(on != 0);
}

// On failure the message stands in the pane and the controls stay disabled, as Clear() left them.
void CReportPreviewWnd::LoadFile(const char* path) {
    Clear();
    if (!printfile_loadPages(path, m_pages)) {
        m_pane->setPlainText(QString::asprintf("Error, could not open %s\n", path));
        return;
    }
    m_pageCombo->ClearItems(1);
    // Labels count from 1, values from 0: with three pages the first entry reads "1 of 3" and
    // carries 0, which OnPageSelected() hands to ShowPage() as an index.
    const int count = pageCount();
    for (int i = 0; i < count; ++i)
        m_pageCombo->AddItemNumber(i, std::to_string(i + 1) + " of " + std::to_string(count));
    selectPage(0);
    ShowPage(0);
    EnableControls(1);
}

int CReportPreviewWnd::selectedPage() const {
    return m_pageCombo->currentIndex();
}

void CReportPreviewWnd::selectPage(int index) {
    m_pageCombo->setCurrentIndex(index);
}

// The order matters: setPlainText() replaces the whole document, so the formatting has to come
// after it. ZoomBy(0) sets the pane's font again.
void CReportPreviewWnd::ShowPage(int index) {
    if (index < 0 || index >= pageCount()) {
        m_pane->clear();
        return;
    }
    m_pane->setPlainText(ui_fromAnsi(m_pages[static_cast<size_t>(index)]));
    ZoomBy(0);
    FormatPage(index);
}

// Works on the text already in the pane; the offsets from printfile_formatPage() are used as
// character positions in it, so ShowPage() must have set the same page.
void CReportPreviewWnd::FormatPage(int index) {
    if (index < 0 || index >= pageCount())
        return;
    PreviewPageFormat format = printfile_formatPage(m_pages[static_cast<size_t>(index)]);
    QTextDocument* doc = m_pane->document();
    QTextCursor cursor(doc);
    // Groups the edits below into one, so the document is updated once at endEditBlock().
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    // Merging changes just the properties set here, which takes off bold and strike-out and leaves
    // the rest.
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontStrikeOut(false);
    cursor.mergeCharFormat(plain);
    if (format.boldEnd > 0) {
        cursor.setPosition(0);
        cursor.setPosition(format.boldEnd, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    }
    const QString shown = ui_fromAnsi(format.text);
    // Each rule's stretch is replaced by the same stretch of the formatted text, struck out. A
    // rule at 80 with length 40 swaps characters 80 to 119 for as many new ones, so the offsets of
    // the other rules still hold. Taking the format from the cursor first keeps the weight set
    // above.
    for (const PreviewPageFormat::Rule& rule : format.rules) {
        cursor.setPosition(rule.start);
        cursor.setPosition(rule.start + rule.length, QTextCursor::KeepAnchor);
        QTextCharFormat struck = cursor.charFormat();
        struck.setFontStrikeOut(true);
        cursor.insertText(shown.mid(rule.start, rule.length), struck);
    }
    cursor.endEditBlock();
    // A fresh cursor stands at position 0, which brings the top of the page into view.
    QTextCursor start(doc);
    m_pane->setTextCursor(start);
}

void CReportPreviewWnd::ZoomBy(int step) {
    m_zoom = preview_zoomStep(m_zoom, step);
    m_pane->setFont(paneFont(m_zoom));
}

void CReportPreviewWnd::OnPageSelected() {
    if (selectedPage() >= 0)
        ShowPage(m_pageCombo->GetValueInt());
}

// Stops at the last page: with three pages, index 2 gives 3 and nothing happens. With no pages
// loaded the count is 0, so no index passes.
void CReportPreviewWnd::OnNextPage() {
    int next = selectedPage() + 1;
    if (next < pageCount()) {
        selectPage(next);
        ShowPage(next);
    }
}

void CReportPreviewWnd::OnPrevPage() {
    int prev = selectedPage() - 1;
    if (prev >= 0) {
        selectPage(prev);
        ShowPage(prev);
    }
}

// Creates the preview inside the dialog, then sizes the dialog around it. If either pointer is
// null, nothing is touched and a null rectangle comes back.
QRect report_fitToWorkArea(QWidget* dialog, CReportPreviewWnd* preview, const QRect& workArea) {
    if (!preview || !dialog)
        return QRect();
    preview->Create(dialog);
    QRect area = workArea;
    if (!area.isValid()) {
        QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    // The preview is the dialog's child: the dialog starts at the area's left edge.
    const int used = preview->MoveTo(320, 10, area.width() - 320, area.height() - 80);
    // The 330 is the 320 to the left of the preview plus a 10 pixel margin on its right. In an
    // area 1024 wide, a preview that used 660 gives a dialog of 990, placed 17 in from the area's
    // left edge.
    const int width = std::min(used + 330, area.width());
    const QRect geometry(area.x() + (area.width() - width) / 2, area.y(), width, area.height());
    dialog->resize(width, area.height());
    dialog->move(geometry.topLeft());
    return geometry;
}
