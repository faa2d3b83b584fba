#pragma once
// The order in which Tab walks a window's named controls, each with the form label it stands
// under: what a clerk meets in a dialog that two programs lay out differently.

#include <QFormLayout>
#include <QLabel>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

using TabRows = std::vector<std::pair<std::string, std::string>>;

// (object name, label of its form row or "") of the controls Tab reaches, hidden ones left out.
inline TabRows test_tabRows(QWidget* window) {
    const auto labelOf = [window](QWidget* control) -> std::string {
        for (QFormLayout* form : window->findChildren<QFormLayout*>())
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
                if (text && field &&
                    (field->widget() == control ||
                     (field->layout() && field->layout()->indexOf(control) >= 0)))
                    return text->text().toStdString();
            }
        return "";
    };
    TabRows rows;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (!w->isHidden() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            rows.emplace_back(w->objectName().toStdString(), labelOf(w));
    return rows;
}
