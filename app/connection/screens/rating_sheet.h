#pragma once

#include <QCoroTask>
#include <QWidget>

#include <array>

class QLabel;

namespace qm {

class IconButton;
class LinearProgress;
class LoadingSpinner;

// Rates the connection's speed with one to five stars: it shows the rating given before, and
// a tap on a star sends that rating at once. A rating the service accepted closes the sheet.
class RatingSheet : public QWidget {
    Q_OBJECT
public:
    explicit RatingSheet(QWidget* parent = nullptr);

    int stars() const { return m_stars; }
    bool isSubmitting() const { return m_submitting; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> loadCurrentRating();
    QCoro::Task<> submitStars(int stars);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void closeSheet();

    int m_stars = 0;
    bool m_submitting = false;
    bool m_loading = true;
    bool m_loadStarted = false;
    IconButton* m_close;
    QLabel* m_title = nullptr;
    LoadingSpinner* m_spinner;
    QWidget* m_starRow;
    std::array<IconButton*, 5> m_starButtons{};
    LinearProgress* m_progress;
};

// Opens the rating sheet as a modal bottom sheet over `context`.
void showRatingSheet(QWidget* context);

}  // namespace qm
