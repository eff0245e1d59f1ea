#pragma once

#include "app/kit/qr_code.h"
#include "app/kit/tappable.h"
#include "common/clock.h"

#include <QImage>

#include <functional>
#include <optional>

namespace qm {

// What the poster prints.
struct PosterTexts {
    QString appName;
    QString codeLabel;      // "Referral Code:"
    QString code;           // as shown, blanks and "..." included
    QString bonusLine;      // "Using Code for Extra 7 Days Free", in the language's own order
    QString days;           // the whole bonus days as the line writes them, set apart in it
};

// The bonus line cut around the first place it writes `days`; all of it stays in `before` when it
// does not write them (an Arabic one or two days is spelt out).
struct BonusLineParts {
    QString before;
    QString days;
    QString after;
    bool operator==(const BonusLineParts&) const = default;
};
BonusLineParts splitBonusLine(const QString& line, const QString& days);

// The painter view of the poster's white panel, everything proportional to its width.
class PosterPanel {
public:
    PosterPanel(PosterTexts texts, const QString& link);

    void setLogo(const QImage& logo) { m_logo = logo; }
    const QString& link() const { return m_link; }
    double heightFor(double width) const;
    void paint(QPainter& painter, double width) const;

    static const QColor kBrandGreen;

private:
    PosterTexts m_texts;
    QString m_link;
    QrCodeView m_qr;
    QImage m_logo;
};

// The poster on screen: the panel inside a rounded green frame with a soft shadow. A long
// press anywhere on it asks to save it.
class ReferralPoster : public Tappable {
    Q_OBJECT
public:
    ReferralPoster(PosterTexts texts, const QString& link, std::function<void()> onLongPress, QWidget* parent = nullptr);

    const PosterPanel& panel() const { return m_panel; }
    void setLogo(const QImage& logo);

    // The panel alone at `pixelRatio` pixels per logical pixel, as PNG bytes; empty when it
    // has no size.
    QByteArray capturePng(double pixelRatio) const;
    // What a saved or shared poster is drawn at: the screen's pixel ratio, never below 2, so
    // the picture stays sharp on a phone or a print even from a low-density screen.
    double capturePixelRatio() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr double kFrameInset = 6;
    static constexpr double kMinCaptureRatio = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> loadLogo();
    double panelWidth() const { return width() - 2 * kFrameInset; }

    PosterPanel m_panel;
};

}  // namespace qm
