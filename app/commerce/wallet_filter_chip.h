#pragma once

#include <QAbstractButton>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// A chip of the wallet's income/expense filter: tinted with its selected colours when
// selected, on the surface with a faint outline otherwise; changes fade over 200 ms.
class WalletFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    struct SelectedColors {
        QColor background;
        QColor text;
    };

    WalletFilterChip(QString label, bool selected, std::function<void()> onTap, SelectedColors colors,
                     QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    SelectedColors m_selectedColors;
    ui::AnimationController* m_selection;
};

}  // namespace qm
