/*
 * Gives widget tests a fixed world: known styles, a shown root window and a clock that moves only
 * when told. SetUp installs the clock and styles before it creates a widget, and TearDown takes
 * things down in the opposite order, widgets first. In between, advance() moves time in small
 * steps and lets the event queue run after each, while drag() produces mouse input that can move
 * the same clock along.
 */
#include "ui_fixture.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace qm::ui::test {

// Tests depend on these numbers: a text field's padding 16, icon 20 and gap 12 put its text at 48,
// and the filled button is checked for its exact colour.
KitStyles plainStyles() {
    KitStyles s;
    ButtonStyle button;
    button.background = QColor(0x12, 0x69, 0xE8);
    button.foreground = Qt::white;
    button.borderColor = Qt::transparent;
    button.radius = 12;
    button.minimumSize = {48, 48};
    button.padding = {20, 13, 20, 13};
    button.iconSize = 18;
    button.iconGap = 8;
    button.disabledBackground = QColor(0, 0, 0, 30);
    button.disabledForeground = QColor(0, 0, 0, 97);
    button.hoverOverlayOpacity = 0.08;
    button.pressedOverlayOpacity = 0.12;
    button.stateDuration = Millis(100);
    s.filledButton = s.elevatedButton = s.tonalButton = button;
    s.outlinedButton = button;
    s.outlinedButton.background = Qt::transparent;
    s.outlinedButton.foreground = button.background;
    s.outlinedButton.borderColor = button.background;
    s.outlinedButton.borderWidth = 1;
    // Copied from the finished outlined style, so it has to come after it.
    s.textButton = s.outlinedButton;
    s.textButton.borderWidth = 0;

    // The braces here and below fill fields by position, so reordering the fields of a style
    // struct silently shifts these values.
    s.chip = {QColor(0, 0, 0, 20), QColor(0, 0, 0, 40), QColor(0, 0, 0, 40), 1, 999, Qt::black, QFont(), {12, 6, 12, 6}, 32, 18, 8, 0.38};
    s.switchStyle = {Qt::blue, Qt::white, QColor(0, 0, 255, 128), QColor(0, 0, 0, 66), Qt::gray, 2, {52, 32}, 24, 16, {}, Millis(150)};
    s.checkbox = {Qt::blue, Qt::white, Qt::gray, 2, 18, 2, 10, 40, 0.38, Millis(150)};
    s.radio = s.checkbox;
    s.progress = {Qt::blue, QColor(0, 0, 255, 28), 4, 36, 4, Millis(1800)};
    TextFieldStyle field;
    field.fillColor = QColor(255, 255, 255, 240);
    field.textColor = Qt::black;
    field.labelColor = Qt::darkGray;
    field.focusedLabelColor = Qt::blue;
    field.hintColor = Qt::gray;
    field.errorColor = Qt::red;
    field.iconColor = Qt::darkGray;
    field.borderColor = QColor(0, 0, 255, 43);
    field.borderWidth = 1;
    field.focusedBorderColor = Qt::blue;
    field.focusedBorderWidth = 1.5;
    field.errorBorderColor = Qt::red;
    field.errorBorderWidth = 1;
    field.radius = 16;
    field.gapPadding = 4;
    field.contentPadding = {16, 15, 16, 15};
    field.floatingLabelScale = 0.75;
    field.errorGap = 4;
    field.iconSize = 20;
    field.iconGap = 12;
    field.labelDuration = Millis(150);
    s.textField = field;
    s.card = {Qt::white, 12, QColor(0, 0, 255, 30), 1, QColor(0, 0, 0, 23), 0, {}};
    s.divider = {QColor(0, 0, 0, 38), 1, 1};
    s.scrollBar = {QColor(0, 0, 0, 70), QColor(0, 0, 0, 120), 10, 2, 32};
    s.appBar = {Qt::transparent, Qt::black, QFont(), 56, true, {4, 0, 4, 0}, 8};
    s.tooltip = {QColor(0x61, 0x61, 0x61), Qt::white, QFont(), 4, {8, 4, 8, 4}, 8, Millis(500), Millis(1500)};
    s.messageBar = {{15, 5, 15, 10}, {16, 14, 16, 14}, 12, 0, 6, QColor(0, 0, 0, 80), Millis(250), Millis(150)};
    s.modalSheet = {Qt::white, QColor(0, 0, 0, 138), 24, 0, 0.9, true, Qt::gray, {32, 4}, 22, Millis(250), Millis(200), 0.5, 700};
    s.dialog = {Qt::white, QColor(0, 0, 0, 138), 24, QColor(0, 0, 255, 51), 1, 560, {40, 24, 40, 24}, Millis(150), Millis(150)};
    return s;
}

void UiFixture::SetUp() {
    Clock::setInstance(&clock);
    KitTheme::instance().setStyles(plainStyles());
    root = std::make_unique<QWidget>();
    root->resize(400, 800);
    OverlayHost::install(root.get());
    root->show();
}

void UiFixture::TearDown() {
    // Widgets go while their clock is still installed, and objects queued with deleteLater follow
    // in the next line.
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processEvents();
    clock.advance(Millis(2000));  // lets every running animation end on this clock
    // The clock is a member of the fixture and dies with it, so the global pointer is cleared
    // last.
    Clock::setInstance(nullptr);
}

void UiFixture::processEvents() {
    // Handling an event may post another; three rounds let short chains finish without waiting for
    // an empty queue. Deferred deletions are sent by hand, as processEvents does not handle them
    // outside a running event loop.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UiFixture::advance(Millis by) {
    for (Millis done{0}; done < by; done += Millis(16)) {
        // The last step is cut to what remains: 40 ms runs as 16, 16 and 8.
        clock.advance(std::min(Millis(16), by - done));
        processEvents();
    }
}

void drag(QWidget* target, QPointF from, QPointF to, int steps, VirtualClock* clock, Millis stepTime) {
    QTest::mousePress(target, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= steps; ++i) {
        if (clock) clock->advance(stepTime);
        // The last move lands exactly on the end: 0 to 100 in 4 steps visits 25, 50, 75 and 100.
        const QPointF at = from + (to - from) * (double(i) / steps);
        // Built by hand to keep the fractional position and to show the left button as held; a
        // move has no button of its own.
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, to.toPoint());
}

}  // namespace qm::ui::test
