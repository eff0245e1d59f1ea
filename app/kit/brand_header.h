#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace qm {

// The page header banner: the logo, the title when not empty, then the trailing views.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    BrandHeader(const QString& title, const QList<QWidget*>& trailing = {}, QWidget* parent = nullptr);

    static constexpr char kLogoAsset[] = "assets/logo.png";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
};

}  // namespace qm
