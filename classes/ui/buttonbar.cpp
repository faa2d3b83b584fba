/*
 * Owns a row of styled buttons and places them by a layout computed elsewhere. AddButton applies
 * the parent, font and colour held at that moment, so the owner sets these first and calls Arrange
 * after the last button. The buttons and their gaps are parallel vectors that must grow and be
 * cleared together. Buttons are held through QPointer, because their parent window may delete them
 * before the bar does.
 */
#include "buttonbar.h"

#include "resources.h"
#include "styledbutton.h"

#include <QRegularExpression>

#include <algorithm>

CButtonBar::CButtonBar() = default;

CButtonBar::~CButtonBar() {
    for (auto& b : m_buttons)
        delete b.data();
}

// The font and the parent are kept, but the bar colour has to be set again before new buttons are
// added.
void CButtonBar::Reset() {
    for (auto& b : m_buttons)
        delete b.data();
    m_buttons.clear();
    m_gaps.clear();
    m_barColor = kNoColor;
}

CStyledButton* CButtonBar::AddButton(const char* caption, const char* tooltip, int commandId,
                                     const char* iconFile) {
    // Entries whose button was deleted elsewhere still count towards the limit.
    if (count() >= kButtonBarMax)
        return nullptr;
    const std::string text = caption ? caption : "";
    auto* button = new CStyledButton(text, m_parent);
    button->SetCommandId(commandId);
    button->setFocusPolicy(Qt::StrongFocus);
    button->resize(45, 45);
    if (m_font)
        button->setFont(*m_font);
    button->SetImageAlign(CStyledButton::AlignTop, 0);
    if (iconFile && *iconFile) {
        const bool captioned = !text.empty();
        // Below a caption's room the picture is 32 pixels, or 24 in the compact form; a button
        // without a caption uses 16 for both.
        QIcon main = res_loadIcon(iconFile, captioned ? 32 : 16);
        QIcon compact = res_loadIcon(iconFile, captioned ? 24 : 16);
        button->SetIcons(main, QIcon(), compact);
    }
    button->SetTooltipText(tooltip ? tooltip : "", 1);
    if (m_barColor != kNoColor) {
        button->SetColor(CStyledButton::BkHover, m_barColor, 0);
        button->SetColor(CStyledButton::BkNormal, m_barColor, 0);
    }
    m_buttons.emplace_back(button);
    m_gaps.push_back(buttonbar_gapBefore(commandId));
    return button;
}

void CButtonBar::Arrange(int left, int top, int right, int bottom) {
    std::vector<ButtonBarSlot> entries;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // The caption wraps between words: the widest word and the button's edges need room.
        int widest = 0;
        if (m_buttons[i])
            for (const QString& word : m_buttons[i]->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                widest = std::max(widest, m_buttons[i]->fontMetrics().horizontalAdvance(word) + 8);
        // A deleted button still gets an entry, with command 0 and width 0, so that the index into
        // layout.places keeps matching m_buttons.
        entries.push_back({m_buttons[i] ? m_buttons[i]->commandId() : 0, m_gaps[i], widest});
    }
    ButtonBarLayout layout = buttonbar_arrange(left, top, right, bottom, entries);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CStyledButton* b = m_buttons[i];
        if (!b)
            continue;
        const ButtonBarPlace& place = layout.places[i];
        // Hidden while size, caption and place change, so that no half-changed state is drawn. The
        // show() below also brings back a button that was hidden before.
        b->hide();
        b->SetCompact(layout.compact);
        b->SetShowCaption(layout.captions);
        b->setGeometry(place.x, place.y, place.width, place.height);
        b->show();
        if (m_barColor == kNoColor)
            b->ResetBackground(0);
    }
}
