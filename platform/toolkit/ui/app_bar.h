#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace qm::ui {

// A top bar: an optional leading view, the title (centred when the style says so) and actions.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setLeading(QWidget* leading);
    void addAction(QWidget* action);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
    void layoutTitle();

    QLabel* m_title;
    QWidget* m_leading = nullptr;
    QList<QWidget*> m_actions;
};

}  // namespace qm::ui
