#pragma once
// A finished print file shown page by page inside a dialog: a text pane with a page selector,
// previous and next buttons and zoom buttons. Pages are cut at form feeds and after 101 lines
// (printpages.h); the heading above a page's first dashed rule is bold and dashed rules are
// drawn as lines.

#include <QFrame>
#include <QRect>
#include <string>
#include <vector>

class CQOR_ComboBox;
class CQOR_Static;
class CStyledButton;
class QTextEdit;

class CReportPreviewWnd : public QFrame {
    Q_OBJECT
public:
    enum : int { IdPageCombo = 11220, IdNext = 11230, IdPrev = 11231, IdPlus = 11232, IdMinus = 11233 };
    static constexpr int kPanePointSize = 14;

    CReportPreviewWnd();
    ~CReportPreviewWnd() override;

    void Create(QWidget* parent);
    // Lays out the window and its controls; returns the width used.
    int MoveTo(int x, int y, int width, int height);
    void LoadFile(const char* path);
    void ShowPage(int index);
    void ZoomBy(int step);
    void Clear();
    void EnableControls(int on);
    void FormatPage(int index);

    void OnPageSelected();
    void OnNextPage();
    void OnPrevPage();
    void OnZoomIn() { ZoomBy(1); }
    void OnZoomOut() { ZoomBy(-1); }

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const std::string& pageText(int i) const { return m_pages[static_cast<size_t>(i)]; }
    int zoom() const { return m_zoom; }
    QTextEdit* pane() const { return m_pane; }
    CQOR_ComboBox* pageCombo() const { return m_pageCombo; }
    CStyledButton* nextButton() const { return m_next; }
    CStyledButton* prevButton() const { return m_prev; }
    CStyledButton* plusButton() const { return m_plus; }
    CStyledButton* minusButton() const { return m_minus; }

private:
    int selectedPage() const;
    void selectPage(int index);

    std::vector<std::string> m_pages;
    int m_zoom;
    QFont* m_labelFont = nullptr;
    CQOR_Static* m_pageLabel = nullptr;
    CQOR_Static* m_zoomLabel = nullptr;
    CQOR_ComboBox* m_pageCombo = nullptr;
    QTextEdit* m_pane = nullptr;
    CStyledButton* m_next = nullptr;
    CStyledButton* m_prev = nullptr;
    CStyledButton* m_plus = nullptr;
    CStyledButton* m_minus = nullptr;
};

// Creates the preview as a child of the dialog and sizes both to the desktop's work area: the
// preview from 320 pixels right of the work area's left edge, 10 from its top, its width less
// 320 and its height less 80; the dialog the work area's height and the preview's width plus
// 330 (at most the work area's width), centred. The area is the dialog's screen's unless one is
// given. Returns the dialog's new geometry.
QRect report_fitToWorkArea(QWidget* dialog, CReportPreviewWnd* preview, const QRect& workArea = QRect());
