#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

namespace qm {

// A tinted, bordered box with an icon, an optional bold title and a text: the registration's
// notices and the deletion's warnings.
class NoticeBox : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, error };

    NoticeBox(const QString& viewKey, ui::Icon icon, const QString& title, const QString& text, Tone tone,
              QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
};

}  // namespace qm
