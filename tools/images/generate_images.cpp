// Draws the app's pictures in the product's colours and writes them under the given assets
// folder: the logo, the brand scene, the landing scene and portrait, and the four poses of
// the connection scene's bird. Run by hand after changing a drawing:
//
//   generate_images <repository>/assets
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// Paints the pictures with QPainter from shapes given in code; main() builds each image and hands
// it to save(), which picks the folder and file. The bird and its accents are laid out in a box
// 1000 units wide that the painter scales, the moor in fractions of the image's size, so both can
// be drawn at other pixel sizes. Paint order is depth: what is drawn later covers what came
// before. drawFeather() and drawBird() restore the painter they were given, while
// drawPoseAccents() and drawMoor() leave their pen and brush set.
const QColor kDeepBlue(0x0B3D91);
const QColor kBlue(0x1269E8);
const QColor kSky(0x55BDF6);
const QColor kPale(0xB8D9F7);
const QColor kGreen(0x34A853);
const QColor kMint(0x8FE0B0);
const QColor kAmber(0xFFC107);
const QColor kNight(0x062763);

// Works on a copy, so the shared constants stay opaque. `opacity` runs from 0 to 1 and replaces
// the colour's alpha instead of scaling it.
QColor alpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

enum class Pose { disconnected, connecting, connected, disconnecting };

// A quill feather pointing along +x from the origin: a leaf with a scalloped trailing edge.
QPainterPath featherPath(double length, double width) {
    // With y growing downwards, the negative control points make the smooth edge the upper one.
    // `width` is the distance of a control point, not the feather's real breadth: the curve itself
    // rises to only about 0.71 of it.
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(length * 0.25, -width, length * 0.75, -width * 0.9, length, 0);
    const int scallops = 4;
    // Runs from the tip back to the root. For a length of 300 the first scallop goes from x 300 to
    // 225 and ends at 0.09 of the width; the last one ends at the origin, where the path began.
    for (int i = scallops; i > 0; --i) {
        const double x0 = length * i / scallops;
        const double x1 = length * (i - 1) / scallops;
        path.quadTo((x0 + x1) / 2, width * 0.55, x1, width * 0.12 * (i - 1) / scallops);
    }
    path.closeSubpath();
    return path;
}

void drawFeather(QPainter& p, QPointF root, double angle, double length, double width, const QColor& from,
                 const QColor& to) {
    p.save();
    // Moving before turning makes the root the pivot. Positive angles turn clockwise on the
    // screen, so -52 points up and to the right.
    p.translate(root);
    p.rotate(angle);
    QLinearGradient fill(QPointF(0, 0), QPointF(length, 0));
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(featherPath(length, width));
    // The shaft's thickness follows the feather's width, and the line stops at 92% of the length
    // to stay inside the tip.
    p.setPen(QPen(alpha(Qt::white, 0.55), width * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(length * 0.05, -width * 0.05), QPointF(length * 0.92, -width * 0.1));
    p.restore();
}

// A wing: three feathers fanned around `angle`.
void drawWing(QPainter& p, QPointF shoulder, double angle, double scale, bool back) {
    const QColor root = back ? kBlue : kSky;
    const QColor tip = back ? kDeepBlue : kBlue;
    // Counts down so that the longest feather lies on top. At scale 1 the lengths are 230, 265 and
    // 300, at 14 degrees past `angle`, at `angle` and 14 degrees short of it.
    for (int i = 2; i >= 0; --i) {
        drawFeather(p, shoulder, angle + (i - 1) * 14, scale * (300 - i * 35), scale * (78 - i * 8), root, tip);
    }
}

// The bird of the connection scene in a 1000 x 1000 design box.
void drawBird(QPainter& p, Pose pose) {
    const double tilt = pose == Pose::connecting ? -8 : pose == Pose::connected ? -12 : pose == Pose::disconnecting ? 10 : 0;
    // Negative values raise the bird; the resting pose sinks by 40.
    const double lift = pose == Pose::connected ? -60 : pose == Pose::connecting ? -25 : pose == Pose::disconnecting ? -10 : 40;
    p.save();
    // Read together, the three calls turn the bird about (500, 520) and then shift it by `lift`:
    // that point lands on (500, 520 + lift) in every pose, whatever the tilt.
    p.translate(500, 520 + lift);
    p.rotate(tilt);
    p.translate(-500, -520);

    const QPointF shoulder(470, 470);
    // Angles of the middle feather: 150 points left and down for a folded wing, 215 left and up,
    // 262 almost straight up.
    double frontWing = 150, backWing = 165;
    if (pose == Pose::connecting) frontWing = 215, backWing = 232;
    if (pose == Pose::connected) frontWing = 262, backWing = 238;
    if (pose == Pose::disconnecting) frontWing = 178, backWing = 196;
    // Painted before the body, which hides where the wing joins it. The resting pose shows the
    // front wing alone.
    if (pose != Pose::disconnected) drawWing(p, shoulder + QPointF(20, -10), backWing, 1.0, true);

    // Tail of three long quills.
    for (int i = 0; i < 3; ++i) {
        // The quills fan out at 150, 162 and 174 degrees and shorten from 250 to 220 to 190.
        drawFeather(p, QPointF(360, 690), 150 + i * 12, 250 - i * 30, 44, kBlue, kDeepBlue);
    }

    // Body and belly.
    QLinearGradient body(QPointF(360, 330), QPointF(600, 800));
    body.setColorAt(0, kBlue);
    body.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.save();
    p.translate(480, 580);
    // Turns the body about its own centre. The belly is drawn under the same turn, so its offset
    // (55, 40) follows the tilted axes; the restore below puts the upright box back for the feet
    // and head.
    p.rotate(-18);
    p.drawEllipse(QPointF(0, 0), 170, 215);
    p.setBrush(alpha(kPale, 0.95));
    p.drawEllipse(QPointF(55, 40), 100, 150);
    p.restore();

    // Feet on the perch when resting.
    if (pose == Pose::disconnected) {
        p.setPen(QPen(kAmber, 12, Qt::SolidLine, Qt::RoundCap));
        // The feet end at y 815, just inside the branch, which starts at 810 and is painted over
        // them. Both move with the bird's lift, so they stay together.
        p.drawLine(QPointF(470, 770), QPointF(455, 815));
        p.drawLine(QPointF(540, 765), QPointF(545, 815));
        p.setPen(Qt::NoPen);
        QLinearGradient branch(QPointF(200, 820), QPointF(820, 840));
        // Fading to clear at both ends leaves the branch without a cut edge.
        branch.setColorAt(0, alpha(kDeepBlue, 0.0));
        branch.setColorAt(0.2, alpha(kDeepBlue, 0.85));
        branch.setColorAt(0.8, alpha(kDeepBlue, 0.85));
        branch.setColorAt(1, alpha(kDeepBlue, 0.0));
        p.setBrush(branch);
        p.drawRoundedRect(QRectF(180, 810, 660, 30), 15, 15);
    }

    // Head with a quill crest, the eye and the beak.
    drawFeather(p, QPointF(585, 255), 250, 150, 34, kSky, kBlue);
    drawFeather(p, QPointF(600, 258), 275, 120, 28, kSky, kBlue);
    QRadialGradient head(QPointF(580, 320), 150);
    head.setColorAt(0, kSky);
    head.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(head);
    // Reaches up to y 238 and so covers the roots of the crest feathers at 255 and 258; that is
    // why the crest is drawn first.
    p.drawEllipse(QPointF(605, 350), 118, 112);
    QPainterPath beak(QPointF(708, 335));
    beak.quadTo(790, 352, 808, 378);
    beak.quadTo(760, 388, 704, 385);
    beak.closeSubpath();
    p.setBrush(kAmber);
    p.drawPath(beak);
    if (pose == Pose::disconnected) {
        p.setPen(QPen(kNight, 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc() takes sixteenths of a degree, counterclockwise from three o'clock: 200 to 340
        // degrees is the lower curve of the ellipse, a closed eye.
        p.drawArc(QRectF(612, 318, 54, 40), 200 * 16, 140 * 16);
    } else {
        p.setBrush(Qt::white);
        // White, pupil and glint are stacked in this order; the pupil sits 8 units to the right,
        // towards the beak.
        p.drawEllipse(QPointF(642, 330), 30, 32);
        p.setBrush(kNight);
        p.drawEllipse(QPointF(650, 332), 16, 18);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(656, 325), 6, 6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(QColor(0xFF8A80), 0.55));
    p.drawEllipse(QPointF(625, 392), 22, 13);

    // Comes last so that the near wing lies over the body and head.
    drawWing(p, shoulder, frontWing, pose == Pose::disconnected ? 0.85 : 1.0, false);
    p.restore();
}

// Called before drawBird(), so the bird covers the accents where they meet. These stay in the
// untilted box and do not follow the bird's lift; the disconnected pose adds none.
void drawPoseAccents(QPainter& p, Pose pose) {
    p.setPen(Qt::NoPen);
    if (pose == Pose::connected) {
        QRadialGradient glow(QPointF(500, 520), 430);
        glow.setColorAt(0, alpha(kMint, 0.45));
        glow.setColorAt(0.7, alpha(kGreen, 0.12));
        // Clear exactly at the radius of 430 that the ellipse below uses, so the glow ends without
        // a rim.
        glow.setColorAt(1, alpha(kGreen, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(500, 520), 430, 430);
        // A small shield with a check, low on the right.
        QPainterPath shield(QPointF(800, 700));
        shield.lineTo(880, 728);
        shield.quadTo(880, 835, 800, 880);
        shield.quadTo(720, 835, 720, 728);
        shield.closeSubpath();
        p.setBrush(kGreen);
        p.drawPath(shield);
        p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(762, 788), QPointF(792, 818), QPointF(842, 762)}));
    }
    if (pose == Pose::connecting) {
        p.setBrush(alpha(kSky, 0.9));
        for (const QPointF& spark : {QPointF(190, 300), QPointF(820, 230), QPointF(860, 520), QPointF(150, 560)}) {
            QPainterPath star(spark + QPointF(0, -26));
            // Each side bends through the spark's centre as its control point, which pulls it
            // inwards and leaves a star of four points, 26 units from the centre each.
            star.quadTo(spark, spark + QPointF(26, 0));
            star.quadTo(spark, spark + QPointF(0, 26));
            star.quadTo(spark, spark + QPointF(-26, 0));
            star.quadTo(spark, spark + QPointF(0, -26));
            p.drawPath(star);
        }
        p.setPen(QPen(alpha(kSky, 0.7), 12, Qt::SolidLine, Qt::RoundCap));
        // Three strokes with a common left end at x 120, 130, 150 and 170 units long.
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(120, 700 + i * 45), QPointF(250 + i * 20, 700 + i * 45));
    }
    if (pose == Pose::disconnecting) {
        for (const auto& [at, angle] : {std::pair{QPointF(220, 780), 40.0}, std::pair{QPointF(790, 820), 120.0}}) {
            drawFeather(p, at, angle, 110, 26, alpha(kPale, 0.9), alpha(kSky, 0.9));
        }
        p.setPen(QPen(alpha(kDeepBlue, 0.35), 10, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(830 + i * 30, 180 + i * 40), QPointF(860 + i * 30, 260 + i * 40));
    }
}

QImage pose(Pose which, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the shapes only cover part of it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the design box onto the image: a side of 1254 gives 1.254 pixels per unit.
    p.scale(side / 1000.0, side / 1000.0);
    drawPoseAccents(p, which);
    drawBird(p, which);
    return image;
}

// Rolling moor under a pale sky; the composition leans to the right.
void drawMoor(QPainter& p, QSizeF size, bool withBirds) {
    const double w = size.width(), h = size.height();
    QLinearGradient sky(QPointF(0, 0), QPointF(0, h));
    sky.setColorAt(0, QColor(0x9FD5FA));
    sky.setColorAt(0.55, QColor(0xEAF6FF));
    sky.setColorAt(1, Qt::white);
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
    QRadialGradient sun(QPointF(w * 0.72, h * 0.28), std::min(w, h) * 0.55);
    sun.setColorAt(0, alpha(QColor(0xFFF3C4), 0.95));
    sun.setColorAt(0.25, alpha(QColor(0xFFF3C4), 0.45));
    sun.setColorAt(1, alpha(QColor(0xFFF3C4), 0));
    // Covers the whole picture without harm to the rest: beyond its radius the gradient goes on
    // with its last stop, which is clear.
    p.fillRect(QRectF(QPointF(0, 0), size), sun);

    // `base` and `amplitude` are fractions of the height, measured from the top. The weights 0.6
    // and 0.4 add up to 1, so the crest stays within `amplitude` of `base`: 0.58 and 0.09 keep it
    // between 0.49 and 0.67. `phase` shifts the waves so that the ridges differ.
    const auto ridge = [&](double base, double amplitude, double phase, const QColor& top, const QColor& bottom) {
        QPainterPath hill(QPointF(0, h));
        const int steps = 48;
        for (int i = 0; i <= steps; ++i) {
            const double x = w * i / steps;
            // The waves depend on the step, not on x, so a ridge keeps its shape at any image
            // width.
            const double y = h * (base - amplitude * (0.6 * std::sin(i * 0.21 + phase) + 0.4 * std::sin(i * 0.07 + 2 * phase)));
            hill.lineTo(x, y);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        // Starts at the highest point the crest can reach, so the whole hill lies within the
        // gradient.
        QLinearGradient fill(QPointF(0, h * (base - amplitude)), QPointF(0, h));
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(hill);
    };
    // Ridges go from far to near, each one lower and darker than the one before and covering its
    // foot.
    ridge(0.58, 0.09, 0.5, alpha(kPale, 0.9), alpha(kSky, 0.7));
    ridge(0.68, 0.07, 1.7, alpha(kSky, 0.85), alpha(kBlue, 0.75));
    // Mist between the ridges.
    QLinearGradient mist(QPointF(0, h * 0.6), QPointF(0, h * 0.8));
    // Clear at the top and bottom of its band, so no edge shows. It has to come after the second
    // ridge and before the third to lie between them.
    mist.setColorAt(0, alpha(Qt::white, 0));
    mist.setColorAt(0.5, alpha(Qt::white, 0.35));
    mist.setColorAt(1, alpha(Qt::white, 0));
    p.fillRect(QRectF(0, h * 0.6, w, h * 0.2), mist);
    ridge(0.8, 0.06, 3.1, kBlue, kDeepBlue);
    ridge(0.9, 0.04, 4.4, kDeepBlue, kNight);

    // Heather on the front slope.
    QRandomGenerator random(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        // The fixed seed gives the same scatter on every run, and at other sizes the same one
        // stretched. Adding, dropping or reordering a draw in this loop moves the specks that
        // follow.
        const double x = random.bounded(w);
        const double y = h * (0.88 + random.bounded(0.12));
        // Between 0.003 and 0.007 of the shorter side: 3 to 7 pixels for a picture of 1600 x 1000.
        const double r = std::min(w, h) * (0.003 + random.bounded(0.004));
        // Every third speck is mint, the others blue.
        p.setBrush(alpha(i % 3 ? QColor(0x8FB7F2) : kMint, 0.55));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    if (!withBirds) return;
    // The line grows with the picture, about 2.9 pixels at a width of 1600, but never gets thinner
    // than 2.
    p.setPen(QPen(alpha(kDeepBlue, 0.55), std::max(2.0, w * 0.0018), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& at : {QPointF(0.55, 0.2), QPointF(0.6, 0.16), QPointF(0.64, 0.22), QPointF(0.82, 0.14),
                              QPointF(0.86, 0.19)}) {
        const QPointF c(at.x() * w, at.y() * h);
        // Half the wingspan. The two arcs meet in the middle at `c`, each rising by half of this,
        // as a quadratic curve goes only halfway to its control point.
        const double s = w * 0.012;
        QPainterPath wings(c - QPointF(s, 0));
        wings.quadTo(c + QPointF(-s * 0.45, -s), c);
        wings.quadTo(c + QPointF(s * 0.45, -s), c + QPointF(s, 0));
        p.drawPath(wings);
    }
}

QImage brandScene() {
    // Needs no fill(): drawMoor() starts with an opaque sky over the whole image.
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMoor(p, image.size(), true);
    return image;
}

QImage loadingScene() {
    QImage image(6688, 3764, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMoor(p, image.size(), true);
    return image;
}

// The bird soaring above a rock, on a clear ground, for the landing page's lower right.
QImage loadingPortrait() {
    QImage image(5016, 6688, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit is 5.016 pixels here, which makes the picture 1000 units wide and about 1333 high;
    // the rock's base stands on that lower edge.
    const double unit = image.width() / 1000.0;
    p.scale(unit, unit);
    // A rock at the bottom.
    QPainterPath rock(QPointF(120, 1333));
    rock.cubicTo(180, 1120, 380, 1040, 520, 1060);
    rock.cubicTo(700, 1080, 860, 1180, 900, 1333);
    rock.closeSubpath();
    QLinearGradient stone(QPointF(0, 1050), QPointF(0, 1333));
    stone.setColorAt(0, kBlue);
    stone.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(stone);
    p.drawPath(rock);
    // Set after the rock, so it lowers only the glow, shield and bird, which are laid out for a
    // box 1000 high.
    p.translate(0, 220);
    drawPoseAccents(p, Pose::connected);
    drawBird(p, Pose::connected);
    return image;
}

QImage logo() {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(QPointF(0, 0), QPointF(512, 512));
    ground.setColorAt(0, kSky);
    ground.setColorAt(0.5, kBlue);
    ground.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    // The corners outside the rounding keep the transparent fill.
    p.drawRoundedRect(QRectF(0, 0, 512, 512), 112, 112);
    // A quill across the square, its shaft ending in a nib.
    drawFeather(p, QPointF(140, 390), -52, 330, 96, alpha(Qt::white, 0.95), alpha(kPale, 0.95));
    p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap));
    // Carries on the feather's axis from its root: the step of (-36, 46) runs opposite to its -52
    // degrees.
    p.drawLine(QPointF(140, 390), QPointF(104, 436));
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::white, 0.85));
    p.drawEllipse(QPointF(372, 150), 18, 18);
    return image;
}

// A negative `quality` leaves the writer's default. The file type follows from the path's suffix,
// so a format that Qt has no plugin for ends in the error below.
bool save(const QImage& image, const QString& path, int quality = -1) {
    // The result is not looked at here: a folder that could not be made shows as a failed write.
    QDir().mkpath(QFileInfo(path).path());
    QImageWriter writer(path);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing is shown: the drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable must be set before it. Qt also
    // takes its own options out of argc and argv here, which is why the count is checked
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_images <assets folder>\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    bool ok = save(logo(), assets + "/logo.png");
    // save() stands left of `&&` so that it runs even after an earlier failure; the other way
    // round, one bad file would skip the rest.
    ok = save(brandScene(), assets + "/brand-scene.png") && ok;
    const std::pair<Pose, const char*> poses[] = {{Pose::disconnected, "disconnected"},
                                                  {Pose::connecting, "connecting"},
                                                  {Pose::connected, "connected"},
                                                  {Pose::disconnecting, "disconnecting"}};
    for (const auto& [which, name] : poses) {
        // The name becomes part of the file name, as in pose_connected.png.
        ok = save(pose(which, 1254), assets + "/quillmoor/pose_" + name + ".png") && ok;
    }
    ok = save(loadingScene(), assets + "/loading-scene.webp", 80) && ok;
    ok = save(loadingPortrait(), assets + "/loading-portrait.webp", 80) && ok;
    // 1 means that at least one picture was not written, 2 above a wrong call.
    return ok ? 0 : 1;
}
