#pragma once

#include <QPointer>
#include <QWidget>

namespace qm {

class SettingsStore;
class Text;

// The profile's language tile: "Language" over the name of the language in use, which it
// follows; a tap opens the picker.
class LanguageTile : public QWidget {
    Q_OBJECT
public:
    explicit LanguageTile(SettingsStore* store, QWidget* parent = nullptr);

    QString shownName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();

    QPointer<SettingsStore> m_store;
    Text* m_caption;
    Text* m_name;
};

// The name shown for the store's language: its native name, or "System Default" without a
// store or for a code the app does not offer.
QString languageNameFor(const SettingsStore* store, const QString& systemDefault);

// The picker sheet: "System Default" and the 27 languages; a choice is stored (the system
// row removes the choice) and closes the sheet.
void showLanguagePicker(QWidget* context, SettingsStore* store);

}  // namespace qm
