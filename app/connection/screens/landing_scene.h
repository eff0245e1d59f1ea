#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class QLabel;

namespace qm {

class LandingStatusStrip;

// The covering background's decode width: what covers the page at the picture's
// 6688 x 3764 proportions, in device pixels, kept in 1..6688.
int landingSceneDecodeWidth(double width, double height, double devicePixelRatio);
// The hero picture's decode width: its shown width in device pixels, kept in 1..5016.
int landingHeroDecodeWidth(double heroWidth, double devicePixelRatio);

// Where the landing page puts its hero picture and its information panel.
struct LandingGeometry {
    bool wide = false;
    QRectF hero;
    QRectF panel;  // its width; the top is where it starts, or its centre line when wide
};

// Wide from a safe area of 720 x 440: the hero in the lower right, the panel on the left,
// vertically centred. Narrow: both centred in a column at most 520 wide.
LandingGeometry landingGeometry(QSizeF safeArea, double panelHeight);

// The landing page's body: the covering background, the hero picture and the information
// panel with the logo, the title, the subtitle, the status strip and the version.
class LandingScene : public QWidget {
    Q_OBJECT
public:
    LandingScene(const QString& title, const QString& subtitle, const QString& version, LandingStatusStrip* strip,
                 QWidget* parent = nullptr);

    void setVersion(const QString& version);
    // From the page's first frame on: its size is final by then, so each picture is decoded
    // once, and the decodes do not compete with that frame.
    void decodePictures();
    // Both pictures are decoded and on screen.
    bool picturesShown() const;
    bool isWide() const { return m_geometry.wide; }
    QWidget* panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Picture;

    Picture* m_background;
    Picture* m_hero;
    QWidget* m_panel;
    QLabel* m_title;
    QLabel* m_version;
    LandingGeometry m_geometry;
};

}  // namespace qm
