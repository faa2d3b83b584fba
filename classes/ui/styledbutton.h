#pragma once
// The owner-drawn push button of the dialogs: an icon left of, above or right of the caption, a
// flat look that lights up under the mouse, six state colours, a tooltip, a popup menu or a web
// address opened on click, a check-box mode, and a background that shows the parent through.

#include "themecolors.h"

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <string>

class QMenu;

class CStyledButton : public QPushButton {
    Q_OBJECT
public:
    // Button types as the dialogs create them.
    enum Type { TypePush = 0, TypeDefPush = 1, TypeCheckBox = 2, TypeAutoCheckBox = 3 };
    enum Align { AlignLeft = 0, AlignTop = 1, AlignRight = 2, AlignLeftBeside = 4, AlignRightBeside = 5 };
    // Colour slots: background and text when hovered or pressed, normal, focused.
    enum Color { BkHover = 0, FgHover = 1, BkNormal = 2, FgNormal = 3, BkFocus = 4, FgFocus = 5 };
    // The normal-state icon made from the main icon.
    enum DerivedIcon { GrayIcon = -2, ShadowIcon = -3 };
    static constexpr int kCommandMessage = 0x0111;

    explicit CStyledButton(QWidget* parent = nullptr, int type = TypePush);
    CStyledButton(const std::string& caption, QWidget* parent, int type = TypePush);
    ~CStyledButton() override;

    int SetIcons(const QIcon& main, const QIcon& normal, const QIcon& compact);
    int SetIcons(const QIcon& main, DerivedIcon normal, const QIcon& compact);
    int SetImageAlign(int align, int redraw);
    int SetPressedStyle(int style, int redraw);
    void SetCheck(int checked, int redraw);
    int GetCheck() const;
    void ResetColors(int redraw);
    int SetColor(int index, ColorRef colour, int redraw);
    void SetTooltipText(const char* text, int activate);
    void SetURL(const char* url);
    // The menu's first submenu opens under the button; the chosen command goes to the owner as a
    // command message (CQorMessageEvent). A previous menu is destroyed.
    void SetMenu(QMenu* menu, QObject* owner, int redraw);
    // A message sent to the window just before the menu opens, with the submenu as lParam.
    void SetMenuNotification(QObject* window, int message, long wParam);
    void ResetBackground(int redraw);
    int SetFlat(int flat, int redraw);
    int SetDrawBorder(int on, int redraw);
    void SetDrawFlatFocus(int on) { m_drawFlatFocus = on; }
    void SetTrackAlways(int on) { m_trackAlways = on; }
    void SetLeftBar(int on, ColorRef colour);
    void SetEdgeLines(int edges, ColorRef colour);
    void SetShowCaption(int on);
    void SetCompact(int on);
    void SetDefaultButton(int on);
    void SizeToContent();

    static QImage MakeGrayIcon(const QImage& icon);
    static QImage MakeShadowIcon(const QImage& icon, const QColor& colour);

    int commandId() const { return m_commandId; }
    void SetCommandId(int id) { m_commandId = id; }
    bool isHover() const { return m_hover; }
    bool isFlatStyle() const { return m_flat; }
    bool isDefaultButton() const { return isDefault(); }
    bool checkMode() const { return m_checkMode; }
    bool showCaption() const { return m_showCaption; }
    bool compact() const { return m_compact; }
    bool transparentBackground() const { return m_transparent; }
    int imageAlign() const { return m_align; }
    ColorRef color(int index) const { return m_colors[index]; }
    const QString& tooltipText() const { return m_tooltip; }
    bool tooltipActive() const { return m_tooltipActive; }

    // Where the image and the caption go in the rectangle, for an image of the given size.
    void PlaceImage(const QRect& area, const QSize& image, bool hasCaption, bool pressed, QRect& imageRect,
                    QRect& captionRect) const;

protected:
    virtual void PaintBackground(QPainter& p, const QRect& r);
    virtual void PaintBorder(QPainter& p, const QRect& r);
    virtual void PaintIcon(QPainter& p, const QRect& area, bool hasCaption);
    virtual void PaintCaption(QPainter& p, const QRect& area);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void LeaveHover();
    void enterHover();
    void redraw(int on);
    void freeIcons();

    bool m_flat = true;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_checkMode = false;
    bool m_drawBorder = true;
    int m_drawFlatFocus = 0;
    int m_trackAlways = 1;
    int m_align = AlignLeft;
    int m_marginX = 3;
    int m_marginY = 3;
    int m_offsetX = 1;
    int m_offsetY = 1;
    ColorRef m_colors[6] = {};
    QIcon m_icon;
    QIcon m_normalIcon;
    QIcon m_compactIcon;
    QSize m_iconSize;
    QSize m_compactSize;
    bool m_transparent = false;
    bool m_leftBar = false;
    ColorRef m_leftBarColor = 0;
    int m_edges = 0;
    ColorRef m_edgeColor = 0;
    bool m_showCaption = true;
    bool m_compact = false;
    QString m_url;
    QPointer<QMenu> m_menu;
    QPointer<QObject> m_menuOwner;
    bool m_menuShown = false;
    QPointer<QObject> m_notifyWindow;
    int m_notifyMessage = 0;
    long m_notifyParam = 0;
    QString m_tooltip;
    bool m_tooltipActive = false;
    int m_commandId = 0;
};
