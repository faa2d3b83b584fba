/*
 * Walks the visible widgets of a laid-out window, works out the rectangle each one shows, asks
 * Qt's font metrics and style how much room its text needs, and writes a line for every shortage.
 * collect does one pass over the window as it stands and sends each widget to the check for its
 * kind. collectPages then turns the pages of the tab widgets and runs collect again on each, while
 * HeldFocus keeps focus events from the fields. windowFit_problems joins the two and puts the
 * window's name in front last, so that the set of lines already seen compares bare findings.
 */
#include "windowfit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace {

// The protected option builders of the tab bar and the item views, reached through a derived type.
struct TabBarOptions : QTabBar {
    using QTabBar::initStyleOption;
};
// Used only as the target of a cast on existing views, so it declares no data and overrides
// nothing.
struct ItemViewOptions : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};

// A line break in a caption is written as a visible \n, so that a finding stays on one line of the
// report.
std::string text(const QString& s) {
    QString one = s;
    one.replace('\n', "\\n");
    return one.toStdString();
}

// Class name, then object name and quoted text where there are any, as in: QLabel total "Amount
// due".
std::string widgetName(const QWidget* w, const QString& shown) {
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty())
        name += " " + w->objectName().toStdString();
    if (!shown.isEmpty())
        name += " \"" + text(shown) + "\"";
    return name;
}

// What of the widget the window shows: its rectangle clipped by every parent up to the window,
// except the inside of a scroll area, which the clerk scrolls to.
QRect shownRect(const QWidget* w, const QWidget* window) {
    // The clipping is done in window coordinates, where rectangles of different parents can be
    // compared; the return shifts the result back to the widget's own. A label 60 wide at x 180 in
    // a window 200 wide comes back as 0 to 19, 20 pixels wide.
    const QPoint origin = w->mapTo(window, QPoint(0, 0));
    QRect r(origin, w->size());
    if (w == window)
        return w->rect();
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        const QWidget* above = a->parentWidget();
        const auto* area = above ? qobject_cast<const QAbstractScrollArea*>(above) : nullptr;
        if (!(area && area->viewport() == a && qobject_cast<const QScrollArea*>(area)))
            r &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
        if (a == window)
            break;
    }
    return r.translated(-origin);
}

// Inside a composite of Qt's own (a spin box's line edit, a calendar's buttons) the texts are Qt's.
bool insideComposite(const QWidget* w, const QWidget* window) {
    // Starts at the parent, so a combo or spin box is itself still checked, and stops before the
    // window, so a window that is a calendar keeps its children in the check.
    for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(a) || qobject_cast<const QComboBox*>(a) ||
            qobject_cast<const QCalendarWidget*>(a))
            return true;
    return false;
}

// A field standing on a label's text hides the letters it covers, or they run over its frame.
bool fieldLike(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w);
}

// Finds the rectangle the letters really take inside the label, moves it into the parent's
// coordinates and intersects it with each visible field beside the label. Wrapped text is left
// out, because its drawn size is not the minimum size hint used here.
void checkCovered(QLabel* label, std::vector<std::string>& out) {
    QWidget* parent = label->parentWidget();
    if (!parent || label->wordWrap())
        return;
    const int margin = label->margin();
    // The letters' own height: a line's leading may lie on the field below, as on its frame.
    const QFontMetrics metrics = label->fontMetrics();
    // The size hint includes the margin on both sides, and the inside rectangle below has it taken
    // off too, so it is subtracted here to align text with text.
    const QSize text(label->minimumSizeHint().width() - 2 * margin,
                     std::min(label->minimumSizeHint().height() - 2 * margin, metrics.ascent() + metrics.descent()));
    const QRect inside = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    // Text is placed as the label's alignment places it, then cut to the label, which draws
    // nothing beyond its own rectangle.
    QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, inside) & label->rect();
    drawn.translate(label->pos());
    bool above = false; // stacked over the label, as the siblings after it are
    for (QObject* o : parent->children()) {
        if (o == label)
            above = true;
        auto* other = qobject_cast<QWidget*>(o);
        // Child dialogs are among the parent's children too, but as windows they have a place of
        // their own on the screen and cover no label in this sense.
        if (!other || other == label || other->isWindow() || !other->isVisibleTo(parent) || !fieldLike(other))
            continue;
        // A message laid over a list's empty inside ("Loading...") is read whole.
        if (!above && qobject_cast<QAbstractScrollArea*>(other))
            continue;
        // Two rows of shared pixels are tolerated. Letters from x 10 to 129 beside a field that
        // begins at 120 give an overlap of 10 pixels, reported once it is at least three rows
        // high.
        const QRect overlap = drawn & other->geometry();
        if (overlap.width() > 0 && overlap.height() > 2)
            out.push_back(widgetName(label, label->text()) + ": text runs " + std::to_string(overlap.width()) +
                          " pixels into " + widgetName(other, QString()));
    }
}

// Room is the part of the label that shows, in its own coordinates. One label can give several
// lines: too narrow, too low, and one for each field its text runs into.
void checkLabel(QLabel* label, const QRect& room, std::vector<std::string>& out) {
    if (label->text().isEmpty())
        return;
    const QString shown = label->text();
    // Wrapped text adapts to the width, so only the height it needs at that width can fall short.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(room.width());
        if (needed > room.height())
            out.push_back(widgetName(label, shown) + ": wrapped text needs " + std::to_string(needed) +
                          " pixels of height, has " + std::to_string(room.height()));
        return;
    }
    // Without wrapping, the minimum size hint is the size of the whole text, so it can be held
    // directly against the room.
    const QSize needed = label->minimumSizeHint();
    if (needed.width() > room.width())
        out.push_back(widgetName(label, shown) + ": text needs " + std::to_string(needed.width()) +
                      " pixels, has " + std::to_string(room.width()));
    // Rich text breaks its lines with a tag instead of a newline, so both are looked for before
    // the lower height of a single line is allowed.
    const bool oneLine = !shown.contains('\n') && !shown.contains("<br") && !shown.contains("<BR");
    // One line may lose its leading; more lines lose a line.
    const int height = oneLine ? label->fontMetrics().ascent() + label->fontMetrics().descent() - 2
                               : needed.height();
    if (height > room.height())
        out.push_back(widgetName(label, shown) + ": text needs " + std::to_string(height) +
                      " pixels of height, has " + std::to_string(room.height()));
    // Text that fits its own label can still lie under a neighbour, which needs a check of its
    // own.
    checkCovered(label, out);
}

// Has the style compute the caption's area for the visible rectangle instead of the button's full
// size, so a button clipped by its parent is judged by what remains of it.
void checkButton(QAbstractButton* button, const QRect& room, std::vector<std::string>& out) {
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = room;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The class library's own button wraps its caption over its whole face.
    if (button->inherits("CStyledButton")) {
        // The height of 100000 leaves the wrapping free to go down as far as it needs. The width
        // can still come out larger than the room when a single word is wider than the face.
        const QRect wrapped = button->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                                 Qt::TextWordWrap | Qt::TextShowMnemonic, button->text());
        if (wrapped.width() > room.width() || wrapped.height() > room.height())
            out.push_back(widgetName(button, button->text()) + ": text needs " + std::to_string(wrapped.width()) + "x" +
                          std::to_string(wrapped.height()) + " pixels, has " + std::to_string(room.width()) + "x" +
                          std::to_string(room.height()));
        return;
    }
    // The indicator of a check box or radio button takes room from the text, so each kind asks for
    // its own contents area. Other kinds, such as tool buttons, return without a finding.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(button))
        return;
    const QRect inside = button->style()->subElementRect(contents, &option, button);
    // With the mnemonic flag the ampersand is not measured: "&Save" counts as "Save".
    int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    // An icon stands beside the text, with 4 pixels counted for the gap: text of 60 and an icon of
    // 16 need 80.
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (needed > inside.width())
        out.push_back(widgetName(button, button->text()) + ": text needs " + std::to_string(needed) +
                      " pixels, has " + std::to_string(inside.width()));
}

// Describes the box to the style as it would be painted and compares the title rectangle the style
// returns with the visible part, left and right only.
void checkGroupBox(QGroupBox* box, const QRect& room, std::vector<std::string>& out) {
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // A checkable box has its indicator before the title, which pushes the title to the right, so
    // the style must be told of it.
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    // QRect::right() is the last pixel inside, hence the + 1 in the message: a right edge of 149
    // in a room ending at 119 reads as 150 of 120 pixels.
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (label.left() < room.left() || label.right() > room.right())
        out.push_back(widgetName(box, box->title()) + ": title reaches " + std::to_string(label.right() + 1) +
                      " of " + std::to_string(room.right() + 1) + " pixels");
}

// Each titled, visible tab must lie wholly in the part of the bar that shows, and its title must
// fit the text area the style leaves inside the tab.
void checkTabBar(QTabBar* bar, const QRect& room, std::vector<std::string>& out) {
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        const QString title = bar->tabText(i);
        const QRect tab = bar->tabRect(i);
        // A tab scrolled or pushed out of the bar gets this one line; measuring its text as well
        // would only add a second finding for the same cut.
        if (!room.contains(tab)) {
            out.push_back(widgetName(bar, title) + ": tab lies outside the bar's " + std::to_string(room.width()) +
                          " pixels");
            continue;
        }
        QStyleOptionTab option;
        static_cast<const TabBarOptions*>(bar)->initStyleOption(&option, i);
        const QRect inside = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        const int needed = bar->fontMetrics().size(Qt::TextShowMnemonic, title).width();
        // When the bar elides, the option already carries the shortened text, so a difference from
        // the title shows a cut even where the widths seem to agree.
        if (option.text != title || needed > inside.width())
            out.push_back(widgetName(bar, title) + ": tab text needs " + std::to_string(needed) + " pixels, has " +
                          std::to_string(inside.width()));
    }
}

// Measures each title of a horizontal header against its section's full size, not the part in
// view, so a column that is scrolled away is judged as well.
void checkHeader(QAbstractItemView* view, QHeaderView* header, std::vector<std::string>& out) {
    if (!header || !header->isVisibleTo(view) || !view->model())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    for (int logical = 0; logical < header->count(); ++logical) {
        const int size = header->sectionSize(logical);
        if (header->isSectionHidden(logical) || size == 0)
            continue;
        const QString title = view->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        // The margin stands on both sides of the title, and a sort arrow adds its mark and one
        // more margin. With a margin of 4 and a mark of 12, a title of 70 needs 78, or 94 in the
        // sorted column.
        int needed = metrics.size(0, title).width() + 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
        if (needed > size)
            out.push_back(widgetName(view, QString()) + ": column " + std::to_string(logical) + " header \"" +
                          text(title) + "\" needs " + std::to_string(needed) + " pixels, has " + std::to_string(size));
    }
}

// Compares the width the delegate asks for with the width of the cell, for the top-level rows of
// the model; rows below a tree's parents are not visited.
void checkCells(QAbstractItemView* view, std::vector<std::string>& out) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QRect viewport = view->viewport()->rect();
    // Without a horizontal scroll bar what lies right of the viewport is never seen.
    const bool scrolls = view->horizontalScrollBar()->isVisibleTo(view);
    // The scan ends after 1000 rows or five findings, so one narrow column cannot fill the report
    // of a long list.
    const int rows = std::min(model->rowCount(), 1000);
    const int columns = model->columnCount();
    int reported = 0;
    for (int row = 0; row < rows && reported < 5; ++row)
        for (int column = 0; column < columns && reported < 5; ++column) {
            const QModelIndex index = model->index(row, column);
            // The rectangle is in viewport coordinates and empty for an index the view does not
            // show, which the width test below passes over.
            QRect cell = view->visualRect(index);
            // Only what the view shows: a list that fills its rows on demand is not made to read more.
            if (cell.width() <= 0 || cell.bottom() < viewport.top() || cell.top() > viewport.bottom())
                continue;
            // With no bar to scroll by, a cell from 150 to 249 in a viewport ending at 199 has 50
            // pixels to show its text, not 100.
            if (!scrolls)
                cell.setRight(std::min(cell.right(), viewport.right()));
            const QString shown = model->data(index, Qt::DisplayRole).toString();
            if (shown.isEmpty())
                continue;
            QStyleOptionViewItem option;
            // The option takes the view's own font and settings, on which the delegate's size hint
            // depends.
            static_cast<const ItemViewOptions*>(view)->initViewItemOption(&option);
            option.rect = cell;
            // The delegate draws the cell, so it knows the room its text takes (markup drawn or not).
            QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
            const int needed = delegate ? delegate->sizeHint(option, index).width() : 0;
            if (needed > cell.width()) {
                out.push_back(widgetName(view, QString()) + ": row " + std::to_string(row) + " column " +
                              std::to_string(column) + " \"" + text(shown) + "\" needs " + std::to_string(needed) +
                              " pixels, has " + std::to_string(cell.width()));
                ++reported;
            }
        }
}

std::string windowName(const QWidget* window) {
    std::string name = window->metaObject()->className();
    if (!window->windowTitle().isEmpty())
        name += " \"" + window->windowTitle().toStdString() + "\"";
    return name;
}

} // namespace

namespace {

// One pass over the window in its present state. It forces no layout, so whoever changes a page
// must have the layout done before calling it.
void collect(QWidget* window, std::vector<std::string>& found) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren returns descendants only, and the window can itself be a label or a list.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Widgets on hidden pages fail the visibility test and are met once collectPages turns to
        // them. Dialogs that are children of this window belong to a window of their own and are
        // skipped.
        if (!w->isVisibleTo(window) || w->window() != window || insideComposite(w, window))
            continue;
        const QRect room = shownRect(w, window);
        // The first cast that matches decides. Tables and trees must be tried before the general
        // item view, which they also are, or their headers would go unchecked.
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, room, found);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            checkButton(button, room, found);
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            checkGroupBox(box, room, found);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            checkTabBar(bar, room, found);
        else if (auto* table = qobject_cast<QTableView*>(w)) {
            checkHeader(table, table->horizontalHeader(), found);
            checkCells(table, found);
        } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
            checkHeader(tree, tree->header(), found);
            checkCells(tree, found);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            checkCells(view, found);
        }
    }
}

// Focus moves while pages change hands; no field of the window hears of it, so none validates.
class HeldFocus : public QObject {
public:
    // A filter on the application sees the events of all its objects before they do, so one filter
    // serves every field.
    HeldFocus() : focus_(QApplication::focusWidget()) { qApp->installEventFilter(this); }
    ~HeldFocus() override {
        // Focus goes back while the filter is still installed, so the return is as silent as the
        // moves before it; removing the filter first would let the fields hear it.
        if (focus_ && QApplication::focusWidget() != focus_)
            focus_->setFocus();
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning true ends the event here and its receiver never gets it.
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
               event->type() == QEvent::FocusAboutToChange;
    }

private:
    // Turns null if the widget is destroyed while the pages change, and the destructor then leaves
    // the focus alone.
    QPointer<QWidget> focus_;
};

// Every page of every tab widget, each shown in turn as a click on its tab shows it (the
// window's own handlers lay it out), then the page that was shown again. What a page cuts is
// named with its tab; a cut the window shows on every page is named once.
void collectPages(QWidget* window, const std::string& where, std::set<const QTabWidget*>& done,
                  std::set<std::string>& seen, std::vector<std::string>& found) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        // A tab widget on a page not yet opened is not visible here; the recursive call reaches it
        // once its page is shown.
        if (done.count(tabs) || !tabs->isVisibleTo(window) || tabs->window() != window ||
            insideComposite(tabs, window))
            continue;
        // Must come before the recursion, which searches from the window again and would otherwise
        // turn this widget's pages without end.
        done.insert(tabs);
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // The page that was open has been checked by the pass before this one. Hidden and
            // disabled tabs cannot be clicked, so what lies on them is never seen.
            if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            // Changing the page only posts the layout request. Sent now, it gives the widgets
            // their places before collect reads them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const std::string here = where + "tab \"" + text(tabs->tabText(i)) + "\": ";
            std::vector<std::string> lines;
            collect(window, lines);
            for (const std::string& line : lines)
                if (seen.insert(line).second)
                    found.push_back(here + line);
            // Passing the prefix on names nested pages by their whole path, as in: tab "Address":
            // tab "Phones": and then the finding.
            collectPages(window, here, done, seen, found);
        }
        // A handler may have moved the page itself, so the present index is compared. The layout
        // is finished again because the next tab widget is checked against this page.
        if (tabs->currentIndex() != shown) {
            tabs->setCurrentIndex(shown);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }
}

} // namespace

std::vector<std::string> windowFit_problems(QWidget* window) {
    std::vector<std::string> found;
    if (!window)
        return found;
    collect(window, found);
    // Windows without tabs are done after the first pass and get no event filter.
    if (!window->findChildren<QTabWidget*>().isEmpty()) {
        HeldFocus held;
        std::set<const QTabWidget*> done;
        // Seeded with the first pass, so a cut outside the tabs is not repeated for each page that
        // is turned.
        std::set<std::string> seen(found.begin(), found.end());
        collectPages(window, "", done, seen, found);
    }
    const std::string name = windowName(window);
    for (std::string& line : found)
        line = name + ": " + line;
    return found;
}

std::string windowFit_report(QWidget* window) {
    std::string all;
    for (const std::string& line : windowFit_problems(window))
        all += line + "\n";
    return all;
}

// Only marks the window. windowFit_problems does not look at the property, so a test can still ask
// for the findings of a window it has marked.
void windowFit_leaveToTest(QWidget* window) {
    if (window)
        window->setProperty("qorWindowFitByTest", true);
}
