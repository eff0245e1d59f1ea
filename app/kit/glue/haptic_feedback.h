#pragma once

namespace qm {

// The app's four kinds of haptic feedback: taps on tiles and tabs, success and info
// messages (light); warnings (medium); errors (heavy); toggles and progress buttons
// (selection click). One platform request each, nothing to await.
void tapHaptic();
void warningHaptic();
void errorHaptic();
void toggleHaptic();

// The feedback a control gives when pressed: none, a tap or a selection click.
enum class TapFeedback { none, tap, selection };
void giveFeedback(TapFeedback feedback);

}  // namespace qm
