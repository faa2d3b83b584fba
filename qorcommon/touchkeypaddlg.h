#pragma once
// The touch keypad under a question box's inputs: digits, clear and delete keys, percent keys
// and money keys that add amounts to the answer.

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class CQOR_Static;
class QLineEdit;

// What a money key adds: dollars for "$n", cents times 0.01 for "n" and the cent sign; 0 for
// any other label.
double keypad_amount(const std::string& label);

class CTouchKeypadDlg : public QWidget {
    Q_OBJECT
public:
    explicit CTouchKeypadDlg(QWidget* parent);

    void SetTarget(QLineEdit* target) { target_ = target; }
    void SetPercentRow(bool on) { percentRow_ = on; }
    void SetMoneyRows(bool on) { moneyRows_ = on; }
    void LayoutKeys();
    // A key by its label (Windows code page); null when there is none.
    CQOR_Static* key(const std::string& label) const;
    void press(const std::string& label);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLineEdit> target_;
    std::vector<CQOR_Static*> keys_;
    std::vector<std::string> labels_;
    bool percentRow_ = false;
    bool moneyRows_ = false;
    bool fresh_ = true;
};
