#pragma once

namespace qm {

// The app's four kinds of haptic feedback: taps on tiles and tabs, success and info
// messages (light); warnings (medium); errors (heavy); toggles and progress buttons
// (selection click). One platform request each, nothing to await.
void tapHaptic();
void warningHaptic();
void errorHaptic();
void toggleHaptic();

}  // namespace qm
