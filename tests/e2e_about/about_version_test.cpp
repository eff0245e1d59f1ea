/*
 * Follows one version string from the bundle on disk to the label a person reads. The test opens
 * the window in its own process and compares the bundle's version with the application's, then
 * checks the About text. The clicks keep the order in which the views appear, as each needs the
 * one before.
 */
#include "platform/foundation/bundle.h"
#include "support/render.h"
#include "tests/e2e/host_window_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace qm::test {
namespace {

class AboutVersionTest : public HostWindowFixture {};

TEST_F(AboutVersionTest, TheAboutCardShowsTheBundlesVersion) {
    const auto bundle = foundation::Bundle::at(QStringLiteral(QM_DIRECT_BUNDLE));
    ASSERT_TRUE(bundle);
    const QString version = bundle->infoValue(QStringLiteral("CFBundleShortVersionString")).toString();
    // The label check below spells out the same number, so a new bundle version means changing
    // both.
    ASSERT_EQ(version, QStringLiteral("1.0.0"));
    openWindow();
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), version.toStdString()) << "the package information App reads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().empty(); }, kRoadTimeoutMs)) << "no silent guest account";

    clickWhenShown(QStringLiteral("tab-button-2"));
    // The service's welcome notice pops up over the profile first.
    ASSERT_TRUE(waitShown(QStringLiteral("notice-popup-dialog")));
    clickWhenShown(QStringLiteral("notice-popup-close-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("notice-popup-dialog")); }, kRoadTimeoutMs));
    // On an entry 500 pixels wide, 0.2 clicks at x = 100 instead of the middle.
    clickWhenShown(QStringLiteral("profile-about-entry"), 0.2);
    ASSERT_TRUE(waitShown(QStringLiteral("profile-about-version")));
    auto* label = visible<QLabel>(QStringLiteral("profile-about-version"));
    EXPECT_EQ(label->text().toStdString(), "Version 1.0.0");
    QTest::qWait(500);  // the card opens before the window is kept for a look
    // Climbs to the nearest scroll area and asks for 120 pixels of room above and below the label
    // in the picture.
    for (QWidget* above = label; above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
            scroll->ensureWidgetVisible(label, 0, 120);
            break;
        }
    }
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_about_version.png"));
}

}  // namespace
}  // namespace qm::test
