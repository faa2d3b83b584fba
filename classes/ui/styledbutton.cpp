#include "styledbutton.h"

#include "ansitext.h"
#include "input.h"
#include "process.h"
#include "resources.h"
#include "session.h"
#include "syscolors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace {

ColorRef toColorRef(const QColor& c) {
    return rgbColor(c.red(), c.green(), c.blue());
}

QSize iconSizeOf(const QIcon& icon) {
    QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize(32, 32) : sizes.first();
}

} // namespace

CStyledButton::CStyledButton(QWidget* parent, int type) : QPushButton(parent) {
    setMouseTracking(true);
    ResetColors(0);
    if (type == TypeCheckBox || type == TypeAutoCheckBox) {
        m_checkMode = true;
        setCheckable(true);
    }
    if (type == TypeDefPush)
        setDefault(true);
    connect(this, &QPushButton::clicked, this, &CStyledButton::OnClicked);
}

CStyledButton::CStyledButton(const std::string& caption, QWidget* parent, int type)
    : CStyledButton(parent, type) {
    setText(ui_fromAnsi(caption));
}

CStyledButton::~CStyledButton() {
    delete m_menu;
}

void CStyledButton::redraw(int on) {
    if (on)
        update();
}

void CStyledButton::freeIcons() {
    m_icon = m_normalIcon = m_compactIcon = QIcon();
    m_iconSize = m_compactSize = QSize();
}

int CStyledButton::SetIcons(const QIcon& main, const QIcon& normal, const QIcon& compact) {
    freeIcons();
    if (main.isNull()) {
        update();
        return 1;
    }
    m_icon = main;
    m_iconSize = iconSizeOf(main);
    m_compactIcon = compact;
    if (!compact.isNull())
        m_compactSize = iconSizeOf(compact);
    m_normalIcon = normal;
    update();
    return 0;
}

int CStyledButton::SetIcons(const QIcon& main, DerivedIcon normal, const QIcon& compact) {
    if (main.isNull())
        return SetIcons(main, QIcon(), compact);
    QImage image = main.pixmap(iconSizeOf(main)).toImage();
    QImage derived =
        normal == GrayIcon ? MakeGrayIcon(image) : MakeShadowIcon(image, ui_qcolor(m_colors[BkNormal]));
    return SetIcons(main, QIcon(QPixmap::fromImage(derived)), compact);
}

QImage CStyledButton::MakeGrayIcon(const QImage& icon) {
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb px = line[x];
            if ((px & 0xFFFFFF) == 0)
                continue;
            int grey = static_cast<int>(0.299 * qRed(px) + 0.587 * qGreen(px) + 0.114 * qBlue(px));
            line[x] = qRgba(grey, grey, grey, qAlpha(px));
        }
    }
    return out;
}

QImage CStyledButton::MakeShadowIcon(const QImage& icon, const QColor& colour) {
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]));
    }
    return out;
}

int CStyledButton::SetImageAlign(int align, int redraw) {
    if (align > AlignRightBeside)
        return 4;
    m_align = align;
    this->redraw(redraw);
    return 0;
}

int CStyledButton::SetPressedStyle(int style, int redraw) {
    if (style == 0) {
        m_offsetX = 1;
        m_offsetY = 1;
    } else if (style == 1) {
        m_offsetX = 0;
        m_offsetY = 2;
    } else {
        return 6;
    }
    this->redraw(redraw);
    return 0;
}

void CStyledButton::SetCheck(int checked, int redraw) {
    if (!m_checkMode)
        return;
    setChecked(checked != 0);
    this->redraw(redraw);
}

int CStyledButton::GetCheck() const {
    return m_checkMode && isChecked() ? 1 : 0;
}

void CStyledButton::ResetColors(int redraw) {
    const ColorRef face = toColorRef(ui_sysColor(SysColor::ButtonFace, this));
    const ColorRef text = toColorRef(ui_sysColor(SysColor::ButtonText, this));
    for (int i = 0; i < 6; i += 2) {
        m_colors[i] = face;
        m_colors[i + 1] = text;
    }
    this->redraw(redraw);
}

int CStyledButton::SetColor(int index, ColorRef colour, int redraw) {
    if (index < 0 || index > 5)
        return 3;
    m_colors[index] = colour;
    this->redraw(redraw);
    return 0;
}

void CStyledButton::SetTooltipText(const char* text, int activate) {
    m_tooltip = ui_fromAnsi(text ? text : "");
    m_tooltipActive = activate != 0;
    setToolTip(m_tooltip);
}

void CStyledButton::SetURL(const char* url) {
    m_url = ui_fromAnsi(url ? std::string(url).substr(0, 259) : "");
}

void CStyledButton::SetMenu(QMenu* menu, QObject* owner, int redraw) {
    if (m_menu && m_menu != menu)
        delete m_menu;
    m_menu = menu;
    m_menuOwner = owner;
    this->redraw(redraw);
}

void CStyledButton::SetMenuNotification(QObject* window, int message, long wParam) {
    m_notifyWindow = window;
    m_notifyMessage = message;
    m_notifyParam = wParam;
}

void CStyledButton::ResetBackground(int redraw) {
    m_transparent = true;
    this->redraw(redraw);
}

int CStyledButton::SetFlat(int flat, int redraw) {
    m_flat = flat != 0;
    if (!m_flat)
        m_hover = false;
    this->redraw(redraw);
    return 0;
}

int CStyledButton::SetDrawBorder(int on, int redraw) {
    m_drawBorder = on != 0;
    this->redraw(redraw);
    return 0;
}

void CStyledButton::SetLeftBar(int on, ColorRef colour) {
    m_leftBar = on != 0;
    m_leftBarColor = colour;
    update();
}

void CStyledButton::SetEdgeLines(int edges, ColorRef colour) {
    m_edges = edges;
    m_edgeColor = colour;
    update();
}

void CStyledButton::SetShowCaption(int on) {
    m_showCaption = on != 0;
    update();
}

void CStyledButton::SetCompact(int on) {
    m_compact = on != 0;
    update();
}

void CStyledButton::SetDefaultButton(int on) {
    setDefault(on != 0);
    update();
}

void CStyledButton::SizeToContent() {
    QSize size;
    if (!m_icon.isNull())
        size = m_iconSize;
    if (!size.isValid())
        return;
    m_marginX = m_marginY = 0;
    resize(size);
}

void CStyledButton::enterHover() {
    m_hover = true;
    update();
}

void CStyledButton::LeaveHover() {
    if (m_flat && m_hover) {
        m_hover = false;
        update();
    }
}

void CStyledButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (!m_flat || ((event->buttons() & Qt::LeftButton) && !m_hover))
        return;
    const bool over = rect().contains(event->position().toPoint());
    if (over && (m_trackAlways || window()->isActiveWindow())) {
        if (!m_hover)
            enterHover();
    } else if (!over) {
        LeaveHover();
    }
}

void CStyledButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (m_flat && !m_hover && !(QApplication::mouseButtons() & Qt::LeftButton) &&
        (m_trackAlways || window()->isActiveWindow()))
        enterHover();
}

void CStyledButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    LeaveHover();
}

void CStyledButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    LeaveHover();
}

void CStyledButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !window()->isActiveWindow())
        LeaveHover();
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        LeaveHover();
}

bool CStyledButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !m_tooltipActive)
        return true;
    return QPushButton::event(event);
}

void CStyledButton::OnClicked() {
    setFocus(Qt::MouseFocusReason);
    if (m_checkMode)
        update();
    if (m_menu) {
        QMenu* submenu = nullptr;
        for (QAction* action : m_menu->actions())
            if (action->menu()) {
                submenu = action->menu();
                break;
            }
        if (!submenu)
            submenu = m_menu;
        m_menuShown = true;
        repaint();
        if (m_notifyWindow) {
            CQorMessageEvent notify(m_notifyMessage, m_notifyParam, reinterpret_cast<long>(submenu));
            QApplication::sendEvent(m_notifyWindow, &notify);
        }
        QAction* chosen = submenu->exec(mapToGlobal(rect().bottomLeft()));
        m_menuShown = false;
        repaint();
        if (chosen && m_menuOwner)
            QApplication::postEvent(m_menuOwner,
                                    new CQorMessageEvent(kCommandMessage, chosen->data().toInt(), 0));
        return;
    }
    if (!m_url.isEmpty()) {
        // The desktop's "open" action, handed the environment without the sign-on password.
        SpawnOptions options;
        options.searchPath = true;
        options.detached = true;
        const std::vector<std::string> environment = session_outsideEnvironment();
        options.environment = &environment;
        const std::string url = QUrl::fromUserInput(m_url).toString().toStdString();
        proc_spawn("xdg-open", {"xdg-open", url}, options);
    }
}

void CStyledButton::PlaceImage(const QRect& area, const QSize& image, bool hasCaption, bool pressed,
                               QRect& imageRect, QRect& captionRect) const {
    captionRect = area;
    const int w = image.width();
    const int h = image.height();
    int x = area.left() + (area.width() - w) / 2;
    int y = area.top() + (area.height() - h) / 2;
    if (hasCaption) {
        switch (m_align) {
        case AlignLeft:
        case AlignLeftBeside:
            x = area.left() + m_marginX;
            captionRect.setLeft(area.left() + m_marginX + w + (m_align == AlignLeftBeside ? 5 : 0));
            break;
        case AlignTop:
            y = area.top() + m_marginY;
            captionRect.setTop(area.top() + h);
            break;
        case AlignRight:
        case AlignRightBeside:
            x = area.right() + 1 - m_marginX - w;
            captionRect.setRight(x - 1);
            if (m_align == AlignRight)
                captionRect.setLeft(area.left() + m_marginX);
            break;
        default:
            break;
        }
    }
    if (pressed && !m_checkMode) {
        x += m_offsetX;
        y += m_offsetY;
    }
    imageRect = QRect(x, y, w, h);
}

void CStyledButton::PaintBackground(QPainter& p, const QRect& r) {
    int slot = BkNormal;
    if (m_hover || m_pressed)
        slot = BkHover;
    else if (hasFocus())
        slot = BkFocus;
    p.fillRect(r, ui_qcolor(m_colors[slot]));
}

void CStyledButton::PaintBorder(QPainter& p, const QRect& r) {
    QColor topLeft = ui_sysColor(SysColor::Light, this);
    QColor bottomRight = ui_sysColor(SysColor::Shadow, this);
    if (m_pressed)
        std::swap(topLeft, bottomRight);
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void CStyledButton::PaintIcon(QPainter& p, const QRect& area, bool hasCaption) {
    QIcon icon = m_icon;
    QSize size = m_iconSize;
    if (!m_hover && !m_pressed && !m_normalIcon.isNull()) {
        icon = m_normalIcon;
    } else if (m_compact && !m_compactIcon.isNull()) {
        icon = m_compactIcon;
        size = m_compactSize;
    }
    QRect imageRect, captionRect;
    PlaceImage(area, size, hasCaption, m_pressed, imageRect, captionRect);
    icon.paint(&p, imageRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void CStyledButton::PaintCaption(QPainter& p, const QRect& area) {
    QRect r = area;
    if (m_pressed)
        r.translate(m_offsetX, m_offsetY);
    QColor colour = ui_qcolor(m_colors[FgNormal]);
    if (!isEnabled())
        colour = ui_sysColor(SysColor::Shadow, this);
    else if (m_hover || m_pressed)
        colour = ui_qcolor(m_colors[FgHover]);
    int flags = Qt::TextWordWrap | Qt::AlignVCenter;
    flags |= (m_align == AlignLeftBeside || m_align == AlignRightBeside) ? Qt::AlignLeft : Qt::AlignHCenter;
    p.setPen(colour);
    p.setFont(font());
    p.drawText(r, flags, text());
}

void CStyledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_pressed = isDown() || (m_checkMode && isChecked()) || (!m_checkMode && m_menuShown);
    const bool focused = hasFocus();
    QRect r = rect();
    if (!m_flat && (focused || isDefault())) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (!m_transparent)
        PaintBackground(p, r);

    if (m_pressed) {
        if (!m_flat) {
            p.setPen(ui_sysColor(SysColor::Shadow, this));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (m_drawBorder) {
            PaintBorder(p, r);
        }
    } else if (m_flat) {
        if (m_hover && m_drawBorder)
            PaintBorder(p, r);
        if (m_leftBar)
            p.fillRect(r.left(), r.top(), 5, r.height(), ui_qcolor(m_leftBarColor));
        if (m_edges) {
            p.setPen(ui_qcolor(m_edgeColor));
            if (m_edges & 1)
                p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            if (m_edges & 2)
                p.drawLine(r.left(), r.top(), r.right(), r.top());
            if (m_edges & 4)
                p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            if (m_edges & 8)
                p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
    } else {
        // The raised 3-D edge: light outside top-left, dark shadow bottom-right, then the inner pair.
        auto edge = [&](const QRect& e, const QColor& tl, const QColor& br) {
            p.setPen(tl);
            p.drawLine(e.left(), e.top(), e.right() - 1, e.top());
            p.drawLine(e.left(), e.top(), e.left(), e.bottom() - 1);
            p.setPen(br);
            p.drawLine(e.left(), e.bottom(), e.right(), e.bottom());
            p.drawLine(e.right(), e.top(), e.right(), e.bottom());
        };
        edge(r, ui_sysColor(SysColor::Light, this), ui_sysColor(SysColor::DarkShadow, this));
        edge(r.adjusted(1, 1, -1, -1), ui_sysColor(SysColor::ButtonFace, this).lighter(110),
             ui_sysColor(SysColor::Shadow, this));
    }

    const bool hasCaption = !text().isEmpty() && m_showCaption;
    QRect captionRect = r;
    if (!m_icon.isNull()) {
        PaintIcon(p, r, hasCaption);
        QRect imageRect;
        PlaceImage(r, m_compact && !m_compactIcon.isNull() ? m_compactSize : m_iconSize, hasCaption, false,
                   imageRect, captionRect);
    }
    if (hasCaption)
        PaintCaption(p, captionRect);

    if (focused && (!m_flat || m_drawFlatFocus)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}
