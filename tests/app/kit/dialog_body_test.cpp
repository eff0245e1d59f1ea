/*
 * Opens dialogs over a window of a chosen size and checks where their parts end up. Each test
 * calls setWindow first, then open, which builds the body, shows it in a modal overlay and waits
 * until it has settled. expectAllInView holds the rules common to these layouts: parts visible,
 * inside the dialog, not overlapping and not cut. Single tests add scrolling, stacked actions,
 * mirroring and the value a dialog closes with.
 */
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "support/render.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

// Spaces go only between the copies, and zero copies give an empty string.
QString repeated(const QString& sentence, int times) {
    QStringList parts;
    for (int i = 0; i < times; ++i) parts << sentence;
    return parts.join(QLatin1Char(' '));
}

// A dialog over a window of a given size, as the app opens one.
class DialogBodyTest : public testing::Test {
protected:
    // root is initialised before this body runs, although it is declared at the end, so the
    // overlay host can be installed on it here.
    DialogBodyTest() {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        ui::OverlayHost::install(root.get());
    }
    // Destroys the window and its children while the overlay pointer still exists, so that pointer
    // is cleared rather than left dangling.
    ~DialogBodyTest() override { root.reset(); }

    // The media data and the metrics have to describe the same window, and both must be set before
    // open, which already scales the icon by them.
    void setWindow(int width, int height, Qt::LayoutDirection direction = Qt::LeftToRight) {
        ui::MediaData media;
        media.size = QSizeF(width, height);
        ui::overrideMediaData(root.get(), media);
        updateResponsiveMetrics(MetricsMedia{double(width), double(height), 1});
        root->setLayoutDirection(direction);
        root->resize(width, height);
        root->show();
    }

    // Title, text and two actions; `text` decides how tall it wants to be.
    DialogBody* open(const QString& text, const QString& confirm = QStringLiteral("Confirm")) {
        auto* body = new DialogBody;
        body->setIcon(new ui::IconView(ui::Icon::material(u"info"), scaledIconSize(24), Qt::red));
        body->setTitle(QStringLiteral("A question first"));
        body->setText(text);
        auto* cancel = new ui::Button(ui::ButtonKind::text, QStringLiteral("Cancel"));
        cancel->setObjectName(QStringLiteral("cancel"));
        // The body is the context object, so the connection ends with it. Only this action is
        // given a handler; the confirming one is there for the layout.
        QObject::connect(cancel, &ui::Button::clicked, body, [body] { body->closeDialog(QStringLiteral("cancelled")); });
        body->addAction(cancel);
        auto* ok = new ui::Button(ui::ButtonKind::filled, confirm);
        ok->setObjectName(QStringLiteral("confirm"));
        body->addAction(ok);
        overlay = ui::ModalDialog::open(root.get(), body);
        settle();
        return body;
    }

    // Waits five times 40 ms, at least 200 ms of real time, so that timers and repeated layout
    // passes can finish. This fixture installs no virtual clock to advance instead.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(40);
        }
    }

    // Where a child of the dialog lies in the window.
    QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(root.get(), QPoint()), widget->size()); }

    // Every part is inside the dialog, and the dialog inside the window.
    void expectAllInView(DialogBody* body) const {
        const QRect window = root->rect();
        const QRect dialog = inWindow(body);
        EXPECT_TRUE(window.contains(dialog)) << "dialog " << dialog.height() << " high in a window " << window.height();
        // Parts lie at different depths, so they are mapped to the window before being compared
        // with the dialog. For the text it is the scroll area that must fit, not the label within.
        for (QWidget* part : QList<QWidget*>{body->titleLabel(), body->scrollArea()} + body->actions()) {
            EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
            EXPECT_TRUE(dialog.contains(inWindow(part))) << part->objectName().toStdString();
        }
        // Compares each pair of direct children once. Only direct children are taken, because
        // their geometry shares one coordinate system.
        const QList<QWidget*> parts = body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            for (qsizetype j = i + 1; j < parts.size(); ++j) {
                if (parts[i]->isVisible() && parts[j]->isVisible()) EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()));
            }
        }
        for (const QLabel* label : {static_cast<QLabel*>(body->titleLabel()), static_cast<QLabel*>(body->textLabel())}) {
            // A label lower than its wrapped text needs would lose lines. The text label is held
            // to its full height even when it scrolls, since the scroll area shows just a part of
            // it.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut: " << label->objectName().toStdString();
        }
    }

    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QPointer<ui::ModalOverlay> overlay;
};

TEST_F(DialogBodyTest, ShortTextTakesItsHeightAndNoScrollBar) {
    setWindow(1280, 800);
    DialogBody* body = open(QStringLiteral("Sign out of this computer?"));
    expectAllInView(body);
    // With room to spare the dialog takes exactly the height its content asks for; the scrolling
    // test expects less than that.
    EXPECT_EQ(body->height(), body->heightForWidth(body->width())) << "as tall as its content";
    EXPECT_LT(body->height(), 300);
    EXPECT_FALSE(body->scrollArea()->verticalScrollBar()->isVisible());
    EXPECT_EQ(body->width(), body->sizeHint().width());
    EXPECT_FALSE(test::isBlank(test::render(*root, QStringLiteral("dialog_body_short"))));
}

// A text taller than a small window: the title and the actions stay, the text scrolls whole.
TEST_F(DialogBodyTest, TextTallerThanTheWindowScrollsWithTitleAndActionsInView) {
    setWindow(728, 450);
    DialogBody* body = open(repeated(QStringLiteral("Your data lives on this device only and goes with it."), 30));
    expectAllInView(body);
    EXPECT_LT(body->height(), body->heightForWidth(body->width()));
    QScrollBar* bar = body->scrollArea()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // A maximum above zero means that part of the text lies outside the view and can be reached by
    // scrolling.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_GT(body->scrollArea()->height(), 40) << "the body has the room the window leaves";
    EXPECT_FALSE(test::isBlank(test::render(*root, QStringLiteral("dialog_body_scrolling"))));
}

// Actions too wide for one row go one under the other, each as wide as the dialog.
TEST_F(DialogBodyTest, ActionsTooWideForARowStackAndStayVisible) {
    setWindow(360, 640);
    // The long confirm label forces the stacking: together with Cancel it does not fit a row in a
    // window 360 wide.
    DialogBody* body = open(QStringLiteral("Short."), repeated(QStringLiteral("Create the account now"), 2));
    expectAllInView(body);
    const QRect cancel = inWindow(body->actions()[0]);
    const QRect confirm = inWindow(body->actions()[1]);
    EXPECT_FALSE(cancel.intersects(confirm));
    EXPECT_EQ(cancel.width(), confirm.width());
    EXPECT_EQ(cancel.left(), confirm.left());
}

// Right to left the icon leads on the right and the actions end on the left.
TEST_F(DialogBodyTest, RightToLeftMirrorsTheHeaderAndTheActions) {
    // Both directions use one window, so each round closes its dialog and settles before the next
    // one opens.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        setWindow(1280, 800, direction);
        DialogBody* body = open(QStringLiteral("هل تريد تسجيل الخروج من هذا الجهاز؟"));
        expectAllInView(body);
        const QWidget* icon = body->findChild<ui::IconView*>();
        ASSERT_TRUE(icon);
        const bool rtl = direction == Qt::RightToLeft;
        // Compares two truth values, so one line covers both directions: the icon's centre is
        // right of the middle exactly when the layout is right to left.
        EXPECT_EQ(icon->geometry().center().x() > body->width() / 2, rtl);
        EXPECT_EQ(body->actions()[1]->geometry().center().x() > body->width() / 2, !rtl) << "the confirming action ends the row";
        EXPECT_EQ(body->actions()[0]->geometry().center().x() < body->actions()[1]->geometry().center().x(), !rtl);
        body->closeDialog();
        settle();
    }
}

TEST_F(DialogBodyTest, AnActionClosesTheDialogWithItsValue) {
    setWindow(1280, 800);
    DialogBody* body = open(QStringLiteral("Sign out?"));
    // The result is fetched before the click, while the overlay surely exists; the pointer to it
    // becomes null once the dialog is destroyed. waitFor then runs the event loop until the value
    // arrives.
    auto result = overlay->result();
    QTest::mouseClick(body->actions()[0], Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(std::move(result)), QVariant(QStringLiteral("cancelled")));
}

}  // namespace
}  // namespace qm
