/*
 * Exercises the services behind the widgets: opening addresses, decoding and caching pictures,
 * finding icons, sharing objects down the widget tree, and following lifecycle and brightness.
 * Much of what they touch belongs to the whole process, such as URL handlers, an environment
 * variable, singletons and the application palette, so the tests set it, check through the public
 * calls and put it back. Small pictures are written by the tests themselves, while the shipped
 * ones are decoded under a memory limit. Classes with Q_OBJECT are defined here, which is why the
 * moc output is included at the end.
 */
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/picture_cache.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/provider.h"
#include "platform/toolkit/ui/change_notifier.h"
#include "platform/toolkit/ui/platform_brightness.h"
#include "platform/toolkit/ui/url_launcher.h"
#include "ui_fixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace qm::ui::test {
namespace {

// The name becomes part of the test's name, so it has to be unique in its table and hold only
// letters, digits and underscores.
struct UrlCase {
    const char* name;
    const char* url;
    bool allowed;
};

class UrlLauncherTest : public testing::TestWithParam<UrlCase> {};

// Catches what reaches the desktop, so no browser starts during tests.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to stay a slot with this name and argument: QDesktopServices finds it by the string
    // "open" when it is called.
    void open(const QUrl& url) { opened.append(url); }
};

TEST_P(UrlLauncherTest, OnlyWebAndMailAddressesLeaveTheApp) {
    UrlSink sink;
    // Handlers are set per scheme, so the list names each scheme of the table, refused ones too. A
    // refused address that slips through then lands in the sink and fails the count below.
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "tel", "smb", "data"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");
    const QUrl url(QString::fromLatin1(GetParam().url));
    EXPECT_EQ(isLaunchableUrl(url), GetParam().allowed);
    EXPECT_EQ(UrlLauncher::launch(url), GetParam().allowed);
    // A return of false alone would not show that nothing was opened; the count does.
    EXPECT_EQ(sink.opened.size(), GetParam().allowed ? 1 : 0);
    // The registrations are process-wide and point at a sink on this stack. This list has to match
    // the one above, or a handler stays behind.
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "tel", "smb", "data"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// The scheme alone does not decide: noHost is https without a host and emptyMailto has no
// recipient, and both are refused. QUrl lowers the case of a scheme, so HTTPS reaches the handler
// set for https.
INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlLauncherTest,
    testing::Values(UrlCase{"https", "https://example.com/pay?id=1", true}, UrlCase{"http", "http://example.com", true},
                    UrlCase{"mailto", "mailto:help@example.com", true}, UrlCase{"upperCaseScheme", "HTTPS://example.com", true},
                    UrlCase{"file", "file:///etc/passwd", false}, UrlCase{"javascript", "javascript:alert(1)", false},
                    UrlCase{"ftp", "ftp://example.com/x", false}, UrlCase{"tel", "tel:+123", false},
                    UrlCase{"smb", "smb://host/share", false}, UrlCase{"data", "data:text/html,hi", false},
                    UrlCase{"noHost", "https:///path", false}, UrlCase{"relative", "/wallet", false},
                    UrlCase{"emptyMailto", "mailto:", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Asset images are read from a folder of the test's own.
class AssetImageTest : public testing::Test {
protected:
    AssetImageTest() {
        qputenv("QM_ASSET_DIR", dir.path().toUtf8());
        QImage wide(40, 20, QImage::Format_RGB32);
        wide.fill(Qt::red);
        wide.save(dir.filePath(QStringLiteral("wide.png")));
    }
    ~AssetImageTest() override {
        // The variable and the cache both outlive the fixture, and the next test uses the same
        // file names in a new folder.
        qunsetenv("QM_ASSET_DIR");
        ImageCache::instance().clear();
    }
    QTemporaryDir dir;
};

TEST_F(AssetImageTest, DecodesOffTheUiThreadAtTheRequestedSizeKeepingTheAspect) {
    // waitFor runs an event loop until the coroutine ends. The requested size is a box to fit
    // into: 40 x 20 into 20 x 20 is scaled by one half, giving 20 x 10.
    const QImage image = QCoro::waitFor(loadAssetImage(QStringLiteral("wide.png"), QSize(20, 20)));
    EXPECT_EQ(image.size(), QSize(20, 10));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    // A missing file ends in a null image, not in an exception.
    EXPECT_TRUE(QCoro::waitFor(loadAssetImage(QStringLiteral("missing.png"), QSize(20, 20))).isNull());
}

TEST_F(AssetImageTest, AFailedSourceShowsTheFallbackAndKeepsTheLastImage) {
    AssetImage view(QStringLiteral("wide.png"), QSize(40, 20));
    // The spy is connected after the constructor has been given its source, so this relies on the
    // signal coming later, from the event loop that wait() runs.
    QSignalSpy loaded(&view, &AssetImage::loaded);
    ASSERT_TRUE(loaded.wait(2000));
    auto* fallback = new QLabel(QStringLiteral("no image"));
    view.setFallback(fallback);
    EXPECT_TRUE(fallback->isHidden());
    view.setSource(QStringLiteral("missing.png"), QSize(40, 20));
    // The signal is emitted for a failed load as well; its first argument tells the two apart.
    ASSERT_TRUE(loaded.wait(2000));
    EXPECT_FALSE(loaded.last().first().toBool());
    EXPECT_TRUE(view.hasFailed());
    EXPECT_FALSE(fallback->isHidden());
    // The size is that of wide.png, so the failed load has not replaced the earlier image.
    EXPECT_EQ(view.image().size(), QSize(40, 20));
}

// The peak resident memory of this process, in MB, since the last resetPeakMemory().
double peakMemoryMb() {
    // Linux only. Where the file cannot be opened, both readings are 0 and so is the growth
    // computed from them.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // The line reads like "VmHWM:  204800 kB": cutting six characters drops the label, the first
    // word left is the number, and 204800 / 1024 gives 200 MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).simplified().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 here makes Linux lower the recorded peak to the present resident size. Without it,
    // an earlier, higher peak would hide the growth being measured.
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ShownWidthCase {
    const char* name;
    const char* asset;
    int width;  // shown width in device-independent pixels
    // Device pixels for each device-independent pixel.
    double ratio;
    // The expected size in device pixels, after the aspect has been kept.
    QSize decoded;
};

class ScaledWebpTest : public testing::TestWithParam<ShownWidthCase> {};

// The shipped pictures are 5016 x 6688 and 6688 x 3764: decoded whole and scaled afterwards,
// the whole picture (128 and 96 MB) is held, with the decoder's working buffers on top.
// Scaled while decoded, only the portrait's alpha plane is held whole (a byte a pixel, and
// as much again to decode it).
TEST_P(ScaledWebpTest, DecodesAtTheShownWidthWithoutHoldingTheWholePicture) {
    const ShownWidthCase& c = GetParam();
    // QM_SOURCE_DIR has to be set in the environment of the test run, as the shipped assets are
    // found through it.
    const QString path = qEnvironmentVariable("QM_SOURCE_DIR") + QStringLiteral("/assets/") + QLatin1String(c.asset);
    // Asks the reader for the size without reading the image, so the whole picture is not decoded
    // before the measurement.
    const QSize whole = QImageReader(path).size();
    // Four bytes a pixel: 5016 x 6688 x 4 / 1048576 is 128 MB, which puts the limit below at about
    // 77 MB.
    const double wholeMb = double(whole.width()) * whole.height() * 4 / 1048576;
    // Rounded up, so that a fractional product never gives a picture narrower than the place it
    // fills.
    const int width = int(std::ceil(c.width * c.ratio));
    resetPeakMemory();
    const double before = peakMemoryMb();
    // The height of the box is so generous that the width decides: 802 wide allows 6416 rows, and
    // the portrait needs 1069. The expected heights drop the fraction, as in 1920 x 3764 / 6688 =
    // 1080.57, which gives 1080.
    const QImage image = decodeImageFile(path, QSize(width, width * 8));
    const double growth = peakMemoryMb() - before;
    EXPECT_EQ(image.size(), c.decoded);
    if (!kAddressSanitizer) {  // its allocator holds freed blocks back and pads every one
        EXPECT_LT(growth, wholeMb * 0.6) << "MB of peak memory, for a picture of " << wholeMb << " MB decoded whole";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, ScaledWebpTest,
    testing::Values(ShownWidthCase{"heroAtRatio2", "loading-portrait.webp", 401, 2, QSize(802, 1069)},
                    ShownWidthCase{"heroAtRatio1", "loading-portrait.webp", 456, 1, QSize(456, 608)},
                    ShownWidthCase{"sceneAtRatio1_5", "loading-scene.webp", 1280, 1.5, QSize(1920, 1080)}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours and transparency come through the scaled WebP decoder in the image's own byte
// order; swapped channels would turn the red half blue.
TEST_F(AssetImageTest, ScaledWebpKeepsColoursAndTransparency) {
    QImage picture(80, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) picture.setPixelColor(x, y, Qt::red);
        for (int x = 40; x < 80; ++x) picture.setPixelColor(x, y, Qt::blue);
    }
    QImageWriter writer(dir.filePath(QStringLiteral("halves.webp")), "webp");
    writer.setQuality(100);  // lossless
    ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    const QImage image = QCoro::waitFor(loadAssetImage(QStringLiteral("halves.webp"), QSize(40, 40)));
    ASSERT_EQ(image.size(), QSize(40, 20));
    // Scaling and colour conversion may shift a channel a little; a difference under 16 is
    // accepted, far less than a red and blue swap makes.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 && std::abs(a.blue() - b.blue()) < 16 &&
               std::abs(a.alpha() - b.alpha()) < 16;
    };
    // The result is half the size, so (5, 4) comes from about (10, 8) in the red quarter and (35,
    // 4) from (70, 8) in the blue one, both well away from the seams where colours mix.
    EXPECT_TRUE(near(image.pixelColor(5, 4), Qt::red)) << image.pixelColor(5, 4).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(image.pixelColor(35, 4), Qt::blue)) << image.pixelColor(35, 4).name(QColor::HexArgb).toStdString();
    // Comes from about (40, 34), in the transparent lower half.
    EXPECT_EQ(image.pixelColor(20, 17).alpha(), 0);
    EXPECT_EQ(QCoro::waitFor(loadAssetImage(QStringLiteral("halves.webp"), QSize(400, 400))).size(), QSize(80, 40))
        << "never decoded past its own size";
}

// A WebP with alpha decoded smaller than itself is kept on disk as decoded, and read from
// there while the picture's bytes stay the same.
class PictureCacheTest : public testing::Test {
protected:
    PictureCacheTest() { PictureCache::instance().setFolder(cacheDir.path()); }
    // The singleton outlives the fixture, while cacheDir is deleted with it, so the folder is
    // taken away first.
    ~PictureCacheTest() override { PictureCache::instance().setFolder({}); }

    // An 80 x 40 picture, its left half `left`, its lower half transparent.
    QString writePicture(QColor left) {
        QImage picture(80, 40, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x) picture.setPixelColor(x, y, x < 40 ? left : QColor(Qt::blue));
        // The same path on each call, so a second call changes the bytes of a picture already
        // known under that name.
        const QString path = dir.filePath(QStringLiteral("halves.webp"));
        QImageWriter writer(path, "webp");
        writer.setQuality(100);
        // EXPECT, because the ASSERT macros return without a value and compile only in void
        // functions such as paintCopy.
        EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
        return path;
    }
    QStringList copies() const { return QDir(cacheDir.path()).entryList(QDir::Files); }
    // Overwrites the one copy with one flat colour, so a read from the cache shows.
    void paintCopy(QColor colour) {
        ASSERT_EQ(copies().size(), 1);
        const QString copy = QDir(cacheDir.path()).filePath(copies().first());
        // Keeps the size of the copy, so that only its colour differs from what was decoded.
        QImage flat(QImageReader(copy).size(), QImage::Format_ARGB32_Premultiplied);
        flat.fill(colour);
        // The format is named, so the choice does not hang on the suffix of the copy's file name.
        ASSERT_TRUE(flat.save(copy, "PNG"));
    }

    QTemporaryDir dir;
    QTemporaryDir cacheDir;
};

TEST_F(PictureCacheTest, ReadsTheDecodedCopyUntilThePictureChanges) {
    const QString path = writePicture(Qt::red);
    const QImage first = decodeImageFile(path, QSize(40, 40));
    ASSERT_EQ(first.size(), QSize(40, 20));
    paintCopy(Qt::green);
    // This pixel lies in the blue half of the picture, so green can only have come from the
    // painted copy.
    EXPECT_EQ(decodeImageFile(path, QSize(40, 40)).pixelColor(30, 4), QColor(Qt::green)) << "read from the copy";

    EXPECT_EQ(decodeImageFile(path, QSize(20, 20)).size(), QSize(20, 10));
    EXPECT_EQ(copies().size(), 1) << "a new size replaces the old copy";

    // The size asked for next equals that of the present copy, so only the changed bytes can cause
    // a new decoding.
    writePicture(Qt::yellow);
    const QImage changed = decodeImageFile(path, QSize(20, 20));
    // At a quarter of the size, (2, 2) comes from about (8, 8) in the left half. Yellow is high in
    // green and red, while the old red had no green.
    EXPECT_GT(changed.pixelColor(2, 2).green(), 200) << "a changed picture is decoded again";
    EXPECT_GT(changed.pixelColor(2, 2).red(), 200);
    EXPECT_EQ(copies().size(), 1);
}

TEST_F(PictureCacheTest, ABrokenCopyIsDecodedAgainAndAPictureShownWholeIsNotKept) {
    const QString path = writePicture(Qt::red);
    decodeImageFile(path, QSize(40, 40));
    ASSERT_EQ(copies().size(), 1);
    QFile copy(QDir(cacheDir.path()).filePath(copies().first()));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The copy still exists under its name but no longer decodes; the red pixel below shows that
    // the source is read in its place.
    copy.write("not a picture");
    copy.close();
    EXPECT_EQ(decodeImageFile(path, QSize(40, 40)).pixelColor(5, 4), QColor(Qt::red));

    // Clears out the earlier copy, so that a file found afterwards would have come from the
    // decoding at full size.
    QDir(cacheDir.path()).removeRecursively();
    EXPECT_EQ(decodeImageFile(path, QSize()).size(), QSize(80, 40));
    EXPECT_TRUE(copies().isEmpty()) << "decoded at its own size, the picture is cheap to decode again";
}

TEST(IconTest, FindsGlyphsByNameInTheirStylesOnly) {
    EXPECT_EQ(Icon::material(u"check_circle").codePoint, 0xE86Cu);
    // An unknown name gives a null icon, not a substitute glyph.
    EXPECT_TRUE(Icon::material(u"no_such_icon").isNull());
    EXPECT_EQ(Icon::fontAwesome(IconFamily::faSolid, u"right-to-bracket").codePoint, 0xF2F6u);
    EXPECT_EQ(Icon::fontAwesome(IconFamily::faBrands, u"github").codePoint, 0xF09Bu);
    EXPECT_TRUE(Icon::fontAwesome(IconFamily::faRegular, u"github").isNull()) << "brands glyphs have no regular style";
    EXPECT_EQ(Icon::fontAwesome(IconFamily::faRegular, u"user").codePoint, 0xF007u);
}

// State and OtherState are siblings, so neither satisfies a search for the other, while a search
// for their base can match both.
class State : public ChangeNotifier {
    Q_OBJECT
};
class OtherState : public ChangeNotifier {
    Q_OBJECT
};

TEST(ProviderTest, FindsTheNearestProvidedObjectAboveAndMakesItOnFirstUse) {
    QWidget top;
    QWidget middle(&top);
    // Declared after its parents and so destroyed before them; a parent destroyed first would try
    // to delete a child that lives on the stack.
    QWidget leaf(&middle);
    int made = 0;
    provide<State>(&top, [&] { ++made; return new State; });
    provide<OtherState>(&middle, [] { return new OtherState; });
    // provide() only keeps the factory; the first search runs it, and the second one gets the same
    // object back.
    EXPECT_EQ(made, 0);
    State* found = findProvided<State>(&leaf);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(findProvided<State>(&middle), found);
    EXPECT_EQ(made, 1);
    EXPECT_NE(findProvided<OtherState>(&leaf), nullptr);
    EXPECT_EQ(findProvided<OtherState>(&middle), nullptr) << "the walk starts at the parent";
    EXPECT_EQ(findProvided<State>(&top), nullptr);
    // From the leaf, middle comes before top, so the base type resolves to OtherState although
    // State is provided higher up.
    EXPECT_EQ(findProvided<ChangeNotifier>(&leaf), findProvided<OtherState>(&leaf)) << "a base type finds the nearest";
}

struct Recorder : LifecycleObserver {
    std::vector<LifecycleState> seen;
    void lifecycleStateChanged(LifecycleState s) override { seen.push_back(s); }
};

TEST(AppLifecycleTest, ObserversHearChangesUntilTheyLeave) {
    Recorder r;
    ASSERT_TRUE(addLifecycleObserver(&r));
    auto* lifecycle = AppLifecycle::instance();
    const LifecycleState before = lifecycle->state();
    lifecycle->setState(LifecycleState::paused);
    // Sets the state it already has, which must not be reported: paused appears once in the
    // expected list.
    lifecycle->setState(LifecycleState::paused);
    lifecycle->setState(LifecycleState::resumed);
    // The recorder lives on this stack, so it has to be removed before the function ends.
    removeLifecycleObserver(&r);
    lifecycle->setState(LifecycleState::hidden);
    // The lifecycle object is shared by the process and goes back to the state it was found in.
    lifecycle->setState(before);
    EXPECT_EQ(r.seen, (std::vector{LifecycleState::paused, LifecycleState::resumed}));
}

TEST(ThemeModeTest, SystemFollowsTheDesktopAndExplicitModesDoNot) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    EXPECT_EQ(brightnessOfPalette(dark), Brightness::dark);
    EXPECT_EQ(brightnessOfPalette(light), Brightness::light);
    // The second argument is the desktop's brightness; it counts for the system mode only.
    EXPECT_EQ(resolveBrightness(ThemeMode::system, Brightness::dark), Brightness::dark);
    EXPECT_EQ(resolveBrightness(ThemeMode::light, Brightness::dark), Brightness::light);
    EXPECT_EQ(resolveBrightness(ThemeMode::dark, Brightness::light), Brightness::dark);
}

TEST(ThemeModeTest, APaletteChangeOfTheDesktopIsFollowedLive) {
    auto& watcher = PlatformBrightness::instance();
    const QPalette original = QGuiApplication::palette();
    std::vector<Brightness> heard;
    auto conn = QObject::connect(&watcher, &PlatformBrightness::changed, [&](Brightness b) { heard.push_back(b); });
    QPalette flipped = original;
    // Picks the opposite of the present brightness, so that setting it and then restoring the
    // original crosses the boundary twice, whichever the desktop started with.
    flipped.setColor(QPalette::Window, watcher.brightness() == Brightness::light ? QColor(0x10, 0x10, 0x10) : QColor(Qt::white));
    QGuiApplication::setPalette(flipped);
    QGuiApplication::setPalette(original);
    // The lambda refers to a local vector and the connection has no receiver to end it, so it must
    // be cut before the vector goes.
    QObject::disconnect(conn);
    // No event loop runs in between, so the changes have to be reported from within setPalette.
    // ASSERT guards the two indexed reads that follow.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0], heard[1]);
}

}  // namespace
}  // namespace qm::ui::test

#include "services_test.moc"
