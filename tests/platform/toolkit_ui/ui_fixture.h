#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/kit_styles.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QWidget>

#include <memory>

namespace qm::ui::test {

// A plain, fully set style for every widget, standing in for the app's themes.
KitStyles plainStyles();

// A shown root window of 400 x 800 with an overlay host, a virtual clock and plain styles.
class UiFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves virtual time in frame steps and lets queued work (coroutine resumptions) run.
    void advance(Millis by);
    void processEvents();

    VirtualClock clock;
    std::unique_ptr<QWidget> root;
};

// A press, moves in steps and a release with the left button, as a finger or mouse drags.
void drag(QWidget* target, QPointF from, QPointF to, int steps, VirtualClock* clock = nullptr,
          Millis stepTime = Millis(16));

}  // namespace qm::ui::test
