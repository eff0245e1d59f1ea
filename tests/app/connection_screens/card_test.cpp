/*
 * Builds the connection card on its own and checks what a user would see or trigger: the pulse,
 * the press area, the ring's colours, the pose picture with its fallback badge, and the line
 * breaks of the pill text. The fixture sets up clock, pictures, theme and metrics before a card
 * exists; make() then shows a card, and setInputs() moves it between states. Two kinds of time are
 * in play: pictures decode in real time on a worker thread, while animations follow the virtual
 * clock. settle() therefore moves both.
 */
#include "app/connection/screens/connection_card.h"
#include "app/connection/screens/connection_scene.h"
#include "app/connection/screens/connection_sizes.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "common/clock.h"
#include "platform/toolkit/ui/media_data.h"
#include "support/render.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

using State = QuillmoorConnectionVisualState;

// A card alone in a 400 x 400 box on a virtual clock, its pictures read from the repository.
class CardTest : public testing::Test {
protected:
    // These settings are shared by the whole process, so they are put in place before a card is
    // built. The theme is set without animation, or early pixel checks could meet a blend of two
    // themes.
    void SetUp() override {
        Clock::setInstance(&clock);
        qputenv("QM_ASSET_DIR", QM_TEST_SOURCE_DIR);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{400, 900, 1});
    }
    void TearDown() override {
        // The card goes first, while the clock its animations run on is still installed.
        card.reset();
        qunsetenv("QM_ASSET_DIR");
        Clock::setInstance(nullptr);
    }

    // Replaces the card of an earlier call, so a reference from that call is dead afterwards.
    ConnectionCard& make(ConnectionCardInputs inputs) {
        card = std::make_unique<ConnectionCard>(std::move(inputs));
        ui::MediaData media;
        media.size = QSizeF(400, 900);
        // Set before the card is shown, so its first layout already sees the same 400 x 900 as the
        // metrics in SetUp.
        ui::overrideMediaData(card.get(), media);
        card->resize(400, 400);
        card->show();
        settle();
        return *card;
    }

    // Lets decodes land and animations run to their end.
    void settle(int steps = 40) {
        // The default 40 steps give 800 ms of virtual time for the animations and about 80 ms of
        // real time for the decodes. Advancing the clock alone would leave the worker thread no
        // time to deliver.
        for (int i = 0; i < steps; ++i) {
            QTest::qWait(2);
            clock.advance(Millis(20));
        }
        // Handles what the last advance has posted.
        QCoreApplication::processEvents();
    }

    static ConnectionCardInputs inputs(const char* status, bool busy, std::function<void()> press = {}) {
        ConnectionCardInputs in;
        in.status = tunnelStatusFromText(QString::fromLatin1(status));
        in.busy = busy;
        // Enabled follows from the other two arguments, so a busy card drops its action even if
        // one is passed. It has to be worked out before press is moved from below.
        in.enabled = !busy && press != nullptr;
        in.label = QString::fromLatin1(status);
        in.actionLine = QStringLiteral("Action");
        if (in.enabled) in.onPressed = std::move(press);
        return in;
    }

    VirtualClock clock;
    // Declared after the clock, so it is destroyed before it.
    std::unique_ptr<ConnectionCard> card;
};

struct PulseCase {
    const char* name;
    const char* status;
    bool busy;
    bool pulsing;
};

// PressHandled is the case to keep in mind: the status still says STOPPED, but busy alone makes
// the card pulse, which covers the gap between the press and the first status change.
const PulseCase kPulses[] = {
    {"Disconnected", "STOPPED", false, false}, {"PressHandled", "STOPPED", true, true},
    {"Starting", "STARTING", false, true},     {"Connected", "STARTED", false, false},
    {"Stopping", "STOPPING", false, true},     {"UnknownIdle", "UNKNOWN", false, false},
};

class CardPulse : public CardTest, public testing::WithParamInterface<PulseCase> {};

TEST_P(CardPulse, RunsExactlyWhileConnectingOrDisconnecting) {
    // Each case starts from a card at rest, so a pulse seen later comes from the new inputs.
    auto& c = make(inputs("STARTED", false));
    EXPECT_FALSE(c.isPulsing());
    c.setInputs(inputs(GetParam().status, GetParam().busy));
    settle(5);
    EXPECT_EQ(c.isPulsing(), GetParam().pulsing);
    c.setInputs(inputs("STARTED", false));
    // No settle() before this check: the pulse has to stop within setInputs() itself.
    EXPECT_FALSE(c.isPulsing()) << "it stops when the state settles";
}

INSTANTIATE_TEST_SUITE_P(Table, CardPulse, testing::ValuesIn(kPulses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardTest, PressRunsTheActionOnlyInsideTheCircleAndOnlyWhileEnabled) {
    int presses = 0;
    auto& c = make(inputs("STOPPED", false, [&] { ++presses; }));
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.circleRect().center().toPoint());
    EXPECT_EQ(presses, 1);
    // This point lies within the 400 x 400 widget, so the click does reach the card and is turned
    // down by the circle test.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(presses, 1) << "a corner of the box is outside the circle";
    // The count stays at 1 from here on, which shows that the earlier action is not kept when new
    // inputs come without one.
    c.setInputs(inputs("STOPPED", true));
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.circleRect().center().toPoint());
    EXPECT_EQ(presses, 1) << "busy: no action";
    EXPECT_EQ(c.accessibleName(), QStringLiteral("STOPPED. Action"));
}

// Straight blend by channel: t = 0 gives a and t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Compares channel by channel, out of 255. The slack is needed because a sample point is rounded
// to a whole pixel.
bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The ring of gradient around the scene, sampled on the diagonal near the top left and the
// bottom right, where the gradient is close to its first and last colours.
TEST_F(CardTest, RingShowsTheGradientOfEachState) {
    auto& c = make(inputs("STOPPED", false));
    // At rest the circle breathes in at the pulse's low end.
    const double radius = c.circleRect().width() / 2 * pulseScale(0);
    // Samples 2.5 inside the edge, on the ring but clear of the smoothed pixels at its rim.
    const double r = radius - 2.5;
    const QPointF centre = c.circleRect().center();
    // The factor turns a distance along the 45 degree diagonal into equal x and y offsets.
    const QPoint topLeft = (centre + QPointF(-r, -r) * M_SQRT1_2).toPoint();
    const QPoint bottomRight = (centre + QPointF(r, r) * M_SQRT1_2).toPoint();
    // Where the diagonal gradient stands at those two points.
    const double t = (1 - M_SQRT1_2 * r / radius) / 2;

    for (const auto& [status, state] : {std::pair{"STOPPED", State::disconnected}, std::pair{"STARTED", State::connected}}) {
        // Without animation, so the ring does not hold a blend with the previous state's colours.
        c.setInputs(inputs(status, false), ui::Animate::No);
        settle();
        const QImage shot = test::render(c, QStringLiteral("card_") + QString::fromLatin1(status));
        const auto gradient = connectionStateLook(state).gradient;
        // The gradient has three colours with the middle one at 0.5, so position t on the whole is
        // 2t of the way from the first to the second. With radius 100, r is 97.5 and t about
        // 0.155, which makes the blend about 31% of the way.
        const QColor expectedStart = mix(gradient[0], gradient[1], 2 * t);
        // The mirrored point stands at 1 - t, which is 1 - 2t of the way from the second colour to
        // the third: about 69% in the same example.
        const QColor expectedEnd = mix(gradient[1], gradient[2], 1 - 2 * t);
        EXPECT_TRUE(near(shot.pixelColor(topLeft), expectedStart))
            << status << " top left " << shot.pixelColor(topLeft).name().toStdString() << " vs " << expectedStart.name().toStdString();
        EXPECT_TRUE(near(shot.pixelColor(bottomRight), expectedEnd))
            << status << " bottom right " << shot.pixelColor(bottomRight).name().toStdString() << " vs "
            << expectedEnd.name().toStdString();
    }
}

TEST_F(CardTest, SceneDecodesThePoseAtTheSteppedSideAndKeepsItUntilTheNextIsReady) {
    auto& c = make(inputs("STOPPED", false));
    ConnectionScene* scene = c.scene();
    // Poses decode on a worker thread: wait for the picture itself, however busy the machine.
    const auto shows = [&](State state) {
        // The clock advances with each poll so that virtual-time animation keeps moving while the
        // decode takes real time. The 30 s are just an upper bound; the wait ends as soon as the
        // state is shown.
        return QTest::qWaitFor([&] {
            clock.advance(Millis(20));
            return scene->shownState() == state;
        }, 30'000);
    };
    ASSERT_TRUE(shows(State::disconnected));
    const int area = std::max(scene->width() - 24, scene->height() - 37);
    // Rounds the side up to a multiple of 128 and caps it at 1254. A side of 300 gives 384; a side
    // of 1200 would give 1280 and is cut to 1254.
    const int stepped = std::min(1254, (area + 127) / 128 * 128);
    EXPECT_EQ(scene->decodedSize(), QSize(stepped, stepped));
    EXPECT_TRUE(scene->findChild<QWidget*>(QStringLiteral("connection-pose-disconnected")));

    c.setInputs(inputs("STARTED", false));
    // The widget of the new pose exists at once, before its picture is ready; the next line waits
    // for the picture.
    EXPECT_TRUE(scene->findChild<QWidget*>(QStringLiteral("connection-pose-connected")));
    EXPECT_TRUE(shows(State::connected));
    EXPECT_FALSE(scene->poseFailed());
}

TEST_F(CardTest, MissingPoseShowsTheBadgeAndTheBackdropRepaintsOnlyForTheTheme) {
    QTemporaryDir empty;
    // Set before make(), so the card finds no pictures in the folder from the start. TearDown
    // removes the variable again.
    qputenv("QM_ASSET_DIR", empty.path().toUtf8());
    auto& c = make(inputs("STARTED", false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.scene()->poseFailed(); }, 30'000));
    const QImage shot = test::render(c);
    EXPECT_FALSE(test::isBlank(shot));

    auto* backdrop = c.scene()->findChild<ConnectionSceneBackdrop*>(QStringLiteral("connection-shared-scene"));
    ASSERT_TRUE(backdrop);
    // Read after the first render, so the initial painting is not counted against the state
    // change.
    const int painted = backdrop->paintCount();
    c.setInputs(inputs("STOPPED", false));
    settle();
    // Forces a paint. Without it an unchanged count would prove nothing.
    test::render(c);
    EXPECT_EQ(backdrop->paintCount(), painted) << "a new state keeps the painted backdrop";
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::No);
    test::render(c);
    // Exactly one more: the theme makes the painted backdrop stale, and a single repaint has to be
    // enough.
    EXPECT_EQ(backdrop->paintCount(), painted + 1);
}

struct PillCase {
    const char* name;
    const char* text;
    double room;  // the pill's width, as a share of the text's own
    int lines;
    bool ellipsis;
};

// Widths are shares of the text's measured width, so the cases hold for whichever font the machine
// finds. "Not connected" at 0.8 does not fit on one line, yet each of its words does. The Tamil
// row has no space to break at, so it stays on one line and is shortened.
const PillCase kPills[] = {
    {"FitsOnOneLine", "Disconnected", 1.5, 1, false},
    {"WrapsBetweenWords", "Not connected", 0.8, 2, false},
    {"RestBeyondTheSecondLineEndsInAnEllipsis", "Tap here once more to connect again", 0.35, 2, true},
    // Tamil's "disconnected": one word wider than the pill.
    {"WordWiderThanThePillEndsInAnEllipsis", "\u0BA4\u0BC1\u0BA3\u0BCD\u0B9F\u0BBF\u0B95\u0BCD\u0B95\u0BAA\u0BCD\u0BAA\u0B9F\u0BCD\u0B9F\u0BA4\u0BC1", 0.7, 1, true},
};

class PillLines : public testing::TestWithParam<PillCase> {};

// Before, a word wider than the pill was drawn whole, centred, and cut at both of its sides.
TEST_P(PillLines, StayWithinThePill) {
    const PillCase& c = GetParam();
    QFont font = kitFont(18, QFont::ExtraBold);
    font.setFamilies({QStringLiteral("Noto Sans Tamil"), QStringLiteral("Noto Sans")});
    const QString text = QString::fromUtf8(c.text);
    const QFontMetricsF metrics(font);
    // Rounded down to a whole number, so the pill is never wider than the share asked for.
    const double width = std::floor(metrics.horizontalAdvance(text) * c.room);
    const QStringList lines = pillLines(text, font, width);
    // An assertion, because the last check reads the final line and needs the list not to be
    // empty.
    ASSERT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    // U+2026 is the single ellipsis character; three full stops would not pass.
    EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.ellipsis) << lines.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, PillLines, testing::ValuesIn(kPills),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
