#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace qm::ui { class AssetImage; }

namespace qm {

// The actions at the trailing end of a tab's header, always in this order and spacing: the
// notice bell, then the refresh button.
struct HeaderActions {
    QWidget* bell = nullptr;
    QString refreshKey{};
    QString refreshTooltip{};
    std::function<void()> onRefresh{};  // none: no refresh button
};

// The page header banner: the logo, the title when not empty, then the header actions.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    explicit BrandHeader(const QString& title, HeaderActions actions = {}, QWidget* parent = nullptr);

    static constexpr char kLogoAsset[] = "assets/logo.png";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The spacing and the logo's box, from the metrics.
    void fitToMetrics();

    QHBoxLayout* m_row;
    ui::AssetImage* m_logo;
    QLabel* m_title = nullptr;
};

}  // namespace qm
