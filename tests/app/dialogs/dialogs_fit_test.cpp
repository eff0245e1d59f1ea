/*
 * Opens each dialog over a real window and measures whether its texts, parts and actions fit. The
 * parameters combine six dialogs, three languages and two window sizes into 36 tests. SetUp
 * prepares theme, metrics, language and overlay host on the root, and only then does the test body
 * build the dialog, which reads its context from that root. Geometry is read after settle has let
 * the layout come to rest, with rectangles mapped to the root so that widgets with different
 * parents can be compared.
 */
#include "app/account/confirm_dialog.h"
#include "app/commerce/guest_account_dialog.h"
#include "app/commerce/payment_sheet.h"
#include "app/community/notice_compose_dialog.h"
#include "app/community/notice_popup_dialog.h"
#include "app/connection/screens/wait_dialog.h"
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "support/render.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm {
namespace {

struct Window {
    const char* name;
    int width;
    int height;
};

constexpr Window kWindows[] = {{"smallest", 728, 450}, {"wide", 1440, 900}};

// The table holds functions rather than dialogs, because widgets can't be created before the
// QApplication exists and the table is filled during static initialisation. The context passed to
// make is the prepared root.
struct DialogCase {
    const char* name;
    std::function<DialogBody*(QWidget* context)> make;
};

// The title and the two paragraphs are long enough to need wrapping in a narrow dialog. All values
// are constants, so the layout gets the same input on each run.
Notice sampleNotice() {
    Notice notice;
    notice.id = QStringLiteral("n-1");
    notice.title = QStringLiteral("Scheduled maintenance in Frankfurt and Amsterdam");
    notice.content = QStringLiteral(
        "Servers in Frankfurt restart tonight at 02:00 UTC and those in Amsterdam an hour later. Connections move to "
        "the nearest zone on their own and come back when the work is done.\n\nNothing needs to be done on your side.");
    notice.created = 1'700'000'000'000;
    return notice;
}

const DialogCase kDialogs[] = {
    {"guest_account", [](QWidget* context) { return guestAccountDialog(context); }},
    {"notice_popup", [](QWidget* context) { return noticePopupDialog({sampleNotice()}, {}, 3, context); }},
    {"notice_compose", [](QWidget* context) { return (new NoticeComposeDialog(context))->body(); }},
    {"method_unavailable", [](QWidget* context) { return methodUnavailableDialog(context); }},
    {"confirm",
     [](QWidget* context) {
         // The catalogue is dereferenced unchecked, which relies on SetUp having asserted that the
         // scope has one.
         const AppLocalizations& t = *catalogueOf(context);
         return (new ConfirmDialog(QStringLiteral("logout"), ui::Icon::material(u"logout"),
                                   {t.logout(), t.guestDataWarning(), t.cancel(), t.logout()}))
             ->body();
     }},
    {"wait", [](QWidget* context) { return waitDialog(context); }},
};

using Param = std::tuple<DialogCase, const char*, Window>;

// Each dialog as the app opens it: over the root of a window, in the window's language.
class DialogsFitTest : public testing::TestWithParam<Param> {
protected:
    // Sizes and language must be in place before a dialog is made, since make runs against this
    // root. A failed assertion in here keeps the test body from running.
    void SetUp() override {
        // Without animation the colours are final at once, and no blend runs while the dialog is
        // measured.
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        const auto& [dialog, language, window] = GetParam();
        ui::MediaData media;
        media.size = QSizeF(window.width, window.height);
        // The media data and the responsive metrics get the same size as the later resize, so that
        // scaled sizes and the real window agree.
        ui::overrideMediaData(root.get(), media);
        updateResponsiveMetrics(MetricsMedia{double(window.width), double(window.height), 1});
        scope = new LocalizationScope(root.get());
        scope->setLocale(AppLocale(QString::fromLatin1(language)));
        ASSERT_TRUE(scope->catalogue());
        ui::OverlayHost::install(root.get());
        root->resize(window.width, window.height);
        root->show();
    }
    // Destroys the window, with the child widgets it owns, while the rest of the fixture still
    // exists.
    void TearDown() override { root.reset(); }

    // Processes events in six rounds with a 40 ms wait after each, at least 240 ms in all, because
    // layout passes can post further events and timers need time to fire.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            QTest::qWait(40);
        }
    }

    // The widget must be a descendant of root, as mapTo requires.
    QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(root.get(), QPoint()), widget->size()); }

    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    LocalizationScope* scope = nullptr;
};

// The guest dialog once cut its text at the top and bottom, and the notice pop-up squeezed
// its notice into a box 40 high in a small window.
TEST_P(DialogsFitTest, EveryTextIsWholeAndTheActionsAreInView) {
    const auto& [dialog, language, window] = GetParam();
    DialogBody* body = dialog.make(root.get());
    // The QPointer turns null if the overlay is deleted, so it does not dangle while events are
    // processed.
    QPointer<ui::ModalDialog> overlay = ui::ModalDialog::open(root.get(), body);
    ASSERT_TRUE(overlay);
    settle();

    const QRect panel = inWindow(body);
    EXPECT_TRUE(root->rect().contains(panel)) << "a dialog " << panel.height() << " high";
    // Icon, title, header action, body and actions each have their own place.
    const QList<QWidget*> parts = body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Starting j after i compares each pair once and no part with itself. The parts share one
    // parent, so their geometries need no mapping. Hidden parts are skipped because they may keep
    // a rectangle that is not on screen.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            if (!parts[i]->isVisible() || !parts[j]->isVisible()) continue;
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << parts[i]->metaObject()->className() << " over " << parts[j]->metaObject()->className();
        }
    }
    // The viewport is measured rather than the scroll area, so only the room really left for
    // content counts.
    const QRect scrolled = inWindow(body->scrollArea()->viewport());
    const QList<Text*> texts = body->findChildren<Text*>();
    // Without this check a dialog with no Text children would pass the loop below without testing
    // anything.
    EXPECT_FALSE(texts.isEmpty());
    for (const Text* label : texts) {
        // Visibility is asked relative to the body, so a text scrolled out of view is still
        // measured, while a hidden or empty one is not.
        if (!label->isVisibleTo(body) || label->text().isEmpty()) continue;
        const std::string key = label->objectName().toStdString() + " \"" + label->text().left(30).toStdString() + "\"";
        // A wrapped text needs more height the narrower it is, so the need is computed for the
        // width it actually got.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut: " << key;
        } else {
            // A text on one line cannot trade width for height, so it needs its full hint in both
            // directions.
            EXPECT_GE(label->height(), label->sizeHint().height()) << "cut: " << key;
            EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << key;
        }
        // Outside the scrolling body a text must lie whole inside the dialog.
        if (!body->scrollArea()->isAncestorOf(label)) EXPECT_TRUE(panel.contains(inWindow(label))) << "outside: " << key;
    }
    // The viewport must be taller than two lines: with a font height of 20, a viewport of 40 fails
    // and 41 passes.
    if (body->scrollArea()->isVisible()) {
        EXPECT_GT(scrolled.height(), 2 * QFontMetrics(body->font()).height()) << "the body keeps the room the window leaves";
    }
    for (const QWidget* action : body->actions()) {
        EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
        EXPECT_TRUE(panel.contains(inWindow(action))) << action->objectName().toStdString();
        // Lying inside the panel is not enough, since a button squeezed below its minimum hint
        // could cut its label.
        EXPECT_GE(action->width(), action->minimumSizeHint().width()) << action->objectName().toStdString();
    }
    // One language is enough for the painting check, which gets one picture name per dialog and
    // window, such as dialog_wait_ta_smallest.
    if (QString::fromLatin1(language) == QLatin1String("ta")) {
        EXPECT_FALSE(test::isBlank(test::render(
            *root, QStringLiteral("dialog_%1_%2_%3").arg(QLatin1String(dialog.name), QLatin1String(language), QLatin1String(window.name)))));
    }
    // Closing is followed by another settle so that its pending events are handled before TearDown
    // deletes the root.
    overlay->close();
    settle();
}

// Joins the three parameters into names such as guest_account_en_smallest.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsFitTest,
                         testing::Combine(testing::ValuesIn(kDialogs), testing::Values("en", "ta", "de"), testing::ValuesIn(kWindows)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param) + "_" +
                                    std::get<2>(info.param).name;
                         });

}  // namespace
}  // namespace qm
