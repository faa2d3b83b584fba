#pragma once
// The column header of the list, painted in the theme's header colours while the themes are
// loaded: a gradient (or one colour) behind titles drawn in black, or in white on a dark top
// colour.

#include "themecolors.h"

#include <QFont>
#include <QHeaderView>
#include <optional>

class CReportHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CReportHeaderCtrl(QWidget* parent = nullptr);

    // None: the header's own font.
    void setHeaderFont(const QFont& font) { font_ = font; }
    // kNoColor: the theme's two colours; otherwise both backgrounds take this one.
    void setOverrideColor(ColorRef colour) { override_ = colour; }
    ColorRef overrideColor() const { return override_; }

    // The colours the next paint uses, as it works them out.
    ColorRef textColor() const;
    ColorRef topColor() const;
    ColorRef bottomColor() const;
    // 0.299 R + 0.587 G + 0.114 B.
    static double luminance(ColorRef colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QFont> font_;
    ColorRef override_ = kNoColor;
};
