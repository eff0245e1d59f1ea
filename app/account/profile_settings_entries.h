#pragma once

#include <QList>

#include <functional>

class QWidget;

namespace qm {

class ExpandableSectionCard;
class SettingsStore;

// The profile's information entries. Each finds the provider and the store above `page`
// when it is tapped.

// "Terms of Use" and "Privacy Policy": the legal texts in a sheet.
QList<QWidget*> buildLegalEntries(QWidget* page);
// "Rate the speed": the connection rating sheet.
QWidget* buildRateSpeedEntry(QWidget* page);
// "Homepage": the website outside the app, or a word that this local demo has none.
QWidget* buildHomepageEntry(QWidget* page);
void openWebsite(QWidget* page);

// "About Quillmoor": the card with the logo, the version and the protocol's description; a
// tap on its head counts towards the service-log panel (five within two seconds each) and
// opens or closes it through `toggle`.
ExpandableSectionCard* buildAboutCard(QWidget* page, SettingsStore* store, bool expanded, std::function<void()> toggle);
void aboutIconTapped(QWidget* page, SettingsStore* store, const std::function<void()>& toggle);

}  // namespace qm
