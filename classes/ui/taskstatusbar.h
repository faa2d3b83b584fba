#pragma once
// The status bar along the bottom of a module's main window: help, tasks, hints of the
// controls, the product title and the signed-on user. One per program.

#include <QIcon>
#include <QString>
#include <QWidget>
#include <array>

class QMenu;
class QStatusBar;

class CTaskStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kId = 0xE801;
    static constexpr int kMaxTasks = 20;
    static constexpr int kTitleMax = 60;
    static constexpr int kFirstTaskCommand = 6200;
    static constexpr int kPanes = 5;

    struct Task {
        QString title;
        long long processId = 0;
    };

    explicit CTaskStatusBar(QWidget* window);

    // Remembers the text of panes 0 to 10 and shows those of the five parts; the style is
    // the pane's drawing style, kept for callers that pass one.
    void SetPaneText(const char* text, int pane, int style);
    QString paneText(int pane) const;
    void setPaneIcon(int pane, const QIcon& icon);
    QIcon paneIcon(int pane) const;
    // The right edges of the five parts in the bar's own coordinates.
    const std::array<int, kPanes>& partEdges() const { return edges_; }
    void setPartEdges(const std::array<int, kPanes>& edges);

    // Asks the menu for the task list, reads "clist.<user id>" and shows the task menu above
    // pane 1.
    void ShowTaskMenu();
    void OnTaskCommand(int id);
    int taskCount() const { return taskCount_; }
    const Task& task(int i) const { return tasks_[static_cast<std::size_t>(i)]; }
    QMenu* taskMenu() const { return menu_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect partRect(int pane) const;

    int taskCount_ = 0;
    std::array<Task, kMaxTasks + 1> tasks_;
    std::array<QString, 11> texts_;
    std::array<QIcon, kPanes> icons_;
    std::array<int, kPanes> edges_{};
    int clickable_ = 1;
    QMenu* menu_ = nullptr;
};

// Creates the program's status bar along the bottom of the window.
void statusbar_create(QWidget* window);
// Places the bar and its parts for the main window's client rectangle; nothing without a bar.
// The bar follows its window's size by itself; main dialogs may call it as well.
void statusbar_layout(const QRect& windowRect);
// The program's status bar, or null when there is none.
CTaskStatusBar* statusbar_get();

// The shared library's plain status bar for its own dialogs: 25 pixels high along the bottom
// of the anchor's area (in the parent's coordinates), with tool tips.
QStatusBar* dialog_addStatusBar(QWidget* parent, QWidget* anchor);
