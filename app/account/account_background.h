#pragma once

#include <QWidget>

#include <functional>

namespace qm {

// The background of the sign-in, registration and deletion views: a diagonal gradient of
// three colours (a dark set in the dark theme, a light one otherwise), tinted red for the
// deletion view, with the child inside the safe area.
class AccountBackground : public QWidget {
    Q_OBJECT
public:
    enum class Tint { brand, danger };

    AccountBackground(QWidget* child, Tint tint, QWidget* parent = nullptr);

    // The page's back button at 16, 16 from the top left, over the child.
    void addBackButton(std::function<void()> onPressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Tint m_tint;
};

}  // namespace qm
