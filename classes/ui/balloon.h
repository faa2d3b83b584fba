#pragma once
// Balloon tips: a message that points at a control and closes by itself after 3 seconds, when
// the focus or the active window changes, or when clicked. Users who switched balloon tips off
// get a message box instead. Qt allows no second user-interface thread, so each balloon is a
// window of the program's own thread that keeps its own timer.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;

// Icon kinds of the balloon's title.
enum BalloonIcon { BalloonNoIcon = 0, BalloonInfo = 1, BalloonWarning = 2, BalloonError = 3 };

class CBalloonMsgWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAutoCloseMs = 3000;
    static constexpr int kTickMs = 30;
    static constexpr int kMaxWidth = 250;

    CBalloonMsgWnd(const std::string& title, const std::string& text, const QPoint* point, int icon,
                   int milliseconds = kAutoCloseMs);
    ~CBalloonMsgWnd() override;

    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    int icon() const { return icon_; }
    bool pointGiven() const { return pointGiven_; }
    QPoint point() const { return point_; }

    // The balloons alive at this moment, oldest first.
    static const std::vector<CBalloonMsgWnd*>& live();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void closeBalloon();

    QString title_;
    QString text_;
    int icon_ = 0;
    bool pointGiven_ = false;
    QPoint point_;
    int timerId_ = 0;
    int ticks_ = 0;
    int lifetimeMs_ = kAutoCloseMs;
    bool closing_ = false;
    bool watching_ = false;
    QPointer<QWidget> focus_;
    QPointer<QWidget> active_;
    QLabel* titleLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
};

// Shows one balloon at the screen point (the cursor's place without one), or the message box
// when balloon tips are off: the title, two line feeds and the text (the text alone without a
// title).
// A balloon may be given a longer life than the usual 3 seconds.
void balloon_show(const std::string& title, const std::string& text, const QPoint* point, int icon,
                  int milliseconds = CBalloonMsgWnd::kAutoCloseMs);
// Points the balloon at the control: its left edge + 10, its vertical middle + 5. With balloon
// tips off the control takes the focus before the message box.
void balloon_showForControl(const std::string& title, const std::string& text, QWidget* control, int icon);
// The user's setting "EnableBalloonTips" of the desktop's advanced settings: on unless it is
// there and 0.
bool balloon_tipsEnabled();
