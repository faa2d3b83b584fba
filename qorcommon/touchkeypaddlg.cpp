/*
 * Builds a grid of clickable labels and turns a click on one into an edit of the target line or a
 * key event. The constructor makes the whole set of keys hidden, and LayoutKeys then places and
 * shows the rows that are switched on, again after each resize. Clicks arrive in press with the
 * key's label, which alone decides what happens. Digits and amounts change the target directly,
 * while delete and enter go through the event queue to the focused widget.
 */
#include "touchkeypaddlg.h"

#include "ansitext.h"
#include "numtext.h"
#include "qorstatic.h"
#include "themecolors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

namespace {

// The cent sign is a single byte here, so comparing the last byte of a label is enough to
// recognise it.
const char kCent[] = "\xA2";

// Posted to whichever widget has the focus, as a key pressed on the keyboard would be; in a
// window that is not the active one, to the widget that has the focus within it.
void postKey(QWidget* keypad, int key) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused && keypad->window())
        focused = keypad->window()->focusWidget();
    if (!focused)
        return;
    // The events are made with new because the queue takes them over and deletes them after
    // delivery.
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace

double keypad_amount(const std::string& label) {
    if (!label.empty() && label[0] == '$')
        return std::atof(label.c_str() + 1);
    // The conversion stops at the cent byte, so "25" with the sign gives 25 * 0.01 = 0.25. A lone
    // cent sign counts as no amount.
    if (label.size() > 1 && label.back() == kCent[0])
        return std::atof(label.c_str()) * 0.01;
    return 0.0;
}

CTouchKeypadDlg::CTouchKeypadDlg(QWidget* parent) : QWidget(parent) {
    setObjectName("CTouchKeypadDlg");
    struct Key {
        std::string label;
        ColorRef colour;
    };
    const ColorRef grey = rgbColor(112, 112, 112), orange = rgbColor(250, 170, 55),
                   silver = rgbColor(192, 192, 192);
    // The order matters, because the loop below picks keys by index: digits 0 to 9, then 00,
    // point, AC, DEL and Ent at 10 to 14, percent keys at 15 to 18, money keys from 19 on.
    std::vector<Key> keys;
    for (int d = 0; d <= 9; ++d)
        keys.push_back({std::to_string(d), grey});
    keys.push_back({"00", grey});
    keys.push_back({".", grey});
    for (const char* k : {"AC", "DEL", "Ent"})
        keys.push_back({k, orange});
    for (const char* k : {"5%", "10%", "15%", "20%"})
        keys.push_back({k, silver});
    for (const char* k : {"5", "10", "25"})
        keys.push_back({std::string(k) + kCent, silver});
    for (const char* k : {"$1", "$2", "$5", "$10", "$20", "$50", "$100"})
        keys.push_back({k, silver});
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto* key = new CQOR_Static(keys[i].label, this);
        key->setAlignment(Qt::AlignCenter);
        key->SetBackColor(keys[i].colour);
        key->SetTextColor(rgbColor(255, 255, 255));
        key->setCursor(Qt::PointingHandCursor);
        // The callback captures its own copy of the label, as the local list of keys is gone when
        // a click comes.
        const std::string label = keys[i].label;
        key->SetClickCallback([this, label] { press(label); }, CQOR_Static::CallbackClick);
        // The digits and the money keys also take a double click as a second press.
        if (i <= 9 || i >= 19)
            key->SetDoubleClickClicks(1);
        key->hide();
        keys_.push_back(key);
        labels_.push_back(label);
    }
}

CQOR_Static* CTouchKeypadDlg::key(const std::string& label) const {
    for (std::size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i] == label)
            return keys_[i];
    return nullptr;
}

void CTouchKeypadDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutKeys();
}

// Hides all keys first, so a row that has been switched off does not linger from an earlier
// layout. Changing the row switches alone moves nothing; this has to run afterwards.
void CTouchKeypadDlg::LayoutKeys() {
    for (CQOR_Static* k : keys_)
        k->hide();
    const int rows = 4 + (percentRow_ ? 1 : 0) + (moneyRows_ ? 2 : 0);
    const int rowHeight = height() / rows + 1;
    int y = 0;
    auto place = [&](const std::vector<std::string>& labels, int columns, int span = 1) {
        const int w = width() / columns;
        for (std::size_t c = 0; c < labels.size(); ++c)
            if (CQOR_Static* k = key(labels[c])) {
                const int h = labels[c] == "Ent" ? rowHeight * span : rowHeight;
                k->setGeometry(static_cast<int>(c) * w, y, w - 1, h - 1);
                k->show();
            }
        y += rowHeight;
    };
    if (percentRow_)
        place({"5%", "10%", "15%", "20%"}, 4);
    if (moneyRows_) {
        place({"$5", "$10", "$20", "$50", "$100"}, 5);
        place({std::string("5") + kCent, std::string("10") + kCent, std::string("25") + kCent, "$1", "$2"}, 5);
    }
    place({"1", "2", "3", "AC"}, 4);
    place({"4", "5", "6", "DEL"}, 4);
    // Ent gets twice the row height and reaches down into the last row, which therefore has just
    // three keys and leaves its fourth place free.
    place({"7", "8", "9", "Ent"}, 4, 2);
    place({"0", "00", "."}, 4);
}

void CTouchKeypadDlg::press(const std::string& fullLabel) {
    if (!target_)
        return;
    const std::string label = fullLabel.substr(0, 10);
    if (label == "AC") {
        target_->clear();
        return;
    }
    if (label == "DEL") {
        postKey(this, Qt::Key_Backspace);
        return;
    }
    if (label == "Ent") {
        postKey(this, Qt::Key_Return);
        return;
    }
    if (label.back() == '%') {
        target_->setText(ui_fromAnsi(label.substr(0, label.size() - 1)));
        // The event is queued, so the line already holds the bare number, 15 for "15%", when
        // Return is handled.
        postKey(this, Qt::Key_Return);
    } else if (label[0] == '$' || label.back() == kCent[0]) {
        // The first amount replaces what the line held and later ones add to it: with 12.00
        // preset, $5 gives 5.00, and 25 cents after that gives 5.25. A digit pressed first also
        // ends the fresh state, while AC, DEL and Ent return earlier and leave it alone.
        const double base = fresh_ ? 0.0 : num_parse(ui_toAnsi(target_->text()));
        char text[64];
        std::snprintf(text, sizeof text, "%s", num_fixed(num_roundCents(base + keypad_amount(label)), 2).c_str());
        target_->setText(text);
    } else {
        target_->insert(ui_fromAnsi(label));
    }
    fresh_ = false;
}
